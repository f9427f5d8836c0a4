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
#
# With QUORVANE_SIGN_PFX set to a code-signing certificate (a PKCS#12 file
# with its key) and QUORVANE_SIGN_PASSWORD to its password, the exe is signed
# with osslsigncode (SHA-256, and a time stamp from QUORVANE_SIGN_TIMESTAMP
# when that names a time-stamping server) before its checksum is written.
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
if [ -n "${QUORVANE_SIGN_PFX:-}" ]; then
  [ -f "$QUORVANE_SIGN_PFX" ] || { echo "release: no certificate at QUORVANE_SIGN_PFX=$QUORVANE_SIGN_PFX" >&2; exit 1; }
  timestamp=()
  [ -n "${QUORVANE_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$QUORVANE_SIGN_TIMESTAMP")
  rm -f "$dist/Quorvane.exe"
  # The password through a file of this shell, not on a command line.
  osslsigncode sign -pkcs12 "$QUORVANE_SIGN_PFX" -readpass <(printf '%s' "${QUORVANE_SIGN_PASSWORD:-}") \
    -h sha256 -n Quorvane "${timestamp[@]}" -in "$build/app/Quorvane.exe" -out "$dist/Quorvane.exe" >/dev/null
  echo "release: signed with $QUORVANE_SIGN_PFX"
else
  cp "$build/app/Quorvane.exe" "$dist/Quorvane.exe"
fi
(cd "$dist" && sha256sum Quorvane.exe >Quorvane.exe.sha256)
version="$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
echo "release: Quorvane $version in $dist"
cat "$dist/Quorvane.exe.sha256"
