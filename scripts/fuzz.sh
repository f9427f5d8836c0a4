#!/usr/bin/env bash
# Fuzzes the listing, the copy run and the path rules against the in-memory
# file system with libFuzzer (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer). Exits non-zero when an input breaks an invariant, crashes or
# hangs; the input is kept in the build folder as crash-* or timeout-*.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N]     (default 600 s, 1 job)
#
# QUORVANE_FUZZ_DIR (default build-fuzz/) holds the build and the corpus,
# which grows from one run to the next.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

seconds=600
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "fuzz: unknown option $1" >&2; exit 2 ;;
  esac
done

build="${QUORVANE_FUZZ_DIR:-$root/build-fuzz}"
sanitize="address,undefined"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON -DQUORVANE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitize" >/dev/null
cmake --build "$build" -j "$(nproc)" --target listing_fuzz

corpus="$build/corpus"
mkdir -p "$corpus"
echo "== fuzzing the listing and the copy run for $seconds s"
fuzzer=("$build/fuzz/listing_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=2048
  -print_final_stats=1 -artifact_prefix="$build/")
if [ "$jobs" -gt 1 ]; then
  fuzzer+=(-fork="$jobs" -ignore_crashes=0)
fi
UBSAN_OPTIONS=print_stacktrace=1 "${fuzzer[@]}" "$corpus"
