#!/usr/bin/env bash
# Builds the library and the demonstration program, then runs it on the
# sample file that ships in demo/ (the program reads "data.txt" from its
# working directory).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
# The whole project is configured, the command-line tool and its tests included.
need_packages cmake make g++ libgtest-dev pkg-config libcli11-dev libsndfile1-dev libzip-dev libplplot-dev \
    plplot-driver-cairo \
    libpng-dev
# Build messages go to standard error, so standard output is the program's own.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build/release -j "$(jobs)" --target demo >&2
cd demo && ../build/release/demo/demo
