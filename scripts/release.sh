#!/usr/bin/env bash
# The release: builds the Windows program Quorvane.exe (64-bit, Release, no
# tests) and writes it with its SHA-256 to dist/:
#
#   dist/Quorvane.exe
#   dist/Quorvane.exe.sha256    (as sha256sum writes it)
#
#   scripts/release.sh [--build DIR] [--dist DIR]
#
# The build folder defaults to build/release/. The same commit gives the same
# bytes whatever folder it is checked out and built in; scripts/test.sh
# checks that.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

build="$root/build/release"
dist="$root/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --dist) dist=$2; shift 2 ;;
    *) echo "release: unknown option $1" >&2; exit 2 ;;
  esac
done

quorvane_configure_windows "$build" -DQUORVANE_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target Quorvane >/dev/null
mkdir -p "$dist"
cp "$build/app/Quorvane.exe" "$dist/Quorvane.exe"
(cd "$dist" && sha256sum Quorvane.exe >Quorvane.exe.sha256)
version="$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
echo "release: Quorvane $version in $dist"
cat "$dist/Quorvane.exe.sha256"
