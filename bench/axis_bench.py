#!/usr/bin/python3
"""Speed of vesk4.analyze on an N-D array (every slice along the last axis in
one call) against numpy.fft.fft(X, axis=-1) and a loop of single calls.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/axis_bench.py [--rows 2000]
        [--n 512] [--mode "F0 raw"] [--threads 1 4] [--repeats 20]

Times each (fastest of the repetitions, interleaved in turn) and prints the
ratio to numpy; checks that every thread count and the loop give the same
bits.  One JSON result line (bench/result_line.py) per vesk4 timing, over
numpy's (no target).
"""

import argparse
import time

import numpy

import vesk4
from result_line import emit


def fastest(call, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=2000)
    parser.add_argument("--n", type=int, default=512)
    parser.add_argument("--mode", default="F0 raw")
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 4])
    parser.add_argument("--repeats", type=int, default=20)
    args = parser.parse_args()

    x = numpy.random.default_rng(1).standard_normal((args.rows, args.n))
    reference = vesk4.analyze(x, mode=args.mode)
    loop = [vesk4.analyze(row, mode=args.mode) for row in x]
    assert all(numpy.array_equal(r.out_re, reference.out_re[i]) for i, r in enumerate(loop))

    timings = {"numpy.fft.fft(X, axis=-1)": [], "loop of single calls (default threads)": []}
    for threads in args.threads:
        timings[f"analyze(X), {threads} threads"] = []
    for _ in range(args.repeats):
        timings["numpy.fft.fft(X, axis=-1)"].append(fastest(lambda: numpy.fft.fft(x, axis=-1), 1))
        timings["loop of single calls (default threads)"].append(
            fastest(lambda: [vesk4.analyze(row, mode=args.mode) for row in x], 1)
            if _ < 3 else float("inf"))
        for threads in args.threads:
            vesk4.set_threads(threads)
            try:
                seconds = fastest(lambda: vesk4.analyze(x, mode=args.mode), 1)
                result = vesk4.analyze(x, mode=args.mode)
            finally:
                vesk4.set_threads(None)
            assert result.out_re.tobytes() == reference.out_re.tobytes(), \
                f"{threads} threads changed the bits"
            timings[f"analyze(X), {threads} threads"].append(seconds)

    print(f"{args.rows} x {args.n} float64, mode {args.mode!r}; fastest of {args.repeats} "
          f"(loop: of 3); default threads {vesk4.get_threads()}")
    numpy_time = min(timings["numpy.fft.fft(X, axis=-1)"])
    print(f"{'':44} {'ms':>8} {'/ numpy':>8}")
    for name, values in timings.items():
        best = min(values)
        print(f"{name:44} {1e3 * best:>8.2f} {best / numpy_time:>8.2f}")
    for name, values in timings.items():
        if not name.startswith("numpy"):
            emit("axis", f"{args.rows} x {args.n} float64, mode {args.mode!r}: {name}",
                 min(values), numpy_time, "numpy.fft.fft(X, axis=-1)")


if __name__ == "__main__":
    main()
