#!/usr/bin/env bash
# Installs the built library into a temporary prefix and uses it from outside
# the tree three ways: a CMake project with find_package(orvane CONFIG), a C
# program built with pkg-config's flags against the shared library, and the
# shared library at run time, where ldd must name the installed copy; and the
# Python package installed with pip finds that library by itself.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR CMAKE VERSION
set -euo pipefail
build=$1 source=$2 cmake=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for f in include/orvane.h include/orvane_c.h include/orvane_version.h lib/liborvane.a \
         lib/liborvane.so lib/liborvane.so.1 "lib/liborvane.so.$version" \
         lib/cmake/orvane/orvane-config.cmake lib/cmake/orvane/orvane-config-version.cmake \
         lib/pkgconfig/orvane.pc bin/dbtour bin/orvane share/man/man1/orvane.1 \
         share/doc/orvane/LICENSE share/doc/orvane/copyright; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ "$("$prefix/bin/orvane" --version)" = "orvane $version" ] || fail "orvane --version"
soname=$(objdump -p "$prefix/lib/liborvane.so.$version" | awk '/SONAME/ {print $2}')
[ "$soname" = liborvane.so.1 ] || fail "SONAME is '$soname'"
if grep -rlF "$source" "$prefix/include" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  fail "installed files above refer to the source tree"
fi

# 1. find_package, static and shared targets; a version beyond ours is refused.
"$cmake" -S "$source/tests/install/consumer" -B "$work/cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DORVANE_WANTED_VERSION=1.0 >/dev/null
"$cmake" --build "$work/cmake" >/dev/null
mkdir "$work/run" && cd "$work/run"
[ "$("$work/cmake/consumer")" = "$version hello" ] || fail "find_package program"
[ "$("$work/cmake/consumer_shared")" = "$version hello" ] || fail "shared find_package program"
ldd "$work/cmake/consumer_shared" | grep -F "$prefix/lib/liborvane.so.1" >/dev/null ||
  fail "the shared program does not load the installed library"
if "$cmake" -S "$source/tests/install/consumer" -B "$work/cmake2" -G Ninja \
     -DCMAKE_PREFIX_PATH="$prefix" -DORVANE_WANTED_VERSION=2.0 >/dev/null 2>&1; then
  fail "find_package(orvane 2.0) was satisfied by $version"
fi

# 2. pkg-config, a C program against the shared library.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion orvane)" = "$version" ] || fail "pkg-config version"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror -o "$work/c_consumer" "$source/tests/install/consumer/consumer.c" \
  $(pkg-config --cflags --libs orvane)

# 3. At run time the loader finds the installed shared library.
export LD_LIBRARY_PATH=$prefix/lib
ldd "$work/c_consumer" | grep -F "$prefix/lib/liborvane.so.1" >/dev/null ||
  fail "the C program does not load the installed library"
[ "$(cd "$work/run" && "$work/c_consumer")" = "$version hello" ] || fail "pkg-config program"
# 4. pip installs the Python package (from a copy: the build writes beside
# its sources; -L puts the root's LICENSE in place of the link to it), which
# loads the installed library with no ORVANE_LIBRARY.
cp -rL "$source/bindings/python" "$work/python"
/usr/bin/python3 -m pip install --quiet --no-build-isolation --no-index --no-deps \
  --target "$work/site" "$work/python" 2>/dev/null || fail "pip install of the Python package"
loaded=$(cd "$work/run" && env -u ORVANE_LIBRARY PYTHONPATH="$work/site" /usr/bin/python3 -c \
  'import orvane; print(orvane.__version__, orvane.Table.open("C.DBF")[1]["WORD"])')
[ "$loaded" = "$version hello" ] || fail "the pip-installed package gave '$loaded'"
echo "install_test: installed into a prefix and used from CMake, pkg-config, the loader and pip"
