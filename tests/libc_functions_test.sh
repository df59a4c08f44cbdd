#!/usr/bin/env bash
# The C library's math functions that libvesk4 calls (its undefined symbols)
# must each be named in the table of docs/accuracy.md, and the table must name
# no function the library no longer calls: the bits rest on exactly these.
# Usage: libc_functions_test.sh LIBVESK4.so docs/accuracy.md
set -euo pipefail
lib=$1 doc=$2
math='^(a?(sin|cos|tan)h?l?|atan2l?|sincosl?|expl?|exp2l?|expm1l?|logl?|log2l?|log10l?|log1pl?|powl?|hypotl?|sqrtl?|cbrtl?|nextafterl?|fmodl?|erfl?|erfcl?|lgammal?|tgammal?)$'
called=$(nm -D --undefined-only "$lib" | awk '{print $2}' | sed 's/@.*//' | grep -E "$math" | sort -u)
named=$(sed -n '/^| function | steps that use it |/,/^$/p' "$doc" | grep -oE '^\| `[a-z0-9]+`' |
    grep -oE '[a-z0-9]+' | sort -u)
status=0
for f in $called; do
    grep -qx "$f" <<<"$named" || { echo "libvesk4 calls $f, which $doc does not name"; status=1; }
done
for f in $named; do
    grep -qx "$f" <<<"$called" || { echo "$doc names $f, which libvesk4 no longer calls"; status=1; }
done
[ $status -eq 0 ] && echo "the $(wc -w <<<"$called") C library math functions libvesk4 calls are named in $doc"
exit $status
