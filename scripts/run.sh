#!/usr/bin/env bash
# The run command: installs what is missing, builds Quorvane.exe and starts
# it under Wine on the user's display. Without a display it starts a virtual
# one, says so, saves a screenshot of the window and ends the program again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
quorvane_setup

build="${QUORVANE_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/win64" -j "$(nproc)" --target Quorvane
exe="$build/win64/app/Quorvane.exe"

export WINEPREFIX="${WINEPREFIX:-$build/wine/run-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=d}"
mkdir -p "$WINEPREFIX"

virtual=""
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  source "$root/scripts/wine-env.sh"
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
shot="$build/quorvane-screenshot.png"
import -window root "$shot"
echo "run: Quorvane is running on the virtual display; screenshot saved to $shot"
wineserver -k >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null || true
