#!/usr/bin/env bash
# The benchmark: builds Quorvane.exe and quorvane_bench.exe in a build folder
# of its own, starts Wine on a virtual display of its own, generates the
# folder trees that quorvane_bench.exe lists for the chosen cases (once, kept
# for later runs), times the Linux cp loops over them for reference, then
# runs the Windows measurements and prints one table. Beside Quorvane.exe it
# builds quorvane_peer.exe, the minimal window program that the run through
# the real window is timed against.
#
#   scripts/bench.sh [--reps N] [--cases present,list,absent,long,big,probe,parts,huge,growth,reads]
#   scripts/bench.sh [--reps N] --versus PATH
#
# With --versus, PATH is another build of Quorvane.exe (say, of an earlier
# commit), and the benchmark runs only the versus case: this tree's build
# and that one through the window, run by run in turn.
#
# QUORVANE_BENCH_DIR (default build-bench/) holds the build and the Wine
# prefix; QUORVANE_BENCH_TREES (default /tmp/quorvane-bench) the trees.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

reps=5
cases=()  # without --cases, quorvane_bench.exe runs all of them
versus=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --cases) cases=(--cases "$2"); shift 2 ;;
    --versus) versus=(--versus "$2"); shift 2 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ ${#versus[@]} -gt 0 ]; then
  [ -f "${versus[1]}" ] || { echo "bench: --versus ${versus[1]}: no such file" >&2; exit 2; }
  versus[1]="$(cd "$(dirname "${versus[1]}")" && pwd)/$(basename "${versus[1]}")"
  cases=(--cases versus)
fi

build="${QUORVANE_BENCH_DIR:-$root/build-bench}"
trees="${QUORVANE_BENCH_TREES:-/tmp/quorvane-bench}"

echo "== Windows build in $build/win64"
# With the tests' libraries: the benchmark runs the program's file operations
# through the tests' forwarding ones (tests/support); only the program,
# the benchmark and the peer are built.
quorvane_configure_windows "$build/win64" -DQUORVANE_TESTS=ON
cmake --build "$build/win64" -j "$(nproc)" --target Quorvane quorvane_bench quorvane_peer

bench_exe="$build/win64/bench/quorvane_bench.exe"
winpath() { echo "Z:${1//\//\\}"; }
[ ${#versus[@]} -eq 0 ] || versus[1]="$(winpath "${versus[1]}")"

source "$root/scripts/wine-env.sh"
# The trees belong to whoever runs the benchmark: Wine runs as that user.
QUORVANE_WINE_USER=""
export QUORVANE_WINE_USER
trap quorvane_wine_stop EXIT
quorvane_start_display
quorvane_prepare_prefix "$build/wine/prefix"

# The trees the chosen cases run on, one line each, as quorvane_bench.exe
# lists them: KEY FOLDER SUBFOLDERS TARGETS FILE_BYTES CP_REPS.
tree_list="$("$root/scripts/wine-run.sh" "$bench_exe" --trees --reps "$reps" "${cases[@]}" | tr -d '\r')"

# make_tree NAME COUNT TARGETS SIZE: COUNT subfolders with acta.pdf in each,
# of SIZE random bytes or (0) a 4 KiB text, and, when TARGETS is 1, the
# target beside each, so that every copy replaces.
make_tree() {
  local name=$1 count=$2 targets=$3 size=$4
  [ -e "$trees/.done-$name" ] && return 0
  echo "== generating $trees/$name ($count subfolders)"
  rm -rf "${trees:?}/$name"
  mkdir -p "$trees/$name"
  (
    cd "$trees/$name"
    seq -f 'd%06.0f' 1 "$count" | xargs mkdir
    if [ "$size" != 0 ]; then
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
while read -r _ tree count targets bytes _; do
  [ -n "$tree" ] || continue  # no case chosen
  make_tree "$tree" "$count" "$targets" "$bytes"
done <<<"$tree_list"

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
  while read -r key tree _ targets _ cp_reps; do
    [ -n "$key" ] && [ "$r" -lt "$cp_reps" ] || continue
    # A tree without targets is timed as a first run.
    [ "$targets" = 1 ] || remove_targets "$trees/$tree"
    t=$(now); cp_loop "$trees/$tree"; echo "cp/$key $(elapsed "$t")" >>"$linux"
    [ "$targets" = 1 ] || remove_targets "$trees/$tree"
  done <<<"$tree_list"
done

# The folder reads of one first run over 3,000 subfolders, with Wine's Linux
# form of paths and without it: strace counts the getdents64 calls of the
# program and of a wineserver started under it, all of them and those on
# the listed folder.
if [ ${#cases[@]} -eq 0 ] || [[ ",${cases[1]}," == *,reads,* ]]; then
  echo "== folder reads of a first run over 3,000 subfolders (strace)"
  for form in with without; do
    flag=()
    [ "$form" = with ] || flag=(--ordinary)
    out="$build/reads-$form.txt"
    "$root/scripts/wine-run.sh" wineserver -k >/dev/null 2>&1 || true
    remove_targets "$trees/a3000"
    strace -f -y -qq --seccomp-bpf -e trace=getdents64 -o "$out" \
      "$root/scripts/wine-run.sh" "$bench_exe" --root "$(winpath "$trees")" --first-run a3000 "${flag[@]}" | tr -d '\r'
    echo "reads $form the Linux form: $(grep -c 'getdents64(' "$out") getdents64 calls," \
      "$(grep -c "getdents64([0-9]*<$trees/a3000>" "$out") of them on the listed folder"
  done
fi

echo "== Windows measurements under Wine"
"$root/scripts/wine-run.sh" "$bench_exe" \
  --exe "$(winpath "$build/win64/app/Quorvane.exe")" --peer "$(winpath "$build/win64/bench/quorvane_peer.exe")" \
  --root "$(winpath "$trees")" \
  --linux "$(winpath "$linux")" --reps "$reps" "${cases[@]}" "${versus[@]}"
echo
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(wine --version 2>/dev/null)"
quorvane_wine_stop
trap - EXIT
