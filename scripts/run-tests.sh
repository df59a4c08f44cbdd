#!/usr/bin/env bash
# Builds the library and runs every test: an optimised build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++ libgtest-dev pkg-config libcli11-dev libsndfile1-dev libplplot-dev \
    plplot-driver-cairo libpng-dev

for variant in release sanitize; do
    dir=build/$variant
    if [ "$variant" = sanitize ]; then
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK4_SANITIZE=ON)
    else
        flags=(-DCMAKE_BUILD_TYPE=Release)
    fi
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j "$(jobs)"
done

# Bounded fuzzing of the analyzer and of the sample file reader; fails on any finding.
./scripts/run-fuzz.sh
