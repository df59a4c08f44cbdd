#!/usr/bin/python3
"""Per-call cost of vesk4.fft beside numpy.fft.fft, in the same process and on the same cores.

    PYTHONPATH=build/rel/python /usr/bin/python3 bench/fft_bench.py [--one 2] [--four 2-5]
        [--sizes 8 64 1024 4096 65536 1000 1001 10007 1048575] [--repeats 7] [--budget 0.2]

Pins the process to the cores `--one` for the single lengths and the
2000 x 512 rows on one core, then to `--four` for the rows on four cores (the
library's threads follow the affinity; numpy's transform uses one core
anyway).  Input: complex128 from a fixed generator; rows along the last axis.
Calls are timed in batches of about `budget` seconds, the two sides
alternating, and the fastest batch of each counts.  Prints one JSON line per
case: {"table", "case", "ours", "reference", "reference_name", "ratio",
"target", "cores"} with seconds per call.
"""

import argparse
import json
import os
import timeit

import numpy

import vesk4

# The targets of the issue: our time over numpy's.
TARGETS = {8: 2.0, 64: 1.5, 1000: 2.0, 1001: 2.0, 10007: 2.0, 1048575: 2.0}


def cpu_list(text):
    cores = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    return cores


def per_call(call, budget):
    timer = timeit.Timer(call)
    number, _ = timer.autorange()
    return timer, max(1, int(number * budget / 0.2))


def compare(ours, theirs, repeats, budget):
    """Seconds per call of ours and theirs, fastest of interleaved batches."""
    ours()
    theirs()
    timers = [per_call(ours, budget), per_call(theirs, budget)]
    best = [float("inf"), float("inf")]
    for _ in range(repeats):
        for k, (timer, number) in enumerate(timers):
            best[k] = min(best[k], timer.timeit(number) / number)
    return best


def emit(case, times, target, cores):
    print(json.dumps({"table": "fft", "case": case, "ours": times[0], "reference": times[1],
                      "reference_name": "numpy", "ratio": times[0] / times[1],
                      "target": target, "cores": cores}), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--one", default="2")
    parser.add_argument("--four", default="2-5")
    parser.add_argument("--sizes", type=int, nargs="+",
                        default=[8, 64, 1024, 4096, 65536, 1000, 1001, 10007, 2 ** 20 - 1])
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--budget", type=float, default=0.2)
    args = parser.parse_args()

    rng = numpy.random.default_rng(1)
    os.sched_setaffinity(0, cpu_list(args.one))
    vesk4.set_threads(None)  # the default follows the affinity: one thread here
    for n in args.sizes:
        x = rng.standard_normal(n) + 1j * rng.standard_normal(n)
        times = compare(lambda: vesk4.fft(x), lambda: numpy.fft.fft(x), args.repeats, args.budget)
        target = TARGETS.get(n, 1.0 if n >= 1024 and n & (n - 1) == 0 else None)
        emit(f"fft n={n}", times, target, args.one)

    rows = rng.standard_normal((2000, 512)) + 1j * rng.standard_normal((2000, 512))
    for cores, target in ((args.one, 1.0), (args.four, 0.5)):
        os.sched_setaffinity(0, cpu_list(cores))
        vesk4.set_threads(len(cpu_list(cores)))
        times = compare(lambda: vesk4.fft(rows), lambda: numpy.fft.fft(rows), args.repeats,
                        args.budget)
        emit("fft 2000 x 512 rows", times, target, cores)
    vesk4.set_threads(None)


if __name__ == "__main__":
    main()
