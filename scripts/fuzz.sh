#!/usr/bin/env bash
# Fuzzes the listing, the copy run and the path rules against the in-memory
# file system with libFuzzer (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer). Exits non-zero when an input breaks an invariant, crashes or
# hangs. See --help.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'EOF'
usage: scripts/fuzz.sh [--time SECONDS] [--jobs N]
       scripts/fuzz.sh --runs N [--seed S]
       scripts/fuzz.sh --replay

First it replays every input kept in fuzz/corpus/ (each one broke the
target once), one at a time, and names each that breaks the target again
with the invariant it breaks. Then:

  (default)         random inputs for 600 s, starting from the kept inputs
                    and from those of earlier random runs; not run when a
                    kept input breaks the target (it would find that first)
  --time SECONDS    random inputs for that long instead (above 0)
  --jobs N          in N processes at once
  --runs N          exactly N inputs drawn from the seed, starting from the
                    kept inputs that pass (run also when one breaks): the
                    same tree always runs the same inputs (the test
                    command's part fuzz runs this)
  --seed S          the seed of --runs (default 1, above 0)
  --replay          the kept inputs only

A new input that breaks the target is kept in the build folder as crash-*
or timeout-*; `build-fuzz/fuzz/listing_fuzz FILE` runs it again.

Environment: QUORVANE_FUZZ_DIR (default build-fuzz/) holds the build and
the corpus of the random runs, which grows from one run to the next.
EOF
}

seconds=600
jobs=1
runs=""
seed=1
timed=""
seeded=""
replay_only=""
whole_number() { [[ "$2" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: $1 takes a whole number above 0" >&2; exit 2; }; }
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --time | --jobs | --runs | --seed)
      [ $# -ge 2 ] || { echo "fuzz: $1 needs a number" >&2; exit 2; }
      # libFuzzer reads a total time, a number of runs or a seed of 0 as
      # none at all.
      whole_number "$1" "$2"
      case "$1" in
        --time) seconds=$2 timed=yes ;;
        --jobs) jobs=$2 ;;
        --runs) runs=$2 ;;
        --seed) seed=$2 seeded=yes ;;
      esac
      shift 2
      ;;
    --replay) replay_only=yes; shift ;;
    *) echo "fuzz: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
# A number of runs is one process from one seed; a time, a number of jobs
# and a seed each go with one of the two runs only.
if [ -n "$runs" ] && { [ -n "$timed" ] || [ "$jobs" != 1 ]; }; then
  echo "fuzz: --runs goes without --time and --jobs" >&2
  exit 2
fi
if [ -z "$runs" ] && [ -n "$seeded" ]; then
  echo "fuzz: --seed goes with --runs" >&2
  exit 2
fi

source "$root/scripts/setup.sh"
quorvane_setup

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
passing=()
broken=()
for input in "${inputs[@]}"; do
  log="$build/replay-$(basename "$input").log"
  if "$target" "${options[@]}" "$input" >"$log" 2>&1; then
    passing+=("$input")
  else
    grep -m1 -E 'invariant broken|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error' "$log" >&2 ||
      tail -n 20 "$log" >&2
    echo "fuzz: FAILED: the kept input ${input#"$root"/} breaks the target again (its output: $log)" >&2
    broken+=("$input")
  fi
done
if [ ${#broken[@]} -eq 0 ]; then
  echo "fuzz: every kept input passes"
else
  echo "fuzz: ${#broken[@]} of the ${#inputs[@]} kept inputs break the target" >&2
fi
[ -z "$replay_only" ] || exit $((${#broken[@]} > 0))

if [ -n "$runs" ]; then
  # The same inputs every time: libFuzzer follows coverage, and the coverage
  # of library code inlined in the target can follow where objects lie (one
  # string's address against another's). So the run sees the same addresses
  # wherever the tree is: no address randomisation, an environment of its
  # own, paths relative to the build folder, the kept inputs in a fixed
  # order, and no corpus folder.
  echo "== fuzzing the listing and the copy run: $runs inputs from seed $seed"
  rm -rf "$build/fixed-run-seeds"
  mkdir -p "$build/fixed-run-seeds"
  seeds=()
  for input in "${passing[@]}"; do
    cp "$input" "$build/fixed-run-seeds/"
    seeds+=("fixed-run-seeds/$(basename "$input")")
  done
  [[ "${seeds[*]}" != *,* ]] || { echo "fuzz: a kept input's name holds a comma, which -seed_inputs cannot take" >&2; exit 1; }
  fixed=(./fuzz/listing_fuzz "${options[@]}" -print_final_stats=1 -artifact_prefix=./ -seed="$seed" -runs="$runs")
  [ ${#seeds[@]} -eq 0 ] || fixed+=("-seed_inputs=$(IFS=,; echo "${seeds[*]}")")
  if (cd "$build" && env -i PATH=/usr/bin:/bin UBSAN_OPTIONS="$UBSAN_OPTIONS" setarch "$(uname -m)" -R "${fixed[@]}"); then
    echo "fuzz: the $runs inputs from seed $seed pass"
  else
    echo "fuzz: FAILED: an input of the $runs from seed $seed breaks the target (kept in $build/ as crash-* or timeout-*)" >&2
    exit 1
  fi
  exit $((${#broken[@]} > 0))
fi

[ ${#broken[@]} -eq 0 ] || { echo "fuzz: no random run while a kept input breaks the target" >&2; exit 1; }
corpus="$build/corpus"
mkdir -p "$corpus"
echo "== fuzzing the listing and the copy run for $seconds s"
fuzzer=("$target" "${options[@]}" -print_final_stats=1 -artifact_prefix="$build/" -max_total_time="$seconds")
if [ "$jobs" -gt 1 ]; then
  fuzzer+=(-fork="$jobs" -ignore_crashes=0)
fi
# New inputs go to the first folder; the kept ones seed the run.
"${fuzzer[@]}" "$corpus" "$kept"
