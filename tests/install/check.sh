#!/usr/bin/env bash
# Checks of the installed tree, one step per call (each a ctest test):
#   prefix     install the build into a fresh prefix
#   cmake      build tests/install/consumer with find_package(vesk4 4) and run it
#   pkgconfig  build the same program with a plain compiler line from pkg-config
#   symbols    SONAMEs, run path, needed libraries and the exported symbols
#   deb        build the Debian package with cpack, extract it, check its files
#              and dependencies, and run the demo and the consumer from it
# Programs run with no LD_LIBRARY_PATH: what they load they find by run path.
# Environment (set by tests/CMakeLists.txt): VESK4_BUILD, VESK4_SCRATCH,
# VESK4_CXX, VESK4_LIBDIR (relative to the prefix), VESK4_VERSION.
set -euo pipefail
step=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$VESK4_SCRATCH/prefix
libdir=$prefix/$VESK4_LIBDIR
unset LD_LIBRARY_PATH

fail() { echo "FAILED: $*" >&2; exit 1; }

# Every library the program loads from vesk4 must come from the given folder.
run_consumer() {
    local program=$1 folder path
    folder=$(realpath "$2")
    for lib in libvesk4.so.4 libduon4.so.4; do
        path=$(ldd "$program" | sed -n "s/^[[:space:]]*$lib => \(.*\) (0x.*/\1/p")
        [ -n "$path" ] && [ "$(realpath "$(dirname "$path")")" = "$folder" ] ||
            fail "$program loads $lib from '${path:-nowhere}', not from $folder"
    done
    "$program"
}

# c++ consumer.cpp $(pkg-config --cflags --libs vesk4), with the prefix's
# library folder on the program's run path.
pkgconfig_build() {
    local pcdir=$1 out=$2
    local flags rpath
    flags=$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --cflags --libs vesk4)
    rpath=$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --variable=libdir vesk4)
    [ "$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --modversion vesk4)" = "$VESK4_VERSION" ] ||
        fail "pkg-config gives version $(PKG_CONFIG_LIBDIR=$pcdir pkg-config --modversion vesk4)"
    echo "$VESK4_CXX -std=c++17 consumer.cpp $flags -Wl,-rpath,$rpath"
    # shellcheck disable=SC2086  # the flags are words
    "$VESK4_CXX" -std=c++17 -O2 -o "$out" "$here/consumer/consumer.cpp" $flags \
        -Wl,--as-needed -Wl,-rpath,"$rpath"
}

# Names that libvesk4 and libduon4 may export, as extended regular
# expressions over demangled names: the analyzer's instantiations (their
# members, the private ones included, and what is local to them), the version
# function, the thread API, the cancellation's exception and watch, the
# description of a construction, the window weights, the complex type's
# instantiations and the six constants.
element='(double|long double|duon4::duon<double> ?|duon4::duon<long double> ?)'
string='std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >'
allowed=(
    "^vesk4::vesk<$element>::"
    '^vesk4::version\(\)$'
    '^vesk4::(thread_count\(\)|set_thread_count\(int\)|run_parallel\(unsigned long, void \(\*\)\(void\*, unsigned long\), void\*\))$'
    '^vesk4::(cancelled::|cancel_watch::)'
    '^(typeinfo|typeinfo name|vtable) for vesk4::cancelled$'
    '^vesk4::(describe(_mode|_finish|_segments)?\(.*\)|mode_tags(\[abi:cxx11\])?\(\))$'
    "^vesk4::window_weights\\($string const&, int, double, double\\*\\)$"
    '^vesk4::dft_plan<(double|long double)>::'
    '^void vesk4::dft<(double|long double)>\(unsigned long, .*\)$'
    '^duon4::duon<(double|long double)>::'
    '^duon4::(PI|lim|lm2|LIM|LD2|AD2)$'
)
# Members that must be there for every element type: @T stands for the
# element type, @C for the class.
required_members=(
    "vesk(@T const*, @T const*, int, int, $string, double, double)"
    "vesk(@T const*, @T const*, int, int, $string, double, double, double)"
    "vesk(@T const*, @T const*, int, int, $string, double, double, double, double)"
    'vesk(@C&&)' 'operator=(@C&&)' '~vesk()'
    'cooley()' 'f1()' 'f2()' 'f4()' 'fc(double, double)' 'fx(double, double)'
    'fe(double, double)' 'fw(double, double)' "finish(double, double, $string)"
)

exported() { nm -D --defined-only -C "$1" | sed -E 's/^[0-9a-f]+ [A-Za-z] //' | sort -u; }

check_symbols() {
    local lib=$1 names bad
    names=$(exported "$lib")
    [ -n "$names" ] || fail "$lib exports nothing"
    bad=$(grep -Ev "$(IFS='|'; echo "${allowed[*]}")" <<<"$names" || true)
    [ -z "$bad" ] || fail "$lib exports names that are not public:"$'\n'"$bad"
    echo "$lib: $(wc -l <<<"$names") exported names, all public"
}

require_symbol() {
    local names=$1 name=$2
    grep -qxF "$name" <<<"$names" || fail "not exported: $name"
}

dynamic() { readelf -d "$1" | sed -nE "s/.*\($2\).*\[(.*)\]$/\1/p"; }

# Installs the package into a scratch root with dpkg (its maintainer scripts
# run outside a chroot, on DPKG_ROOT), imports the Python module from there
# (which writes byte-code beside it), removes the package and expects no
# file of it left.  ldconfig is a stub: the scratch root has no loader cache.
check_removal() {
    local deb=$1 site=$2 root=$VESK4_SCRATCH/dpkg-root stub=$VESK4_SCRATCH/stub left
    rm -rf "$root" "$stub"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$stub"
    : >"$root/var/lib/dpkg/status"
    printf '#!/bin/sh\nexit 0\n' >"$stub/ldconfig"
    chmod +x "$stub/ldconfig"
    local dpkg=(env PATH="$stub:$PATH" dpkg --root="$root" --force-script-chrootless --force-not-root)
    "${dpkg[@]}" --force-depends -i "$deb" >"$VESK4_SCRATCH/dpkg.log" 2>&1 ||
        fail "dpkg -i into a scratch root: $(cat "$VESK4_SCRATCH/dpkg.log")"
    env -u LD_LIBRARY_PATH -u PYTHONDONTWRITEBYTECODE -u PYTHONPYCACHEPREFIX PYTHONPATH="$root/usr/$site" \
        /usr/bin/python3 -c 'import vesk4' ||
        fail "the module installed by dpkg does not import"
    [ -d "$root/usr/$site/vesk4/__pycache__" ] || fail "importing wrote no byte-code to test with"
    "${dpkg[@]}" -r vesk4 >>"$VESK4_SCRATCH/dpkg.log" 2>&1 ||
        fail "dpkg -r: $(cat "$VESK4_SCRATCH/dpkg.log")"
    left=
    [ ! -e "$root/usr" ] || left=$(find "$root/usr" | sed -n 1,5p)
    [ -z "$left" ] || fail "removing the package left files behind:"$'\n'"$left"
    echo "the package installs and removes cleanly (byte-code included)"
}

case $step in
prefix)
    rm -rf "$VESK4_SCRATCH"
    mkdir -p "$VESK4_SCRATCH"
    cmake --install "$VESK4_BUILD" --prefix "$prefix" >"$VESK4_SCRATCH/install.log"
    ;;
cmake)
    rm -rf "$VESK4_SCRATCH/consumer-cmake"
    cmake -S "$here/consumer" -B "$VESK4_SCRATCH/consumer-cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$VESK4_CXX" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >/dev/null
    found=$(sed -n 's/^vesk4_DIR:PATH=//p' "$VESK4_SCRATCH/consumer-cmake/CMakeCache.txt")
    [ "$found" = "$libdir/cmake/vesk4" ] || fail "find_package found vesk4 in $found"
    cmake --build "$VESK4_SCRATCH/consumer-cmake" >/dev/null
    run_consumer "$VESK4_SCRATCH/consumer-cmake/consumer" "$libdir"
    ;;
pkgconfig)
    pkgconfig_build "$libdir/pkgconfig" "$VESK4_SCRATCH/consumer-pkgconfig"
    run_consumer "$VESK4_SCRATCH/consumer-pkgconfig" "$libdir"
    ;;
symbols)
    for name in vesk4 duon4; do
        lib=$libdir/lib$name.so.$VESK4_VERSION
        [ -f "$lib" ] || fail "$lib is missing"
        [ "$(dynamic "$lib" SONAME)" = "lib$name.so.4" ] || fail "$lib has SONAME $(dynamic "$lib" SONAME)"
        [ "$(readlink "$libdir/lib$name.so.4")" = "lib$name.so.$VESK4_VERSION" ] ||
            fail "lib$name.so.4 does not name lib$name.so.$VESK4_VERSION"
        check_symbols "$lib"
    done
    vesk=$libdir/libvesk4.so.$VESK4_VERSION
    dynamic "$vesk" NEEDED | grep -qx libduon4.so.4 || fail "libvesk4 does not name libduon4.so.4"
    [ "$(dynamic "$vesk" RUNPATH)" = '$ORIGIN' ] || fail "libvesk4 has run path '$(dynamic "$vesk" RUNPATH)'"
    names=$(exported "$vesk")
    for T in double 'long double' 'duon4::duon<double>' 'duon4::duon<long double>'; do
        class="vesk4::vesk<$T>"
        [[ $T == *'>' ]] && class="vesk4::vesk<$T >"
        for member in "${required_members[@]}"; do
            member=${member//@T/$T}
            require_symbol "$names" "$class::${member//@C/$class}"
        done
    done
    for constant in PI lim lm2 LIM LD2 AD2; do require_symbol "$names" "duon4::$constant"; done
    require_symbol "$names" 'vesk4::version()'
    require_symbol "$names" 'vesk4::run_parallel(unsigned long, void (*)(void*, unsigned long), void*)'
    require_symbol "$names" 'vesk4::cancel_watch::cancel_watch(std::atomic<bool> const&)'
    require_symbol "$names" 'typeinfo for vesk4::cancelled'
    require_symbol "$names" "vesk4::describe(vesk4::element_type, int, int, $string const&, double, double, double, double)"
    require_symbol "$names" "vesk4::describe_mode($string const&)"
    require_symbol "$names" 'vesk4::mode_tags[abi:cxx11]()'
    require_symbol "$names" "vesk4::window_weights($string const&, int, double, double*)"
    require_symbol "$names" 'vesk4::describe_finish(int, double, double, double, bool)'
    require_symbol "$names" "vesk4::describe_segments($string const&, double, double, double, int)"
    for R in double 'long double'; do
        require_symbol "$names" "vesk4::dft_plan<$R>::dft_plan(unsigned long)"
        require_symbol "$names" "vesk4::dft_plan<$R>::forward($R const*, $R const*, $R*, $R*) const"
        require_symbol "$names" "void vesk4::dft<$R>(unsigned long, $R const*, $R const*, $R*, $R*)"
    done
    names=$(exported "$libdir/libduon4.so.$VESK4_VERSION")
    for R in double 'long double'; do
        require_symbol "$names" "duon4::duon<$R>::duon($R, $R)"
        require_symbol "$names" "duon4::duon<$R>::operator+=(duon4::duon<$R> const&)"
    done
    echo "SONAMEs, run path, needed libraries and exported names as expected"
    ;;
deb)
    out=$VESK4_SCRATCH/deb
    rm -rf "$out"
    (cd "$VESK4_BUILD" && cpack -G DEB -B "$out" >"$VESK4_SCRATCH/cpack.log") ||
        fail "cpack: $(cat "$VESK4_SCRATCH/cpack.log")"
    deb=$out/vesk4_${VESK4_VERSION}_amd64.deb
    [ -f "$deb" ] || fail "no $deb"
    [ "$(dpkg-deb -f "$deb" Package)" = vesk4 ] || fail "package name $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$VESK4_VERSION" ] || fail "version $(dpkg-deb -f "$deb" Version)"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for needed in libc6 libstdc++6 libgcc-s1; do
        tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//' | grep -qxF "$needed" ||
            fail "Depends lacks $needed"
    done
    root=$out/root
    dpkg -x "$deb" "$root"
    usr=$root/usr
    for file in "$VESK4_LIBDIR/libvesk4.so.$VESK4_VERSION" "$VESK4_LIBDIR/libvesk4.so.4" \
        "$VESK4_LIBDIR/libvesk4.so" "$VESK4_LIBDIR/libduon4.so.$VESK4_VERSION" \
        "$VESK4_LIBDIR/libduon4.so.4" "$VESK4_LIBDIR/libduon4.so" \
        include/vesk/vesk.hpp include/vesk/describe.hpp include/vesk/version.hpp include/vesk/export.hpp \
        include/vesk/parallel.hpp include/vesk/cancel.hpp include/vesk/window.hpp \
        include/duon/duon.hpp include/duon/export.hpp \
        "$VESK4_LIBDIR/cmake/vesk4/vesk4-config.cmake" \
        "$VESK4_LIBDIR/cmake/vesk4/vesk4-config-version.cmake" \
        "$VESK4_LIBDIR/cmake/vesk4/vesk4-targets.cmake" \
        "$VESK4_LIBDIR/pkgconfig/vesk4.pc" "$VESK4_LIBDIR/pkgconfig/duon4.pc" \
        libexec/vesk4/demo share/vesk4/data.txt; do
        [ -e "$usr/$file" ] || fail "the package lacks /usr/$file"
    done
    # The programs and the pkg-config files work from wherever the tree lies.
    lines=$(cd "$usr/share/vesk4" && "$usr/libexec/vesk4/demo" | grep -c '^VVVV ')
    [ "$lines" = 4096 ] || fail "the packaged demo printed $lines lines"
    pkgconfig_build "$usr/$VESK4_LIBDIR/pkgconfig" "$out/consumer"
    run_consumer "$out/consumer" "$usr/$VESK4_LIBDIR"
    # The front ends the build made are in the package and work from it.
    if [ -x "$VESK4_BUILD/cli/vesk" ]; then
        [ -x "$usr/bin/vesk" ] || fail "the package lacks /usr/bin/vesk"
        grep -q 'plplot-driver-cairo' <<<"$depends" || fail "Depends lacks plplot-driver-cairo"
        peak=$(env -u LD_LIBRARY_PATH "$usr/bin/vesk" --peaks 1 --quiet "$usr/share/vesk4/data.txt" |
            grep -v '^#' | wc -l)
        [ "$peak" -ge 1 ] || fail "the packaged vesk printed no peak"
    fi
    if ls "$VESK4_BUILD"/python/vesk4/_vesk4*.so >/dev/null 2>&1; then
        # Where Debian's interpreter looks without any PYTHONPATH.
        site=lib/python3/dist-packages
        /usr/bin/python3 -c "import sys; assert '/usr/$site' in sys.path" ||
            fail "/usr/$site is not on the path of /usr/bin/python3"
        init=$usr/$site/vesk4/__init__.py
        [ -f "$init" ] || fail "the package lacks /usr/$site/vesk4/__init__.py"
        grep -q 'python3-numpy' <<<"$depends" || fail "Depends lacks python3-numpy"
        env -u LD_LIBRARY_PATH PYTHONPATH="$usr/$site" /usr/bin/python3 -c \
            'import vesk4; r = vesk4.analyze([1.0, 0.0, 0.0, 0.0]); assert r.nfft == 4' ||
            fail "the packaged Python module does not work"
        check_removal "$deb" "$site"
    fi
    echo "package $deb: files, dependencies and programs as expected"
    ;;
*)
    fail "unknown step $step"
    ;;
esac
