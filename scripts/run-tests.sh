#!/usr/bin/env bash
# Builds the library and runs every test: an optimised build with the Python
# module's tests (also on the package installed by pip into a virtual
# environment) and the API references (scripts/build-docs.sh), the same C++
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, an optimised
# build without the fast forms (the plain forms alone), the concurrency test
# under ThreadSanitizer, then a bounded fuzzing run.  Every build runs the guard
# tests with the fast forms on and off.  The optimised build's tests include
# the installed tree (tests/install/check.sh): a fresh prefix used by
# find_package and by pkg-config, and the Debian package.  Ends with one line
# that says what passed, or where it failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++ libgtest-dev libtsan2 pkg-config dpkg-dev liblapack3 \
    libcli11-dev libsndfile1-dev libzip-dev libplplot-dev plplot-driver-cairo libpng-dev \
    python3-dev python3-numpy python3-scipy python3-matplotlib python3-distributed python3-dask python3-xarray \
    python3-pytest python3-mpmath pybind11-dev python3-venv python3-setuptools python3-wheel python3-build \
    doxygen

stage=setup
# Seconds each stage took, printed at the end (the run's budget is 20 minutes
# on two cores).
timings=""
begin() { timings+="${stage} $((SECONDS - stage_start))s, "; stage=$1; stage_start=$SECONDS; }
stage_start=$SECONDS
trap 'status=$?; [ $status -ne 0 ] && echo "tests FAILED in: $stage" >&2' EXIT

# The number of tests ctest or a test program reports as passed; a run that
# executed none fails.
passed_count() {
    local count
    count=$(grep -oE "$1" "$2" | grep -oE '[0-9]+' | tail -n 1 || true)
    if [ -z "$count" ] || [ "$count" -eq 0 ]; then
        echo "no test was run in $stage" >&2
        return 1
    fi
    echo "$count"
}

declare -A passed
cxx_parts="demo;frontend;cli;tools;tests;fuzz"
for variant in release sanitize plain; do
    begin $variant
    dir=build/$variant
    case "$variant" in
        # The C++ tests alone: the Python module and the benchmarks are built
        # and run in the release variant only.
        # Line tables only (-g1): the reports keep their lines at a fraction
        # of the full debug information's compile time.
        sanitize) flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g1 -DVESK4_SANITIZE=ON "-DVESK4_PARTS=$cxx_parts") ;;
        plain) flags=(-DCMAKE_BUILD_TYPE=Release -DVESK4_FAST_FORMS=OFF "-DVESK4_PARTS=$cxx_parts") ;;
        *) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    esac
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
    # The Python module's tests (label python) run on their own below.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(jobs)" -LE python |
        tee "$dir/ctest.log"
    passed[$variant]=$(passed_count 'tests passed, 0 tests failed out of [0-9]+' "$dir/ctest.log")
    if [ "$variant" = release ]; then
        # The Python module from the build tree, with Debian's interpreter
        # (the one that has numpy), against the C++ reference program.
        begin python
        PYTHONPATH="$PWD/$dir/python" VESK4_REFERENCE_DUMP="$PWD/$dir/python/reference_dump" \
            MPLBACKEND=Agg /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests |
            tee "$dir/pytest.log"
        passed[python]=$(passed_count '[0-9]+ passed' "$dir/pytest.log")
        # The package installed by pip into a virtual environment (reusing
        # this build's objects) and tested there, and a wheel.
        begin pip
        scripts/check-pip-install.sh "$dir" | tee "$dir/pip.log"
        if grep -q '^pip check passed' "$dir/pip.log"; then passed[pip]="venv and wheel"
        else passed[pip]=skipped; fi
        # The API references of the C++ headers and of the Python module.
        begin docs
        ./scripts/build-docs.sh "$dir"
    fi
done

# ThreadSanitizer: the concurrency test, the worker pool's own tests, its
# public face (run_parallel) and the plan cache's, built with the library.
begin tsan
dir=build/tsan
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK4_SANITIZE_THREAD=ON >/dev/null
cmake --build "$dir" -j "$(jobs)" --target concurrency_test threads_test parallel_test plan_cache_test
TSAN_OPTIONS=halt_on_error=1 "$dir/tests/concurrency_test" | tee "$dir/test.log"
TSAN_OPTIONS=halt_on_error=1 "$dir/tests/threads_test" | tee -a "$dir/test.log"
TSAN_OPTIONS=halt_on_error=1 "$dir/tests/parallel_test" | tee -a "$dir/test.log"
TSAN_OPTIONS=halt_on_error=1 "$dir/tests/plan_cache_test" | tee -a "$dir/test.log"
passed[tsan]=$(awk '/\[  PASSED  \]/ { sum += $4 } END { print sum + 0 }' "$dir/test.log")
[ "${passed[tsan]}" -gt 0 ] || { echo "no test was run in $stage" >&2; exit 1; }

# Bounded fuzzing of the analyzer, of the sample file reader, of vesk's
# text reader and of the shared readers; fails on any finding.
begin fuzz
./scripts/run-fuzz.sh | tee build/fuzz-summary.log
fuzzed=$(grep -c '^fuzz .*: no finding' build/fuzz-summary.log || true)
[ "$fuzzed" -eq 4 ] || { echo "fuzz: expected 4 targets without a finding" >&2; exit 1; }

begin done
echo "stage times: ${timings%, }"
echo "all tests passed: release ${passed[release]}, python ${passed[python]}," \
    "pip ${passed[pip]}, sanitize ${passed[sanitize]}, plain ${passed[plain]}, tsan ${passed[tsan]}, fuzz $fuzzed targets"
