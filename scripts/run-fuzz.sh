#!/usr/bin/env bash
# Bounded fuzzing of the analyzer, of the sample file reader, of vesk's
# option parser and text reader, and of the shared readers (a file against
# the same bytes on a pipe, text held whole against text streamed) with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (clang), all four
# targets at once for the same
# time, each starting from its seed corpus in fuzz/corpus/ (copied to a
# temporary directory, so the repository is never touched).  Fails on any
# finding and keeps the input that caused it in build/fuzz/findings/; add it
# to fuzz/corpus/<target>/ once the fault is mended.
# Usage: scripts/run-fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make clang libclang-rt-14-dev libcli11-dev libsndfile1-dev libzip-dev pkg-config

seconds=${1:-60}
dir=build/fuzz
cmake -S fuzz -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$dir" -j "$(jobs)"

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk4-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=$dir/findings
mkdir -p "$findings"

targets=(analyzer reader cli_text readers)
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$work/$target" "$work/$target-findings"
    cp fuzz/corpus/$target/* "$work/$target/"
    # Standard output and error of the code under test are closed (the
    # library's sigma message, the reader's open-failure report); libFuzzer
    # and the sanitizers still report on a duplicate of standard error.
    "$dir/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/$target-findings/" \
        "$work/$target" >"$work/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || true)
        echo "fuzz $target: no finding in ${seconds}s (${runs:-?} inputs)"
    else
        status=1
        echo "fuzz $target: FINDING" >&2
        tail -n 80 "$work/$target.log" >&2
        cp "$work/$target-findings/"* "$findings/" 2>/dev/null || true
        echo "fuzz $target: inputs kept in $findings" >&2
    fi
done
exit $status
