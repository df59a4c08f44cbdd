#!/usr/bin/env python3
# Writes data.txt, the demonstration program's sample file: 3000 lines of
# "time signal", a 7.3 Hz sine sampled at 1 kHz plus deterministic noise.
import math

state = 12345
with open("data.txt", "w") as out:
    for i in range(3000):
        state = (1103515245 * state + 12345) % 2**31  # small linear congruential noise
        noise = state / 2**31 - 0.5
        t = i * 0.001
        out.write("%.3f %.6f\n" % (t, math.sin(2 * math.pi * 7.3 * t) + 0.2 * noise))
