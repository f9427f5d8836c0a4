#!/usr/bin/env bash
# Fuzzes the listing, the copy run and the path rules against the in-memory
# file system with libFuzzer (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer). First it replays every input kept in fuzz/corpus/ (each one
# broke the target once), then it runs the fuzzer on random inputs. Exits
# non-zero when an input breaks an invariant, crashes or hangs; a new such
# input is kept in the build folder as crash-* or timeout-*.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N]     (default 600 s, 1 job)
#   scripts/fuzz.sh --replay                        (the kept inputs only)
#
# QUORVANE_FUZZ_DIR (default build-fuzz/) holds the build and the corpus of
# the random runs, which grows from one run to the next.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

seconds=600
jobs=1
replay_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --replay) replay_only=yes; shift ;;
    *) echo "fuzz: unknown option $1" >&2; exit 2 ;;
  esac
done
# libFuzzer reads a total time of 0 as no limit at all.
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: --time takes a number of seconds above 0" >&2; exit 2; }

build="${QUORVANE_FUZZ_DIR:-$root/build-fuzz}"
sanitize="address,undefined"
quorvane_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON -DQUORVANE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitize"
cmake --build "$build" -j "$(nproc)" --target listing_fuzz

target="$build/fuzz/listing_fuzz"
options=(-timeout=10 -rss_limit_mb=2048 -max_len=2048)
export UBSAN_OPTIONS=print_stacktrace=1

# Every kept input once, each on its own so that each one that breaks is
# named; libFuzzer runs the files it is given and stops.
kept="$root/fuzz/corpus"
mapfile -t inputs < <(find "$kept" -type f | LC_ALL=C sort)
[ ${#inputs[@]} -gt 0 ] || { echo "fuzz: no input in $kept" >&2; exit 1; }
echo "== replaying the ${#inputs[@]} kept inputs of fuzz/corpus/"
broken=()
for input in "${inputs[@]}"; do
  log="$build/replay-$(basename "$input").log"
  if ! "$target" "${options[@]}" "$input" >"$log" 2>&1; then
    grep -m1 -E 'invariant broken|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error' "$log" >&2 ||
      tail -n 20 "$log" >&2
    echo "fuzz: FAILED: the kept input ${input#"$root"/} breaks the target again (its output: $log)" >&2
    broken+=("$input")
  fi
done
if [ ${#broken[@]} -gt 0 ]; then
  echo "fuzz: ${#broken[@]} of the ${#inputs[@]} kept inputs break the target; no random run" >&2
  exit 1
fi
echo "fuzz: every kept input passes"
[ -z "$replay_only" ] || exit 0

corpus="$build/corpus"
mkdir -p "$corpus"
echo "== fuzzing the listing and the copy run for $seconds s"
fuzzer=("$target" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/")
if [ "$jobs" -gt 1 ]; then
  fuzzer+=(-fork="$jobs" -ignore_crashes=0)
fi
# New inputs go to the first folder; the kept ones seed the run.
"${fuzzer[@]}" "$corpus" "$kept"
