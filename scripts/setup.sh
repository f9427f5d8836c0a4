#!/usr/bin/env bash
# Installs with apt-get what the build and the tests need and is missing,
# and configures the Windows build. Sourced by the other scripts; usable on
# its own too (it then installs).
set -euo pipefail

quorvane_packages=(
  cmake g++ googletest
  g++-mingw-w64-x86-64-posix
  wine wine64
  xvfb xdotool x11-utils imagemagick openbox
  fonts-liberation fonts-wqy-microhei fonts-crosextra-carlito
  icoutils osslsigncode openssl python3
  clang libclang-rt-14-dev clang-format
  passwd util-linux
  locales
)

quorvane_missing() {
  local p missing=()
  for p in "${quorvane_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
}

quorvane_setup() {
  local missing
  mapfile -t missing < <(quorvane_missing)
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

quorvane_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The program's version, that of project(Quorvane VERSION ...) in the top
# CMakeLists.txt; empty when it has none.
quorvane_version() {
  sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' "$quorvane_root/CMakeLists.txt"
}

# quorvane_configure BUILD_DIR [CMAKE_ARG...]: configures this tree in
# BUILD_DIR with the given arguments, quietly: cmake's output goes to
# BUILD_DIR/configure.log, which is shown when the configure fails.
quorvane_configure() {
  local build=$1
  shift
  mkdir -p "$build"
  if ! cmake -S "$quorvane_root" -B "$build" "$@" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "setup: configuring $build failed; its output is above and in $build/configure.log" >&2
    return 1
  fi
}

# quorvane_configure_windows BUILD_DIR [CMAKE_ARG...]: configures a 64-bit
# Windows Release build of this tree with MinGW-w64 in BUILD_DIR; the
# arguments after it are passed on to cmake.
quorvane_configure_windows() {
  local build=$1
  shift
  quorvane_configure "$build" -DCMAKE_TOOLCHAIN_FILE="$quorvane_root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  quorvane_setup
fi
