#!/usr/bin/env bash
# Builds the library and runs every test: an optimised build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and an optimised
# build without the vector forms (what a processor without AVX2 computes).
# Every build runs the guard tests with the vector forms on and off.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++ libgtest-dev

for variant in release sanitize plain; do
    dir=build/$variant
    case "$variant" in
        sanitize) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK4_SANITIZE=ON) ;;
        plain) flags=(-DCMAKE_BUILD_TYPE=Release -DVESK4_VECTOR_FORMS=OFF) ;;
        *) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    esac
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j "$(jobs)"
done

# Bounded fuzzing of the analyzer and of the sample file reader; fails on any finding.
./scripts/run-fuzz.sh
