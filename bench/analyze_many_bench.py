#!/usr/bin/python3
"""Speed of vesk4.analyze_many on a thread pool against one thread.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/analyze_many_bench.py [--signals 48]
        [--n 65536] [--mode "F0"] [--values 1 2] [--workers 1 2 4] [--repeats 3]

Times the whole batch (fastest of the repetitions, interleaved) for each
worker count and prints the speed-up over one worker; checks that every
worker count gives the same bits.  One JSON result line
(bench/result_line.py) per worker count above the first, its time over the
first's (no target).
"""

import argparse
import time

import numpy

import vesk4
from result_line import emit


def batch_time(signals, mode, values, workers):
    start = time.perf_counter()
    results = vesk4.analyze_many(signals, None, mode, *values, workers=workers)
    return time.perf_counter() - start, results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--signals", type=int, default=48)
    parser.add_argument("--n", type=int, default=65536)
    parser.add_argument("--mode", default="F0")
    parser.add_argument("--values", type=float, nargs="*", default=[1.0, 2.0])
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4])
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()

    rng = numpy.random.default_rng(1)
    signals = [rng.standard_normal(args.n) for _ in range(args.signals)]
    best = {w: float("inf") for w in args.workers}
    reference = None
    for _ in range(args.repeats):
        for workers in args.workers:
            seconds, results = batch_time(signals, args.mode, args.values, workers)
            best[workers] = min(best[workers], seconds)
            outputs = [r.out_re.tobytes() + r.out_im.tobytes() for r in results]
            if reference is None:
                reference = outputs
            assert outputs == reference, f"{workers} workers changed the bits"

    print(f"{args.signals} signals of n = {args.n}, mode {args.mode!r} {args.values}")
    base = best[args.workers[0]]
    print(f"{'workers':>8} {'seconds':>9} {'per signal (ms)':>16} {'speed-up':>9}")
    for workers in args.workers:
        s = best[workers]
        print(f"{workers:>8} {s:>9.3f} {1e3 * s / args.signals:>16.2f} {base / s:>9.2f}")
    for workers in args.workers[1:]:
        emit("analyze_many", f"{args.signals} signals of n = {args.n}, mode {args.mode!r}: "
             f"{workers} workers", best[workers], base, f"{args.workers[0]} worker(s)")


if __name__ == "__main__":
    main()
