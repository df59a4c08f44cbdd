#!/usr/bin/python3
"""vesk4's scipy.signal family beside scipy.signal itself, on the same cores.

    PYTHONPATH=build/rel/python /usr/bin/python3 bench/scipy_family_bench.py
        [--seconds 600] [--rate 44100] [--one 2] [--four 2-5] [--repeats 3]

The signals: ten minutes of 44.1 kHz audio (two tones, a chirp and noise, and
a second channel for the two-signal calls).  Each function runs with the same
arguments in vesk4 and scipy, interleaved, in a child pinned by taskset to
the cores given (one core, then four; vesk4 set to as many threads); the time
is the fastest of the repetitions.  Prints one JSON line per function and
core set: {"table", "case", "ours", "reference", "reference_name", "ratio",
"target", "cores"}; the target is 1.0 (at least as fast as scipy), and 0.35
for spectrogram and welch at nperseg 1024 / noverlap 512 on four cores.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import numpy


def signals(seconds, rate):
    n = int(seconds * rate)
    t = numpy.arange(n) / rate
    rng = numpy.random.default_rng(7)
    chirp = numpy.sin(2 * numpy.pi * (200.0 + 40.0 * t) * t)
    x = (numpy.sin(2 * numpy.pi * 440.0 * t) + 0.1 * numpy.sin(2 * numpy.pi * 5000.0 * t)
         + 0.3 * chirp + 0.01 * rng.standard_normal(n))
    y = 0.7 * numpy.roll(x, 31) + 0.05 * rng.standard_normal(n)
    return x, y


def cases(x, y, rate):
    """name -> (call of a module, target ratio on one core, on four)."""
    seg = dict(window="hann", nperseg=1024, noverlap=512)
    times = numpy.sort(numpy.random.default_rng(3).uniform(0, x.size / rate, x.size))
    freqs = numpy.linspace(10.0, 2e4, 16) * 2 * numpy.pi
    return {
        "periodogram(x, fs)": (lambda m, z: m.periodogram(x, rate), 1.0, 1.0),
        "welch(x, fs, 'hann', 1024, 512)": (lambda m, z: m.welch(x, rate, **seg), 1.0, 0.35),
        "welch(x, fs, 'hann', 1024, 512, average='median')":
            (lambda m, z: m.welch(x, rate, average="median", **seg), 1.0, 1.0),
        "csd(x, y, fs, 'hann', 1024, 512)": (lambda m, z: m.csd(x, y, rate, **seg), 1.0, 1.0),
        "coherence(x, y, fs, 'hann', 1024, 512)":
            (lambda m, z: m.coherence(x, y, rate, **seg), 1.0, 1.0),
        "spectrogram(x, fs, 'hann', 1024, 512)":
            (lambda m, z: m.spectrogram(x, rate, **seg), 1.0, 0.35),
        "spectrogram(x, fs)": (lambda m, z: m.spectrogram(x, rate), 1.0, 1.0),
        "spectrogram(x, fs, mode='magnitude')":
            (lambda m, z: m.spectrogram(x, rate, mode="magnitude"), 1.0, 1.0),
        "stft(x, fs, 'hann', 1024, 512)": (lambda m, z: m.stft(x, rate, **seg), 1.0, 1.0),
        "istft(Z, fs, 'hann', 1024, 512)": (lambda m, z: m.istft(z, rate, **seg), 1.0, 1.0),
        "lombscargle(t, x, 16 frequencies)":
            (lambda m, z: m.lombscargle(times, x, freqs), 1.0, 1.0),
        "check_NOLA('hann', 1024, 512)": (lambda m, z: m.check_NOLA("hann", 1024, 512), 1.0, 1.0),
        "check_COLA('hann', 1024, 512)": (lambda m, z: m.check_COLA("hann", 1024, 512), 1.0, 1.0),
    }


def child(args):
    import scipy.signal
    import vesk4
    cores = os.sched_getaffinity(0)
    vesk4.set_threads(len(cores))
    x, y = signals(args.seconds, args.rate)
    z = scipy.signal.stft(x, args.rate, "hann", 1024, 512)[2]
    for name, (call, one, four) in cases(x, y, args.rate).items():
        if args.only and args.only not in name:
            continue
        best = {"vesk4": float("inf"), "scipy": float("inf")}
        for _ in range(args.repeats):
            for label, module in (("vesk4", vesk4), ("scipy", scipy.signal)):
                start = time.perf_counter()
                call(module, z)
                best[label] = min(best[label], time.perf_counter() - start)
        print(json.dumps({"table": "scipy family", "case": name, "ours": best["vesk4"],
                          "reference": best["scipy"], "reference_name": "scipy",
                          "ratio": best["vesk4"] / best["scipy"],
                          "target": one if len(cores) == 1 else four, "cores": args.cores}),
              flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=600.0)
    parser.add_argument("--rate", type=float, default=44100.0)
    parser.add_argument("--one", default="2", help="the one core (taskset list)")
    parser.add_argument("--four", default="2-5", help="the four cores (taskset list)")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--only", default="", help="only the cases whose name holds this text")
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--cores", default="", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args)
        return
    for cores in (args.one, args.four):
        command = ["taskset", "-c", cores, sys.executable, __file__, "--child", "--cores", cores,
                   "--seconds", str(args.seconds), "--rate", str(args.rate),
                   "--repeats", str(args.repeats), "--only", args.only]
        subprocess.run(command, check=True)


if __name__ == "__main__":
    main()
