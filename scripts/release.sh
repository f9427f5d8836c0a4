#!/usr/bin/env bash
# The release: builds the Windows program Quorvane.exe (64-bit, Release, no
# tests) and writes to dist/ what a Windows user downloads:
#
#   dist/Quorvane.exe
#   dist/Quorvane.exe.sha256                 (as sha256sum writes it)
#   dist/Quorvane-VERSION-win64.zip          (Quorvane.exe, LICENSE, LEEME.txt)
#   dist/Quorvane-VERSION-win64.zip.sha256
#
#   scripts/release.sh [--build DIR] [--dist DIR]
#
# The build folder defaults to build/release/. The version is the one of
# project(Quorvane VERSION ...) in CMakeLists.txt, and CHANGELOG.md must have
# a section of its own for it ("## [VERSION] - YYYY-MM-DD"), or nothing is
# built. The same commit gives the same bytes, the exe's and the zip's,
# whatever folder it is checked out and built in; scripts/test.sh checks
# that.
#
# With QUORVANE_SIGN_PFX set to a code-signing certificate (a PKCS#12 file
# with its key) and QUORVANE_SIGN_PASSWORD to its password, the exe is signed
# with osslsigncode (SHA-256, and a time stamp from QUORVANE_SIGN_TIMESTAMP
# when that names a time-stamping server) before its checksum is written and
# before it goes into the zip.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

usage() {
  echo "usage: scripts/release.sh [--build DIR] [--dist DIR]" >&2
  exit 2
}
build="$root/build/release"
dist="$root/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --build | --dist)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "release: $1 needs a folder" >&2; usage; }
      if [ "$1" = --build ]; then build=$2; else dist=$2; fi
      shift 2
      ;;
    *) echo "release: unknown option $1" >&2; usage ;;
  esac
done

fail() {
  echo "release: $*" >&2
  exit 1
}

version="$(quorvane_version)"
[ -n "$version" ] || fail "no version in project(Quorvane VERSION ...) of CMakeLists.txt"

# The version's own section of the changelog: its heading with the release
# date, and at least one entry before the next heading of a version.
date="$(awk -v heading="## [$version] - " '
  index($0, heading) == 1 { date = substr($0, length(heading) + 1); inside = 1; next }
  inside && /^## / { inside = 0 }
  inside && /^- / { entries++ }
  END { if (entries && date ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) print date }
' "$root/CHANGELOG.md")"
[ -n "$date" ] || fail "CHANGELOG.md has no section of its own for version $version. Add one, a heading" \
  "\"## [$version] - YYYY-MM-DD\" with the release date and the changes below it (those of the Unreleased" \
  "section), before releasing $version."

# The file's properties name the licence's copyright holders.
copyright="$(grep -m1 '^Copyright ' "$root/LICENSE" || true)"
grep -qF "VALUE \"LegalCopyright\", \"$copyright\"" "$root/app/res/Quorvane.rc" ||
  fail "the LegalCopyright of app/res/Quorvane.rc is not LICENSE's \"$copyright\""

quorvane_configure_windows "$build" -DQUORVANE_TESTS=OFF
cmake --build "$build" -j "${QUORVANE_JOBS:-$(nproc)}" --target Quorvane >/dev/null
mkdir -p "$dist"
if [ -n "${QUORVANE_SIGN_PFX:-}" ]; then
  [ -f "$QUORVANE_SIGN_PFX" ] || fail "no certificate at QUORVANE_SIGN_PFX=$QUORVANE_SIGN_PFX"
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

# The zip: the exe as just written (signed if it was), the licence and a
# LEEME.txt in Spanish (the configure makes it from scripts/LEEME.txt.in). Both texts in UTF-8 with CRLF line ends, LEEME.txt
# with a byte-order mark, so that every Notepad (also those before Windows
# 10's of 2019, which take a text without the mark for the ANSI code page)
# shows its accents and its lines. Entries in a fixed order, dated at the
# version's release date in the changelog, without owners or Unix modes: the
# same inputs give the same bytes.
zip="Quorvane-$version-win64.zip"
package="$build/package"
rm -rf "$package" && mkdir -p "$package"
sed 's/$/\r/' "$root/LICENSE" >"$package/LICENSE"
{
  printf '\357\273\277'
  sed 's/$/\r/' "$build/LEEME.txt"
} >"$package/LEEME.txt"
rm -f "$dist/$zip"
/usr/bin/python3 - "$dist/$zip" "$date" "$dist/Quorvane.exe" "$package/LICENSE" "$package/LEEME.txt" <<'PYTHON'
import sys
import zipfile

out, date, *files = sys.argv[1:]
year, month, day = (int(part) for part in date.split("-"))
with zipfile.ZipFile(out, "x") as archive:
    for path in files:
        entry = zipfile.ZipInfo(path.rsplit("/", 1)[-1], date_time=(year, month, day, 0, 0, 0))
        entry.create_system = 0  # MS-DOS: no Unix owner or mode
        entry.external_attr = 0x20  # the archive attribute, as Windows' own zip folders write it
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as source:
            archive.writestr(entry, source.read(), compresslevel=9)
PYTHON
(cd "$dist" && sha256sum "$zip" >"$zip.sha256")
echo "release: Quorvane $version in $dist"
cat "$dist/Quorvane.exe.sha256" "$dist/$zip.sha256"
