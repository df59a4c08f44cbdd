#!/usr/bin/env bash
# The API references, into build/docs: the public C++ headers by Doxygen
# (docs/Doxyfile; an undocumented public name or any other warning fails) in
# build/docs/api, and the Python module from its docstrings by pydoc (a
# public name without a docstring, or a warning, fails) in build/docs/python.
# Usage: scripts/build-docs.sh [build folder holding the Python module, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rm -rf build/docs
mkdir -p build/docs
doxygen docs/Doxyfile
PYTHONPATH="$PWD/$build/python" /usr/bin/python3 -W error scripts/python_docs.py build/docs/python \
    >/dev/null
echo "docs: build/docs/api/index.html, build/docs/python/vesk4.html"
