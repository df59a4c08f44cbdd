#!/usr/bin/env bash
# Builds the library and the demonstration program, then runs it on the
# sample file that ships in demo/ (the program reads "data.txt" from its
# working directory).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++
# Build messages go to standard error, so standard output is the program's own.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build/release -j "$(jobs)" --target demo >&2
cd demo && ../build/release/demo/demo
