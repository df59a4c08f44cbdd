#!/usr/bin/env bash
# Builds the library and its benchmark (Release) and runs the benchmark: the
# analyzer beside FFTW in double and long double, with a summary of the time
# ratios at the end.  Arguments go to the benchmark program, for example
#   ./scripts/run-bench.sh --benchmark_filter='/20$' --benchmark_repetitions=3
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++ libgtest-dev libbenchmark-dev libfftw3-dev
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(jobs)" --target vesk4_bench
exec build/bench/bench/vesk4_bench "$@"
