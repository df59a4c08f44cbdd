#!/usr/bin/python3
"""Spectrograms and Welch averages of vesk4 beside scipy.signal's, in the same run.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/short_time_bench.py
        [--seconds 600] [--rate 44100] [--nperseg 1024] [--noverlap 512]
        [--modes F0 F16] [--repeats 5] [--threads 4]

The signal: ten minutes of 44.1 kHz audio (two tones, a chirp and noise) by
default.  For each mode both libraries get the same window (the mode's
weights, vesk4.get_window), detrend ("constant") and scaling ("density").  Times
are the fastest of the repetitions, run interleaved; the peak memory of each
call is measured in a fresh process (its own high-water mark, VmHWM, above
what it held before) and shown as a multiple of input plus output.  The
last table gives the ratios scipy / vesk4 (above 1: vesk4 is faster).
One JSON result line per mode and call (bench/result_line.py): vesk4's
time over scipy's, target 1.0 on one thread and 0.35 on four.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import numpy
import scipy.signal

import vesk4
from result_line import emit


def threads():
    return vesk4.get_threads() if hasattr(vesk4, "get_threads") else "the default"


def signal(seconds, rate):
    n = int(seconds * rate)
    t = numpy.arange(n) / rate
    rng = numpy.random.default_rng(7)
    chirp = numpy.sin(2 * numpy.pi * (200.0 + 40.0 * t) * t)
    return (numpy.sin(2 * numpy.pi * 440.0 * t) + 0.1 * numpy.sin(2 * numpy.pi * 5000.0 * t)
            + 0.3 * chirp + 0.01 * rng.standard_normal(n))


def calls(args, mode):
    """The four calls of one mode: name -> function of the samples."""
    window = vesk4.get_window(mode, args.nperseg)
    common = dict(fs=args.rate, nperseg=args.nperseg, noverlap=args.noverlap,
                  detrend="constant", scaling="density")
    return {
        "vesk4.spectrogram": lambda x: vesk4.spectrogram(x, window=mode, **common),
        "scipy.spectrogram": lambda x: scipy.signal.spectrogram(x, window=window, **common),
        "vesk4.welch": lambda x: vesk4.welch(x, window=mode, **common),
        "scipy.welch": lambda x: scipy.signal.welch(x, window=window, **common),
    }


def status_kb(key):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(key):
                return int(line.split()[1])
    return 0


def memory_child(args):
    """In a fresh process: the peak of one call above the memory held before it."""
    x = signal(args.seconds, args.rate)
    call = calls(args, args.mode)[args.child]
    call(x[: 4 * args.nperseg])  # imports and first-use costs outside the measure
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")  # resets VmHWM to the present resident set
    before = status_kb("VmRSS:")
    result = call(x)
    peak = status_kb("VmHWM:")
    output = sum(numpy.asarray(a).nbytes for a in result)
    print(json.dumps({"growth": (peak - before) * 1024, "input": x.nbytes, "output": output}))


def measure_memory(args, mode, name):
    command = [sys.executable, __file__, "--child", name, "--mode", mode,
               "--seconds", str(args.seconds), "--rate", str(args.rate),
               "--nperseg", str(args.nperseg), "--noverlap", str(args.noverlap),
               "--threads", str(args.threads)]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    m = json.loads(out.splitlines()[-1])
    # What the data takes at the peak: the input, and what the call added.
    return (m["input"] + m["growth"]) / (m["input"] + m["output"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=600.0)
    parser.add_argument("--rate", type=float, default=44100.0)
    parser.add_argument("--nperseg", type=int, default=1024)
    parser.add_argument("--noverlap", type=int, default=512)
    parser.add_argument("--modes", nargs="+", default=["F0", "F16"])
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--child", help=argparse.SUPPRESS)
    parser.add_argument("--mode", default="F0", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if hasattr(vesk4, "set_threads"):
        vesk4.set_threads(args.threads)
    if args.child:
        memory_child(args)
        return

    x = signal(args.seconds, args.rate)
    print(f"{x.size} samples ({args.seconds:g} s at {args.rate:g} Hz), nperseg {args.nperseg}, "
          f"noverlap {args.noverlap}, vesk4 on {threads()} threads, scipy {scipy.__version__}")
    rows = []
    for mode in args.modes:
        functions = calls(args, mode)
        best = {name: float("inf") for name in functions}
        for _ in range(args.repeats):
            for name, call in functions.items():
                start = time.perf_counter()
                call(x)
                best[name] = min(best[name], time.perf_counter() - start)
        memory = {name: measure_memory(args, mode, name) for name in functions}
        for name in functions:
            rows.append((mode, name, best[name], memory[name]))
        # The same result, as a check that the comparison is fair.
        f, t, s = functions["vesk4.spectrogram"](x[: 1 << 16])
        _, _, r = functions["scipy.spectrogram"](x[: 1 << 16])
        assert numpy.max(numpy.abs(s - r)) <= 1e-10 * numpy.max(r), "results differ"

    print(f"\n{'mode':<5} {'call':<18} {'seconds':>8} {'peak / (input + output)':>24}")
    for mode, name, seconds, memory in rows:
        print(f"{mode:<5} {name:<18} {seconds:>8.3f} {memory:>24.2f}")
    print(f"\n{'mode':<5} {'time ratio scipy / vesk4':<26} {'spectrogram':>11} {'welch':>7}")
    times = {(mode, name): seconds for mode, name, seconds, _ in rows}
    for mode in args.modes:
        ratio = [times[mode, f"scipy.{kind}"] / times[mode, f"vesk4.{kind}"]
                 for kind in ("spectrogram", "welch")]
        print(f"{mode:<5} {'':<26} {ratio[0]:>11.2f} {ratio[1]:>7.2f}")
    target = 0.35 if args.threads >= 4 else 1.0 if args.threads == 1 else None
    for mode in args.modes:
        for kind in ("spectrogram", "welch"):
            emit("short time", f"{kind} window={mode!r}, {args.seconds:g} s at {args.rate:g} Hz, "
                 f"nperseg {args.nperseg}, noverlap {args.noverlap}, {args.threads} threads",
                 times[mode, f"vesk4.{kind}"], times[mode, f"scipy.{kind}"], "scipy", target)


if __name__ == "__main__":
    main()
