#!/usr/bin/env bash
# The run command: installs what is missing, builds Quorvane.exe and starts
# it under Wine on the user's display. Without a display it starts a virtual
# one, says so, saves a screenshot of the window and ends the program again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

build="${QUORVANE_BUILD_DIR:-$root/build}"
quorvane_configure_windows "$build/win64"
cmake --build "$build/win64" -j "${QUORVANE_JOBS:-$(nproc)}" --target Quorvane
exe="$build/win64/app/Quorvane.exe"

export WINEPREFIX="${WINEPREFIX:-$build/wine/run-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=d}"
mkdir -p "$WINEPREFIX"
source "$root/scripts/wine-env.sh"

fail() {
  echo "run: $*" >&2
  exit 1
}

virtual=""
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  trap quorvane_wine_stop EXIT
  quorvane_start_display
  virtual=yes
  echo "run: no display found; started a virtual display $DISPLAY (Xvfb)"
fi

# Wine's own processes must start on the display the program will use.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run: preparing the Wine prefix $WINEPREFIX (once, about 10 s)"
  quorvane_quiet "making the Wine prefix $WINEPREFIX" wineboot -i
  quorvane_quiet "waiting for the Wine server to end" wineserver -w
fi
quorvane_show_dot_files
quorvane_prefix_fonts

if [ -z "$virtual" ]; then
  echo "run: starting Quorvane.exe on display $DISPLAY"
  exec wine "$exe"
fi

# No window manager on the virtual display: Wine places and sizes the
# windows itself.
quorvane_reg "letting Wine manage its windows" add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds;
# fails when SECONDS pass first.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Only the program this script starts is ended, never other programs of
# the prefix (it may be the user's own): asked to close as a user would
# (Alt+F4), ended if it does not, killed if that does not end it either.
pid=""
gone() { ! kill -0 "$pid" 2>/dev/null; }
end_program() {
  [ -n "$pid" ] || return 0
  gone || [ -z "${window:-}" ] || xdotool key --window "$window" alt+F4 >/dev/null 2>&1 || true
  if ! wait_for 10 gone; then
    echo "run: Quorvane.exe did not close within 10 s; ending it" >&2
    kill "$pid" 2>/dev/null || true
    wait_for 5 gone || kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  pid=""
}
stop() {
  end_program
  # In the script's own prefix nothing else runs: its Wine server and
  # helpers end before the display they are on.
  [ "$WINEPREFIX" != "$build/wine/run-prefix" ] || timeout 30 wineserver -w 2>/dev/null || true
  quorvane_wine_stop
}
trap stop EXIT

wine "$exe" &
pid=$!
window=""
appeared() { xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1; }
# Keys reach the window that has the keyboard focus: the main window (not
# the application's own 1x1 window of the same name), once Wine has
# activated it.
focused() {
  local id
  id="$(xdotool getwindowfocus 2>/dev/null)" && [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Quorvane ] &&
    window=$id
}
wait_for 60 appeared || fail "no window of Quorvane.exe appeared within 60 s"
wait_for 20 focused || fail "the window of Quorvane.exe did not take the keyboard focus within 20 s"

# A run over a small demo folder, typed as a user would, so that the
# screenshot shows the window after a run: the log, the counts and the full
# progress bar in its segments.
demo="$build/run-demo"
rm -rf "$demo"
for name in 2023 2024 Beta; do
  mkdir -p "$demo/$name"
  printf 'acta %s\n' "$name" >"$demo/$name/acta.pdf"
done
mkdir -p "$demo/alfa"
xdotool type --delay 20 "Z:$(printf '%s' "$demo" | tr / '\\')"
xdotool key Tab
xdotool type --delay 20 acta.pdf
xdotool key alt+i
# The run has ended when every copy is in place and the run's folder of
# temporaries is gone again.
run_ended() {
  local name
  for name in 2023 2024 Beta; do
    cmp -s "$demo/$name/acta.pdf" "$demo/$name.pdf" || return 1
  done
  ! compgen -G "$demo/Quorvane copias sin terminar*" >/dev/null
}
wait_for 60 run_ended || fail "the run over $demo did not end within 60 s (the typed keys may not have reached" \
  "the window)"
# The window has drawn the run's end when two looks at it, 0.3 s apart,
# agree.
look() { import -window "$window" rgb:- 2>/dev/null | md5sum; }
settled() {
  local first
  first="$(look)"
  sleep 0.3
  [ "$first" = "$(look)" ]
}
wait_for 20 settled || fail "the window did not stop changing within 20 s of the run's end"
shot="$build/quorvane-screenshot.png"
import -window root "$shot"
echo "run: Quorvane is running on the virtual display; it copied acta.pdf out of the subfolders of $demo;"
echo "run: screenshot saved to $shot"
