#!/usr/bin/python3
"""Per-call cost of vesk4.analyze beside vesk4.fft and numpy.fft.fft, in the same process.

    PYTHONPATH=build/rel/python /usr/bin/python3 bench/per_call_bench.py
        [--sizes 8 64 512 4096 65536] [--mode "F0 raw"] [--repeats 7] [--budget 0.2]

For each block length, the time of one call of vesk4.analyze(x, None, None,
mode), of vesk4.fft(x) and of numpy.fft.fft(x) on the same float64 block:
calls are timed in batches of about `budget` seconds, the three alternating,
and the fastest batch of each counts.  Prints a table, and one JSON result
line (bench/result_line.py) per length and reference: analyze's time over
vesk4.fft's (target 1.2: the construction's own work, the power sums and the
scaled copy, beside the bare transform) and over numpy's (no target).
"""

import argparse
import timeit

import numpy

import vesk4
from result_line import emit

TARGET_OVER_FFT = 1.2


def per_call(call, budget):
    """A timer of `call` and the number of calls in a batch of about `budget` seconds."""
    timer = timeit.Timer(call)
    number, _ = timer.autorange()
    number = max(1, int(number * budget / 0.2))
    return timer, number


def fastest(calls, repeats, budget):
    """Seconds per call of each of `calls`, fastest of interleaved batches."""
    for call in calls:
        call()
    timers = [per_call(call, budget) for call in calls]
    best = [float("inf")] * len(calls)
    for _ in range(repeats):
        for k, (timer, number) in enumerate(timers):
            best[k] = min(best[k], timer.timeit(number) / number)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[8, 64, 512, 4096, 65536])
    parser.add_argument("--mode", default="F0 raw")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--budget", type=float, default=0.2)
    args = parser.parse_args()

    rng = numpy.random.default_rng(1)
    print(f"vesk4.analyze(x, None, None, {args.mode!r}) beside vesk4.fft(x) and "
          f"numpy.fft.fft(x), float64 x, {vesk4.get_threads()} threads")
    print(f"{'n':>7} {'analyze (us)':>12} {'fft (us)':>9} {'numpy (us)':>11} "
          f"{'/ fft':>6} {'/ numpy':>8}")
    for n in args.sizes:
        x = rng.standard_normal(n)
        ours, fft, theirs = fastest([lambda: vesk4.analyze(x, None, None, args.mode),
                                     lambda: vesk4.fft(x), lambda: numpy.fft.fft(x)],
                                    args.repeats, args.budget)
        print(f"{n:>7} {1e6 * ours:>12.2f} {1e6 * fft:>9.2f} {1e6 * theirs:>11.2f} "
              f"{ours / fft:>6.2f} {ours / theirs:>8.2f}")
        case = f"analyze(x, mode={args.mode!r}) n={n}"
        emit("per call", case, ours, fft, "vesk4.fft", TARGET_OVER_FFT)
        emit("per call", case, ours, theirs, "numpy")


if __name__ == "__main__":
    main()
