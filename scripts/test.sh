#!/usr/bin/env bash
# The one test command: installs what is missing, builds natively and for
# Windows, and runs every test (the native ones, a check that two release
# builds in different folders give the same bytes, then the Windows ones
# under Wine on a virtual display of its own). Exits non-zero when any test
# fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

build="${QUORVANE_BUILD_DIR:-$root/build}"
jobs="$(nproc)"
status=0

echo "== native build and tests"
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON >/dev/null
cmake --build "$build/native" -j "$jobs"
ctest --test-dir "$build/native" --output-on-failure -j "$jobs" || status=1

# --- fuzzing: a short bounded run of the listing and copy-run fuzz target
echo "== fuzz target (60 s)"
QUORVANE_FUZZ_DIR="$build/fuzz" "$root/scripts/fuzz.sh" --time 60 >"$build/fuzz.log" 2>&1 || {
  tail -n 60 "$build/fuzz.log"
  status=1
}
# --- end of fuzzing

# --- the release: two builds of this tree, the second from a copy of it in
# another folder and built in another folder, must give the same bytes.
echo "== release build twice, in different folders"
repro="$build/reproducible"
excludes=(--exclude=./.git --exclude=./build --exclude='./build-*' --exclude=./dist)
case "$build/" in "$root"/*) excludes+=("--exclude=./${build#"$root"/}") ;; esac
rm -rf "$repro/source"
mkdir -p "$repro/source"
# tar keeps the files' times, so the second build stays incremental.
tar -C "$root" "${excludes[@]}" -cf - . | tar -C "$repro/source" -xf -
first="$repro/first/dist/Quorvane.exe"
second="$repro/second-build/dist/Quorvane.exe"
if "$root/scripts/release.sh" --build "$repro/first" --dist "$repro/first/dist" >/dev/null &&
  "$repro/source/scripts/release.sh" --build "$repro/second-build" --dist "$repro/second-build/dist" >/dev/null; then
  if cmp "$first" "$second"; then
    echo "test: both builds give the same Quorvane.exe, SHA-256 $(cut -d' ' -f1 "$repro/first/dist/Quorvane.exe.sha256")"
  else
    echo "test: the two release builds differ ($first, $second)" >&2
    status=1
  fi
else
  status=1
fi
# --- end of the release check

# --- signing: a release signed with a certificate made for this test only,
# checked by osslsigncode against that certificate (it chains to no root).
echo "== signed release"
sign="$build/signing"
rm -rf "$sign" && mkdir -p "$sign"
if openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quorvane test signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$sign/key.pem" -out "$sign/cert.pem" >/dev/null 2>&1 &&
  openssl pkcs12 -export -inkey "$sign/key.pem" -in "$sign/cert.pem" -out "$sign/test.pfx" \
    -passout pass:quorvane-test >/dev/null 2>&1 &&
  QUORVANE_SIGN_PFX="$sign/test.pfx" QUORVANE_SIGN_PASSWORD=quorvane-test \
    "$root/scripts/release.sh" --build "$repro/first" --dist "$sign/dist" >/dev/null &&
  osslsigncode verify -CAfile "$sign/cert.pem" -in "$sign/dist/Quorvane.exe" >"$sign/verify.log" 2>&1 &&
  (cd "$sign/dist" && sha256sum -c --quiet Quorvane.exe.sha256) &&
  ! cmp -s "$sign/dist/Quorvane.exe" "$first"; then
  echo "test: the signed Quorvane.exe verifies against its certificate"
else
  cat "$sign/verify.log" 2>/dev/null >&2 || true
  echo "test: signing the release failed or its signature does not verify" >&2
  status=1
fi
# --- end of signing

source "$root/scripts/wine-env.sh"
QUORVANE_WINE_USER="$(quorvane_wine_user)"
export QUORVANE_WINE_USER
win="$build/win64"
wine_dir="$build/wine"
if [ -n "$QUORVANE_WINE_USER" ] && ! runuser -u "$QUORVANE_WINE_USER" -- test -x "$build"; then
  # The test user cannot reach this checkout (say, under /root): build the
  # Windows programs where it can.
  outside="/var/tmp/quorvane-$(printf '%s' "$build" | md5sum | cut -c1-12)"
  echo "test: $QUORVANE_WINE_USER cannot reach $build; the Windows build goes to $outside"
  mkdir -p "$outside" && chmod 755 "$outside"
  win="$outside/win64"
  wine_dir="$outside/wine"
fi

echo "== Windows build"
quorvane_configure_windows "$win" -DQUORVANE_WERROR=ON
cmake --build "$win" -j "$jobs"

# The full-disk test's small file system, mounted (as root) for that one
# program and unmounted after it, also when the test command stops early.
full_disk="$win/full-disk"
full_disk_test='^files_full_disk_tests$'
unmount_full_disk() {
  if mountpoint -q "$full_disk"; then umount "$full_disk"; fi
}

echo "== Windows tests under Wine"
trap 'unmount_full_disk; quorvane_wine_stop' EXIT
quorvane_start_display
quorvane_prepare_prefix "$wine_dir/prefix"
ctest --test-dir "$win" --output-on-failure -E "$full_disk_test" || status=1
mkdir -p "$full_disk"
if [ "$(id -u)" = 0 ]; then
  unmount_full_disk
  mount -t tmpfs -o size=1m tmpfs "$full_disk"
  [ -z "$QUORVANE_WINE_USER" ] || chown "$QUORVANE_WINE_USER" "$full_disk"
  chmod 700 "$full_disk"
else
  # The test itself says loudly that it needs root, and fails.
  echo "test: not root: no small file system for the full-disk test" >&2
fi
ctest --test-dir "$win" --output-on-failure -R "$full_disk_test" || status=1
unmount_full_disk
quorvane_wine_stop
trap - EXIT

exit "$status"
