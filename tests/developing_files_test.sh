#!/usr/bin/env bash
# Every source file of the front ends (cli/, frontend/, python/) is named in
# docs/DEVELOPING.md, the architecture guide, by its path.
# Usage: developing_files_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
guide=docs/DEVELOPING.md
missing=0
while IFS= read -r file; do
    grep -qF "$file" "$guide" || { echo "$guide does not name $file"; missing=$((missing + 1)); }
done < <(git ls-files cli frontend python 2>/dev/null ||
         find cli frontend python -type f ! -path '*/__pycache__/*')
[ "$missing" -eq 0 ] && echo "$guide names every file of cli/, frontend/ and python/"
[ "$missing" -eq 0 ]
