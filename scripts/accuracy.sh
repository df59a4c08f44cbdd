#!/usr/bin/env bash
# Measures the accuracy of the analyzer's transform (tools/accuracy.cpp): the
# relative RMS error against a long double reference FFT for N = 2^10 ...
# 2^20 and each element type, printed as the Markdown table of docs/accuracy.md.
# Usage: scripts/accuracy.sh [max exponent, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
need_packages cmake make g++
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build/release -j "$(jobs)" --target accuracy >&2
build/release/tools/accuracy "$@"
