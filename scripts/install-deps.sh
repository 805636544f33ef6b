#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests, the
# benchmarks and the demonstration need and this machine lacks.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in cmake ninja-build g++ make pkg-config libgtest-dev libbenchmark-dev libncurses-dev tmux \
           python3 python3-dbfread python3-dbf python3-pytest python3-cffi libdbd-xbase-perl \
           libshp-dev libsqlite3-dev sqlite3 clang libclang-rt-14-dev \
           libcli11-dev nlohmann-json3-dev libcsv-dev dbview csvkit help2man dpkg-dev \
           python3-debian gdal-bin shapelib python3-geopandas; do
  have_pkg "$pkg" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
