#!/usr/bin/python3
"""Per-call cost of vesk4.analyze beside numpy.fft.fft, in the same process.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/per_call_bench.py
        [--sizes 8 64 512 4096 65536] [--mode "F0 raw"] [--repeats 7] [--budget 0.2]

For each block length, the time of one call of vesk4.analyze(x, None, None,
mode) and of numpy.fft.fft(x) on the same float64 block: calls are timed in
batches of about `budget` seconds, the two alternating, and the fastest batch
of each counts.  The ratio is vesk4's time over numpy's; the goals are at most
5 at 8 samples and at most 1.5 at 4096.
"""

import argparse
import timeit

import numpy

import vesk4

GOALS = {8: 5.0, 4096: 1.5}


def per_call(call, budget):
    """Seconds per call, from batches of about `budget` seconds."""
    timer = timeit.Timer(call)
    number, _ = timer.autorange()
    number = max(1, int(number * budget / 0.2))
    return timer, number


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[8, 64, 512, 4096, 65536])
    parser.add_argument("--mode", default="F0 raw")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--budget", type=float, default=0.2)
    args = parser.parse_args()

    rng = numpy.random.default_rng(1)
    print(f"vesk4.analyze(x, None, None, {args.mode!r}) beside numpy.fft.fft(x), float64 x")
    print(f"{'n':>7} {'vesk4 (us)':>11} {'numpy (us)':>11} {'ratio':>7} {'goal':>6}")
    for n in args.sizes:
        x = rng.standard_normal(n)
        ours = lambda: vesk4.analyze(x, None, None, args.mode)
        theirs = lambda: numpy.fft.fft(x)
        ours()
        theirs()
        timers = [per_call(ours, args.budget), per_call(theirs, args.budget)]
        best = [float("inf"), float("inf")]
        for _ in range(args.repeats):
            for k, (timer, number) in enumerate(timers):
                best[k] = min(best[k], timer.timeit(number) / number)
        goal = GOALS.get(n)
        ratio = best[0] / best[1]
        mark = "" if goal is None else f"{goal:>6.1f}" + (" ok" if ratio <= goal else " over")
        print(f"{n:>7} {1e6 * best[0]:>11.2f} {1e6 * best[1]:>11.2f} {ratio:>7.2f} {mark}")


if __name__ == "__main__":
    main()
