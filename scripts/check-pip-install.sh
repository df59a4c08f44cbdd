#!/usr/bin/env bash
# The Python package as a pip user installs it: a virtual environment that
# sees Debian's numpy (--system-site-packages), `pip install
# --no-build-isolation --no-index .` reusing the objects of a CMake build
# folder, the module's tests run against that installation from outside the
# tree, a clean `pip uninstall`, and a wheel from `python3 -m build --wheel
# --no-isolation`.  Skipped, with a message, only where the venv module cannot
# make an environment (Debian: python3-venv missing).
#   scripts/check-pip-install.sh BUILD_DIR   (a configured and built CMake folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
scratch=$build/pip-check
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "pip check FAILED: $*" >&2; exit 1; }

if ! /usr/bin/python3 -m venv --system-site-packages "$scratch/venv" >"$scratch/venv.log" 2>&1; then
    echo "pip check skipped: /usr/bin/python3 -m venv cannot make an environment" \
        "(Debian package python3-venv): $(tail -n 1 "$scratch/venv.log")"
    exit 0
fi
python=$scratch/venv/bin/python
VESK4_BUILD_DIR=$build "$python" -m pip install --no-build-isolation --no-index . \
    >"$scratch/pip.log" 2>&1 || fail "pip install: $(tail -n 20 "$scratch/pip.log")"
installed=$(cd "$scratch" && "$python" -c 'import vesk4, os; print(os.path.dirname(vesk4.__file__))')
case $installed in
"$scratch/venv/"*) ;;
*) fail "the environment imports vesk4 from $installed" ;;
esac
# Only what the package carries: the extension finds its libraries beside it.
(cd "$scratch" && env -u LD_LIBRARY_PATH "$python" -c 'import vesk4; vesk4.analyze([1.0, 2.0])') ||
    fail "the installed module does not work"
ldd "$installed"/_vesk4*.so | grep -E 'lib(vesk4|duon4)' | grep -v "=> $installed/" &&
    fail "the installed extension loads a library from outside the package"
# The whole suite has run on the build tree; on the installed package the
# tests of what the package carries: the extension and its libraries, every
# module's entry points, the readers, plots and the docstrings.
installed_tests() {
    local t
    for t in test_module test_reference test_files test_fft test_scipy_family test_stream \
             test_plot_and_docs test_errors test_pickle; do
        [ -e "$OLDPWD/python/tests/$t.py" ] && echo "$OLDPWD/python/tests/$t.py"
    done
}
(cd "$scratch" && env -u PYTHONPATH VESK4_REFERENCE_DUMP="$build/python/reference_dump" \
    MPLBACKEND=Agg "$python" -m pytest -q -p no:cacheprovider $(installed_tests) \
    >"$scratch/pytest.log" 2>&1) || fail "the tests on the installed package: $(tail -n 30 "$scratch/pytest.log")"
tests=$(grep -oE '[0-9]+ passed' "$scratch/pytest.log" | tail -n 1)
"$python" -m pip uninstall -y vesk4 >"$scratch/uninstall.log" 2>&1 || fail "pip uninstall"
[ ! -e "$installed" ] || fail "pip uninstall left $(find "$installed" | sed -n 1,5p)"

VESK4_BUILD_DIR=$build /usr/bin/python3 -m build --wheel --no-isolation --outdir "$scratch/dist" . \
    >"$scratch/build.log" 2>&1 || fail "python3 -m build: $(tail -n 20 "$scratch/build.log")"
wheel=$(ls "$scratch"/dist/vesk4-*.whl)
contents=$(/usr/bin/python3 -m zipfile -l "$wheel")
for name in vesk4/libvesk4.so.4 vesk4/libduon4.so.4 vesk4/py.typed \
    $(cd python && ls vesk4/*.py vesk4/*.pyi); do
    grep -qF "$name" <<<"$contents" || fail "the wheel lacks $name"
done
grep -qE 'vesk4/_vesk4\.cpython-[0-9]+-.*\.so' <<<"$contents" || fail "the wheel lacks the extension"
echo "pip check passed: venv install (${tests:-no tests}), uninstall, wheel $(basename "$wheel")"
