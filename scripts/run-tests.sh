#!/usr/bin/env bash
# Builds the library and runs every test: an optimised build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer.  The optimised
# build's tests include the installed tree (tests/install/check.sh): a fresh
# prefix used by find_package and by pkg-config, and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++ libgtest-dev pkg-config dpkg-dev \
    python3-dev python3-numpy python3-scipy python3-matplotlib python3-distributed \
    python3-pytest pybind11-dev

for variant in release sanitize; do
    dir=build/$variant
    if [ "$variant" = sanitize ]; then
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK4_SANITIZE=ON)
    else
        flags=(-DCMAKE_BUILD_TYPE=Release)
    fi
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
    # The Python module's tests (label python) run on their own below.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" -LE python
    if [ "$variant" = release ]; then
        # The Python module from the build tree, with Debian's interpreter
        # (the one that has numpy), against the C++ reference program.
        PYTHONPATH="$PWD/$dir/python" VESK4_REFERENCE_DUMP="$PWD/$dir/python/reference_dump" \
            MPLBACKEND=Agg /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
    fi
done

# Bounded fuzzing of the analyzer and of the sample file reader; fails on any finding.
./scripts/run-fuzz.sh
