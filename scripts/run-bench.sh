#!/usr/bin/env bash
# Builds the library and its benchmarks (Release) and runs them in turn: the
# analyzer beside FFTW in double and long double (vesk4_bench), the finishing
# stage's smoothing (finish_bench) and the big segmented case with its peak
# memory (segmented_bench), each with a summary of the time ratios at the end.
# Arguments go to every benchmark program, for example
#   ./scripts/run-bench.sh --benchmark_filter='/20$' --benchmark_repetitions=3
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++ libgtest-dev libbenchmark-dev libfftw3-dev python3-dev python3-numpy
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(jobs)" --target vesk4_bench finish_bench segmented_bench
for program in vesk4_bench finish_bench segmented_bench; do
  build/bench/bench/$program "$@"
done
