#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack and inspects it
# with dpkg-deb, without installing it: its metadata (name, version, runtime
# dependencies), that its files lie under /usr, and its copyright file: in the
# machine-readable format, the package's own files under the MIT License
# (Expat, as the format names it), and every package it depends on named.
#
# usage: package_test.sh BUILD_DIR CPACK VERSION
set -euo pipefail
build=$1 cpack=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

"$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$work"/orvane_"$version"_*.deb) || fail "no package was made"

info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[ "$(field Package)" = orvane ] || fail "package name '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)'"
depends=$(field Depends)
# The library needs the C and C++ runtimes, the tour ncurses.
for dep in libc6 libstdc++6 libncursesw6; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends '$depends' lacks $dep"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/include/orvane.h ./usr/include/orvane_c.h ./usr/include/orvane_version.h \
         ./usr/lib/liborvane.a "./usr/lib/liborvane.so.$version" ./usr/lib/liborvane.so.1 \
         ./usr/lib/cmake/orvane/orvane-config.cmake ./usr/lib/pkgconfig/orvane.pc \
         ./usr/bin/dbtour ./usr/bin/orvane ./usr/share/man/man1/orvane.1 \
         ./usr/share/doc/orvane/copyright ./usr/share/doc/orvane/LICENSE; do
  grep -qxF "$f" <<<"$contents" || fail "$f is not in the package"
done
outside=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

copyright=$work/copyright
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orvane/copyright >"$copyright"
licence=$(/usr/bin/python3 -c '
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    print(Copyright(f, strict=True).find_files_paragraph("usr/bin/orvane").license.synopsis)
' "$copyright") || fail "the copyright file is not in the machine-readable format"
[ "$licence" = Expat ] || fail "the copyright file gives the package's files the licence '$licence'"
for dep in $(sed 's/([^)]*)//g; s/[,|]/\n/g' <<<"$depends" | awk 'NF {print $1}'); do
  grep -qwF -- "$dep" "$copyright" || fail "the copyright file does not name $dep, a dependency"
done
echo "package_test: $deb holds the library, headers, CMake and pkg-config files, tools and licence"
