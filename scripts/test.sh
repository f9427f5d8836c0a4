#!/usr/bin/env bash
# The one test command: installs what is missing, builds natively and for
# Windows, and runs every test, or only the parts named with --only (see
# --help). Exits non-zero when any test fails or could not be run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The fuzz part's inputs past the kept ones: the same every time, so that
# the same tree always runs the same inputs (about 20 s here).
fuzz_runs=30000
fuzz_seed=1

usage() {
  cat <<EOF
usage: scripts/test.sh [--only PART[,PART...]]... [--help]

Without --only it runs every part below, in this order; with --only, the
parts named (--only may be repeated).

  format    every C++ file is formatted as .clang-format says
            (clang-format --dry-run --Werror); names each one that is not
  native    the native build of the copy logic and its unit tests
  fuzz      the fuzz target: every input kept in fuzz/corpus/, one at a
            time (each one that breaks it named), then the same $fuzz_runs
            inputs drawn from seed $fuzz_seed every time (scripts/fuzz.sh
            --runs $fuzz_runs --seed $fuzz_seed; scripts/fuzz.sh alone runs
            random inputs)
  release   two release builds in different folders give the same
            Quorvane.exe and the same zip; a version without its own
            changelog section is refused; a signed release verifies
  windows   the Windows build and every Windows test program under Wine
  NAME      one Windows test program, by its name in the Windows build
            (files_tests, files_full_disk_tests, ui_window_tests,
            e2e_tests, listing_tests, ...)

The full-disk test (files_full_disk_tests) needs a small file system
mounted for it, which takes root: without root it is not run, the summary
says so, and the command exits non-zero.

Environment: QUORVANE_BUILD_DIR (default build/) holds every build;
QUORVANE_JOBS (default: all CPUs) is the number of parallel build jobs.

Examples:
  scripts/test.sh                          everything
  scripts/test.sh --only native,fuzz
  scripts/test.sh --only windows
  scripts/test.sh --only files_tests --only e2e_tests
EOF
}

parts=(format native fuzz release windows)
selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --only)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "test: --only needs a part" >&2; usage >&2; exit 2; }
      IFS=, read -r -a names <<<"$2"
      selected+=("${names[@]}")
      shift 2
      ;;
    *) echo "test: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
[ ${#selected[@]} -gt 0 ] || selected=("${parts[@]}")

# What runs: the parts named, and the Windows test programs named.
declare -A want=()
windows_tests=()
for name in "${selected[@]}"; do
  case " ${parts[*]} " in
    *" $name "*) want[$name]=1 ;;
    *)
      [[ "$name" =~ ^[A-Za-z0-9_]+$ ]] || { echo "test: no part or test program named '$name'" >&2; exit 2; }
      windows_tests+=("$name")
      ;;
  esac
done

source "$root/scripts/setup.sh"
quorvane_setup

build="${QUORVANE_BUILD_DIR:-$root/build}"
jobs="${QUORVANE_JOBS:-$(nproc)}"

# The outcome of each part and test program that was asked for, in order.
results=()
passed() { results+=("passed    $1"); }
failed() { results+=("FAILED    $1"); }
not_run() {
  results+=("NOT RUN   $1: ${*:2}")
  echo "test: NOT RUN: $1: ${*:2}" >&2
}
# check NAME COMMAND...: runs COMMAND and records its outcome under NAME.
check() {
  local name=$1
  shift
  if "$@"; then passed "$name"; else failed "$name"; fi
}

# The folders inside the tree that hold no sources of it.
not_sources=(./.git ./build './build-*' ./dist)
case "$build/" in "$root"/*) not_sources+=("./${build#"$root"/}") ;; esac

format_check() {
  local prune=() f files=() unformatted=()
  for f in "${not_sources[@]}"; do prune+=(-path "$f" -o); done
  mapfile -t files < <(cd "$root" && find . \( "${prune[@]}" -false \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)
  [ ${#files[@]} -gt 0 ] || { echo "test: no C++ file found under $root" >&2; return 1; }
  for f in "${files[@]}"; do
    (cd "$root" && clang-format --dry-run --Werror "$f" >/dev/null 2>&1) || unformatted+=("${f#./}")
  done
  if [ ${#unformatted[@]} -gt 0 ]; then
    echo "test: ${#unformatted[@]} of ${#files[@]} C++ files are not formatted as .clang-format says:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "test: clang-format -i FILE formats one (clang-format --dry-run FILE shows what it changes)" >&2
    return 1
  fi
  echo "test: all ${#files[@]} C++ files are formatted"
}

native_tests() {
  quorvane_configure "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON || return 1
  cmake --build "$build/native" -j "$jobs" || return 1
  ctest --test-dir "$build/native" --output-on-failure -j "$jobs"
}

# The listing and copy-run fuzz target: the kept inputs, then a fixed
# number of inputs from a fixed seed.
fuzz_run() {
  local log="$build/fuzz.log" ok=0
  mkdir -p "$build"
  QUORVANE_FUZZ_DIR="$build/fuzz" "$root/scripts/fuzz.sh" --runs "$fuzz_runs" --seed "$fuzz_seed" >"$log" 2>&1 || ok=1
  # What each step said, and each invariant broken; the end of the output
  # when it got no further than the build.
  grep -a -E '^fuzz: |invariant broken|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)' "$log" ||
    tail -n 40 "$log"
  [ "$ok" = 0 ] || echo "test: the fuzz target failed; its whole output is in $log" >&2
  return "$ok"
}

# zip_check ZIP EXE: the release zip holds EXE's very bytes, LICENSE and
# LEEME.txt, in that order, and its .sha256 beside it matches.
zip_check() {
  local zip=$1 exe=$2
  (cd "$(dirname "$zip")" && sha256sum -c --quiet "$(basename "$zip").sha256") || return 1
  /usr/bin/python3 - "$zip" "$exe" <<'PYTHON'
import re
import sys
import zipfile

zip_path, exe_path = sys.argv[1:]
with zipfile.ZipFile(zip_path) as archive, open(exe_path, "rb") as exe:
    names = archive.namelist()
    if names != ["Quorvane.exe", "LICENSE", "LEEME.txt"]:
        sys.exit(f"test: {zip_path} holds {names}, not Quorvane.exe, LICENSE and LEEME.txt")
    if archive.read("Quorvane.exe") != exe.read():
        sys.exit(f"test: the Quorvane.exe in {zip_path} is not {exe_path}")
    leeme = archive.read("LEEME.txt")
    if not leeme.startswith(b"\xef\xbb\xbf") or b"\n" in leeme.replace(b"\r\n", b""):
        sys.exit(f"test: LEEME.txt in {zip_path} is not UTF-8 with its mark and CRLF line ends")
    if re.search(rb"@[A-Z_]+@", leeme):
        sys.exit(f"test: LEEME.txt in {zip_path} holds a name the configure did not replace")
PYTHON
}

# The release: two builds of this tree, the second from a copy of it in
# another folder and built in another folder, must give the same bytes.
repro="$build/reproducible"
copy_tree() {
  local excludes=() f
  for f in "${not_sources[@]}"; do excludes+=("--exclude=$f"); done
  rm -rf "$1" && mkdir -p "$1" || return 1
  # tar keeps the files' times, so that a second build stays incremental.
  tar -C "$root" "${excludes[@]}" -cf - . | tar -C "$1" -xf -
}
release_twice() {
  local version zip first second
  version="$(quorvane_version)"
  zip="Quorvane-$version-win64.zip"
  first="$repro/first/dist"
  second="$repro/second-build/dist"
  copy_tree "$repro/source" || return 1
  "$root/scripts/release.sh" --build "$repro/first" --dist "$first" >/dev/null || return 1
  "$repro/source/scripts/release.sh" --build "$repro/second-build" --dist "$second" >/dev/null || return 1
  zip_check "$first/$zip" "$first/Quorvane.exe" || return 1
  if ! cmp "$first/Quorvane.exe" "$second/Quorvane.exe" || ! cmp "$first/$zip" "$second/$zip"; then
    echo "test: the two release builds differ ($first, $second)" >&2
    return 1
  fi
  echo "test: both builds give the same Quorvane.exe, SHA-256 $(cut -d' ' -f1 "$first/Quorvane.exe.sha256")," \
    "and the same $zip, SHA-256 $(cut -d' ' -f1 "$first/$zip.sha256")"
}

# A version whose changelog has no section of its own is not released.
release_refusal() {
  local tree="$repro/no-section" version log
  version="$(quorvane_version)"
  copy_tree "$tree" || return 1
  sed -i "/^## \[${version//./\\.}\]/d" "$tree/CHANGELOG.md"
  log="$repro/no-section.log"
  if "$tree/scripts/release.sh" --build "$tree/build" --dist "$tree/dist" >"$log" 2>&1; then
    echo "test: release.sh released $version without a changelog section for it" >&2
    return 1
  fi
  grep -q "CHANGELOG.md has no section of its own for version $version" "$log" || {
    cat "$log" >&2
    echo "test: release.sh failed without a changelog section for $version, but did not say so" >&2
    return 1
  }
  [ ! -e "$tree/build" ] || { echo "test: release.sh began a build it was going to refuse" >&2; return 1; }
  echo "test: a version without its own changelog section is refused"
}

# Signing: a release signed with a certificate made for this test only,
# checked by osslsigncode against that certificate (it chains to no root);
# the zip holds the signed exe.
release_signed() {
  local sign="$build/signing" version zip
  version="$(quorvane_version)"
  zip="Quorvane-$version-win64.zip"
  rm -rf "$sign" && mkdir -p "$sign/unzipped" || return 1
  if openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quorvane test signing" \
    -addext extendedKeyUsage=codeSigning -keyout "$sign/key.pem" -out "$sign/cert.pem" >/dev/null 2>&1 &&
    openssl pkcs12 -export -inkey "$sign/key.pem" -in "$sign/cert.pem" -out "$sign/test.pfx" \
      -passout pass:quorvane-test >/dev/null 2>&1 &&
    QUORVANE_SIGN_PFX="$sign/test.pfx" QUORVANE_SIGN_PASSWORD=quorvane-test \
      "$root/scripts/release.sh" --build "$repro/first" --dist "$sign/dist" >/dev/null &&
    osslsigncode verify -CAfile "$sign/cert.pem" -in "$sign/dist/Quorvane.exe" >"$sign/verify.log" 2>&1 &&
    (cd "$sign/dist" && sha256sum -c --quiet Quorvane.exe.sha256) &&
    ! cmp -s "$sign/dist/Quorvane.exe" "$repro/first/dist/Quorvane.exe" &&
    zip_check "$sign/dist/$zip" "$sign/dist/Quorvane.exe"; then
    echo "test: the signed Quorvane.exe verifies against its certificate, and the zip holds it"
  else
    cat "$sign/verify.log" 2>/dev/null >&2 || true
    echo "test: signing the release failed, its signature does not verify, or the zip does not hold it" >&2
    return 1
  fi
}

[ -z "${want[format]:-}" ] || { echo "== C++ formatting"; check format format_check; }
[ -z "${want[native]:-}" ] || { echo "== native build and tests"; check native native_tests; }
[ -z "${want[fuzz]:-}" ] || {
  echo "== fuzz target (kept inputs, then $fuzz_runs inputs from seed $fuzz_seed)"
  check fuzz fuzz_run
}
if [ -n "${want[release]:-}" ]; then
  echo "== release build twice, in different folders"
  check "release (the same bytes twice)" release_twice
  check "release (refused without a changelog section)" release_refusal
  echo "== signed release"
  check "release (signed)" release_signed
fi

# The Windows build: configured, the test programs named checked against
# those it has, then built (every program, or only those named).
windows_build() {
  quorvane_configure_windows "$win" -DQUORVANE_WERROR=ON || return 1
  local programs=()
  mapfile -t programs < <(ctest --test-dir "$win" -N | sed -n 's/^ *Test *#[0-9]*: *\([^ ]*\).*/\1/p')
  local name
  for name in "${windows_tests[@]}"; do
    case " ${programs[*]} " in
      *" $name "*) ;;
      *)
        echo "test: no part or Windows test program named '$name'; the parts: ${parts[*]};" \
          "the Windows test programs: ${programs[*]}" >&2
        exit 2
        ;;
    esac
  done
  if [ -n "${want[windows]:-}" ]; then
    # The full-disk test last, after every test that needs no mount.
    windows_tests=()
    for name in "${programs[@]}"; do
      [ "$name" = files_full_disk_tests ] || windows_tests+=("$name")
    done
    case " ${programs[*]} " in *" files_full_disk_tests "*) windows_tests+=(files_full_disk_tests) ;; esac
    cmake --build "$win" -j "$jobs"
  else
    cmake --build "$win" -j "$jobs" --target "${windows_tests[@]}"
  fi
}

# The full-disk test's small file system, mounted (as root) for that one
# program and unmounted after it, also when the test command stops early.
unmount_full_disk() {
  if mountpoint -q "$full_disk"; then umount "$full_disk"; fi
}
full_disk_test() {
  mkdir -p "$full_disk"
  unmount_full_disk
  mount -t tmpfs -o size=1m tmpfs "$full_disk" || return 1
  [ -z "$QUORVANE_WINE_USER" ] || chown "$QUORVANE_WINE_USER" "$full_disk"
  chmod 700 "$full_disk"
  local ok=0 log="$win/full-disk.log"
  ctest --test-dir "$win" --output-on-failure -R '^files_full_disk_tests$' >"$log" 2>&1 || ok=1
  cat "$log"
  if [ "$ok" = 1 ] && ! grep -q 'Running main()' "$log"; then
    # The program printed nothing at all: it never started (seen once
    # under load, in 0.03 s). Started once more; a test that ran and
    # failed is never run again.
    echo "test: files_full_disk_tests did not start; starting it once more"
    ok=0
    ctest --test-dir "$win" --output-on-failure -R '^files_full_disk_tests$' || ok=1
  fi
  unmount_full_disk
  return "$ok"
}

# The run's folders where the file system is not the ordinary one: a
# ramfs, which keeps no hidden bit, and a folder that takes new entries but
# no removal (the append-only bit), prepared (as root) for that one program
# and cleared after it, also when the test command stops early.
clear_run_folders() {
  [ -d "$run_folders" ] || return 0
  [ ! -d "$run_folders/append-only" ] || chattr -a "$run_folders/append-only"
  if mountpoint -q "$run_folders/ramfs"; then umount "$run_folders/ramfs"; fi
  rm -rf "$run_folders"
}
run_folders_test() {
  clear_run_folders
  mkdir -p "$run_folders/ramfs" "$run_folders/append-only"
  mount -t ramfs ramfs "$run_folders/ramfs" || return 1
  [ -z "$QUORVANE_WINE_USER" ] || chown "$QUORVANE_WINE_USER" "$run_folders/ramfs" "$run_folders/append-only"
  chattr +a "$run_folders/append-only" || { clear_run_folders; return 1; }
  local ok=0
  ctest --test-dir "$win" --output-on-failure -R '^files_run_folders_tests$' || ok=1
  clear_run_folders
  return "$ok"
}

# The virtual display and the Wine prefix of the Windows tests.
wine_setup() {
  quorvane_start_display && quorvane_prepare_prefix "$wine_dir/prefix"
}

# What the Windows part leaves: no mount, no process, and no build outside
# the checkout (a new one is made for each run).
windows_cleanup() {
  unmount_full_disk
  clear_run_folders
  quorvane_wine_stop
  if [ -n "$outside" ] && ! mountpoint -q "$full_disk" && ! mountpoint -q "$run_folders/ramfs"; then
    rm -rf "$outside"
  fi
}

if [ -n "${want[windows]:-}" ] || [ ${#windows_tests[@]} -gt 0 ]; then
  source "$root/scripts/wine-env.sh"
  QUORVANE_WINE_USER="$(quorvane_wine_user)"
  export QUORVANE_WINE_USER
  mkdir -p "$build"
  win="$build/win64"
  wine_dir="$build/wine"
  outside=""
  full_disk="$win/full-disk"
  run_folders="$win/run-folders"
  trap windows_cleanup EXIT
  if [ -n "$QUORVANE_WINE_USER" ] && ! runuser -u "$QUORVANE_WINE_USER" -- test -x "$build"; then
    # The test user cannot reach this checkout (say, under /root): the
    # Windows programs are built where it can, for this run only.
    outside="$(mktemp -d /var/tmp/quorvane-XXXXXXXX)"
    chmod 755 "$outside"
    echo "test: $QUORVANE_WINE_USER cannot reach $build; the Windows build goes to $outside," \
      "which is removed at the end"
    win="$outside/win64"
    wine_dir="$outside/wine"
    full_disk="$win/full-disk"
    run_folders="$win/run-folders"
  fi

  echo "== Windows build"
  not_running=""
  check "Windows build" windows_build
  if [[ "${results[-1]}" != passed* ]]; then
    not_running="the Windows build failed"
  else
    echo "== Windows tests under Wine"
    check "Wine set-up (virtual display and prefix)" wine_setup
    [[ "${results[-1]}" == passed* ]] || not_running="the virtual display or the Wine prefix could not be set up"
  fi
  # Without a build, every part or program asked for is not run.
  [ -z "$not_running" ] || [ -z "${want[windows]:-}" ] || windows_tests=(windows)
  for name in "${windows_tests[@]}"; do
    if [ -n "$not_running" ]; then
      not_run "$name" "$not_running"
    elif [ "$name" = files_full_disk_tests ] && [ "$(id -u)" = 0 ]; then
      check "$name" full_disk_test
    elif [ "$name" = files_full_disk_tests ]; then
      not_run "$name" "it needs a 1 MiB tmpfs mounted at $full_disk, and mounting one takes root" \
        "(run scripts/test.sh as root, as CI does)"
    elif [ "$name" = files_run_folders_tests ] && [ "$(id -u)" = 0 ]; then
      check "$name" run_folders_test
    elif [ "$name" = files_run_folders_tests ]; then
      not_run "$name" "it needs a ramfs and an append-only folder at $run_folders, and making them takes root" \
        "(run scripts/test.sh as root, as CI does)"
    else
      check "$name" ctest --test-dir "$win" --output-on-failure -R "^$name\$"
    fi
  done
  windows_cleanup
  trap - EXIT
fi

echo "== summary"
printf '  %s\n' "${results[@]}"
status=0
for r in "${results[@]}"; do
  [[ "$r" == passed* ]] || status=1
done
exit "$status"
