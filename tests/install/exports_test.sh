#!/usr/bin/env bash
# The shared library exports the public calls, the public extensions and the
# C interface, and nothing of the engine: every dynamic symbol it defines is
# a name directly in namespace orvane that begins with a capital letter (a
# build without optimisation adds the public headers' class templates as
# instantiated, orvane::Result<...>), or a C name beginning with orvane_; and
# each of the seventeen calls and their C forms is there.
#
# usage: exports_test.sh SHARED_LIBRARY
set -euo pipefail
library=$1
fail() { echo "exports_test: $*" >&2; exit 1; }

symbols=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtDdBbRrVvWwu]$/ {print $3}' |
          sed 's/@.*//' | c++filt)
[ -n "$symbols" ] || fail "no symbols read from $library"
strays=$(grep -Ev '^(orvane::[A-Z][A-Za-z0-9_]*[(:[<]|orvane_[a-z0-9_]+$|(typeinfo|typeinfo name|vtable) for orvane::[A-Z])' \
         <<<"$symbols" || true)
[ -z "$strays" ] || fail "exports names that are not public:"$'\n'"$strays"
for call in OpenDBF CloseDBF StatusDBF DefineSTR CommitSTR ReturnSTR GetREC PutREC GetFLD PutFLD \
            OpenNDX CloseNDX AddKEY DeleteKEY GetKEY CompEXP EvalEXP; do
  grep -q "^orvane::$call(" <<<"$symbols" || fail "orvane::$call is not exported"
  c_name=$(sed -E 's/([a-z])([A-Z])/\1_\2/; s/.*/\L&/' <<<"$call")
  grep -qx "orvane_$c_name" <<<"$symbols" || fail "orvane_$c_name is not exported"
done
echo "exports_test: $(wc -l <<<"$symbols") public names, nothing else"
