#!/usr/bin/env bash
# The benchmark: builds Quorvane.exe and quorvane_bench.exe in a build folder
# of its own, generates the folder trees once (kept for later runs), times the
# Linux cp loops for reference, then runs the Windows measurements under Wine
# on a virtual display of its own and prints one table.
#
#   scripts/bench.sh [--reps N] [--cases present,list,absent,long,big,probe]
#
# QUORVANE_BENCH_DIR (default build-bench/) holds the build and the Wine
# prefix; QUORVANE_BENCH_TREES (default /tmp/quorvane-bench) the trees.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

reps=5
cases=present,list,absent,long,big,probe
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
done
has() { [[ ",$cases," == *",$1,"* ]]; }

build="${QUORVANE_BENCH_DIR:-$root/build-bench}"
trees="${QUORVANE_BENCH_TREES:-/tmp/quorvane-bench}"

echo "== Windows build in $build/win64"
quorvane_configure_windows "$build/win64" -DQUORVANE_TESTS=OFF
cmake --build "$build/win64" -j "$(nproc)" --target Quorvane quorvane_bench

# make_tree NAME COUNT TARGETS [SIZE]: COUNT subfolders with acta.pdf in each
# and, when TARGETS is 1, the target beside each, so that every copy replaces.
make_tree() {
  local name=$1 count=$2 targets=$3 size=${4:-}
  [ -e "$trees/.done-$name" ] && return 0
  echo "== generating $trees/$name ($count subfolders)"
  rm -rf "${trees:?}/$name"
  mkdir -p "$trees/$name"
  (
    cd "$trees/$name"
    seq -f 'd%06.0f' 1 "$count" | xargs mkdir
    if [ -n "$size" ]; then
      for d in d*; do
        head -c "$size" /dev/urandom >"$d/acta.pdf"
        if [ "$targets" = 1 ]; then cp "$d/acta.pdf" "$d.pdf"; fi
      done
    else
      local content
      content="$(head -c 3072 /dev/urandom | base64 -w 76)"
      for d in d*; do
        printf '%s\n' "$content" >"$d/acta.pdf"
        if [ "$targets" = 1 ]; then printf '%s\n' "$content" >"$d.pdf"; fi
      done
    fi
  )
  touch "$trees/.done-$name"
}

mkdir -p "$trees"
{ has present || has probe; } && make_tree p1000 1000 1 && make_tree p10000 10000 1
has list && make_tree p1000 1000 1 && make_tree p10000 10000 1 && make_tree p100000 100000 1
has long && make_tree p100000 100000 1
has absent && make_tree a1000 1000 0 && make_tree a3000 3000 0
has big && make_tree big 4 1 $((100 * 1024 * 1024))

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }'; }
cp_loop() {
  local d
  for d in "$1"/*/; do cp -f "${d}acta.pdf" "${d%/}.pdf"; done
}
remove_targets() { find "$1" -maxdepth 1 -type f -name '*.pdf' -delete; }

linux="$trees/linux.txt"
: >"$linux"
echo "== Linux cp loops"
for ((r = 0; r < reps; r++)); do
  if has present; then
    for n in 1000 10000; do
      t=$(now); cp_loop "$trees/p$n"; echo "cp/present/$n $(elapsed "$t")" >>"$linux"
    done
  fi
  if has absent && [ "$r" -lt 3 ]; then
    for n in 1000 3000; do
      remove_targets "$trees/a$n"
      t=$(now); cp_loop "$trees/a$n"; echo "cp/absent/$n $(elapsed "$t")" >>"$linux"
      remove_targets "$trees/a$n"
    done
  fi
  if has big && [ "$r" -lt 3 ]; then
    t=$(now); cp_loop "$trees/big"; echo "cp/big $(elapsed "$t")" >>"$linux"
  fi
done

winpath() { echo "Z:${1//\//\\}"; }

echo "== Windows measurements under Wine"
source "$root/scripts/wine-env.sh"
# The trees belong to whoever runs the benchmark: Wine runs as that user.
QUORVANE_WINE_USER=""
export QUORVANE_WINE_USER
trap quorvane_wine_stop EXIT
quorvane_start_display
quorvane_prepare_prefix "$build/wine/prefix"
"$root/scripts/wine-run.sh" "$build/win64/bench/quorvane_bench.exe" \
  --exe "$(winpath "$build/win64/app/Quorvane.exe")" --root "$(winpath "$trees")" \
  --linux "$(winpath "$linux")" --reps "$reps" --cases "$cases"
echo
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(wine --version 2>/dev/null)"
quorvane_wine_stop
trap - EXIT
