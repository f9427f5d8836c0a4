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
cmake --build "$build/win64" -j "$(nproc)" --target Quorvane
exe="$build/win64/app/Quorvane.exe"

export WINEPREFIX="${WINEPREFIX:-$build/wine/run-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=d}"
mkdir -p "$WINEPREFIX"
source "$root/scripts/wine-env.sh"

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
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
quorvane_show_dot_files
quorvane_prefix_fonts

if [ -z "$virtual" ]; then
  echo "run: starting Quorvane.exe on display $DISPLAY"
  exec wine "$exe"
fi

# No window manager on the virtual display: Wine places and sizes the
# windows itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine "$exe" &
pid=$!
for _ in $(seq 1 300); do
  xdotool search --name '^Quorvane$' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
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
for _ in $(seq 1 50); do
  [ -f "$demo/Beta.pdf" ] && break
  sleep 0.2
done
sleep 1
shot="$build/quorvane-screenshot.png"
import -window root "$shot"
echo "run: Quorvane is running on the virtual display; it copied acta.pdf out of the subfolders of $demo;"
echo "run: screenshot saved to $shot"
wineserver -k >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null || true
