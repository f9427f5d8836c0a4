#!/usr/bin/env bash
# Sourced: starts a virtual display and prepares a Wine prefix of our own in
# the build folder. quorvane_wine_stop undoes both; it runs on exit.
set -euo pipefail

quorvane_display_pid=""

quorvane_start_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -ac >/dev/null 2>&1 &
  quorvane_display_pid=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "wine-env: the virtual display did not start" >&2
  return 1
}

# The user the Windows tests run as when we are root.
quorvane_wine_user() {
  [ "$(id -u)" = 0 ] || return 0
  local user=quorvane-test
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  echo "$user"
}

# Windows never hides a name for its leading dot (.git, .venv): neither may
# Wine, which by default reports such names hidden.
quorvane_show_dot_files() {
  "$quorvane_scripts/wine-run.sh" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
}

# Every script a folder name may hold, drawn. Windows links Microsoft Sans
# Serif and the status bar's Tahoma to its CJK fonts; Wine rewrites the
# links of those faces whenever a program of another code page starts (the
# program runs in UTF-8), and a link of Liberation Sans, the face they
# resolve to, gives the log Korean but not Chinese or Japanese. So the faces
# themselves are drawn in one font that covers Latin, Greek, Cyrillic,
# Chinese, Japanese and Korean (fonts-wqy-microhei). Emoji stay boxes, as
# before: a linked emoji font (Symbola) does not reach them.
quorvane_prefix_fonts() {
  local face
  for face in 'MS Sans Serif' 'Microsoft Sans Serif' 'Tahoma'; do
    "$quorvane_scripts/wine-run.sh" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" \
      /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
}

# quorvane_prepare_prefix DIR [LOGPIXELS]
quorvane_prepare_prefix() {
  local prefix=$1 dpi=${2:-96}
  mkdir -p "$prefix"
  export WINEPREFIX="$prefix"
  if [ -n "${QUORVANE_WINE_USER:-}" ]; then
    chown -R "$QUORVANE_WINE_USER" "$(dirname "$prefix")/$(basename "$prefix")"
    chown "$QUORVANE_WINE_USER" "$(dirname "$prefix")"
  fi
  local run="$quorvane_scripts/wine-run.sh"
  if [ ! -f "$prefix/system.reg" ]; then
    "$run" wineboot -i >/dev/null 2>&1 || true
  fi
  # Wine manages the windows itself: no 2 s waits, real maximise/minimise.
  "$run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  quorvane_show_dot_files
  "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # Visual styles on, as in a fresh prefix and on Windows 10 and 11: the
  # tests see what a themed system draws.
  "$run" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /d 1 /f >/dev/null 2>&1
  quorvane_prefix_fonts
  # No browser may open from a test.
  "$run" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d 'quorvane-no-browser' /f >/dev/null 2>&1
  # No device name may reach a real port: Wine links com1-com4 (and so
  # aux) to the machine's serial ports and lpt1 to its printer port, and
  # makes the links anew at each start unless the ports are switched off
  # here. A port switched off moves to the next free number, so all nine
  # of each go.
  local ports="$prefix/no-ports.reg" n
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    for n in 1 2 3 4 5 6 7 8 9; do printf '"COM%s"=""\r\n"LPT%s"=""\r\n' "$n" "$n"; done
  } >"$ports"
  "$run" reg import "Z:${ports//\//\\}" >/dev/null 2>&1
  WINEPREFIX="$prefix" "$run" wineserver -w 2>/dev/null || true
  rm -f "$prefix"/dosdevices/com[1-9] "$prefix"/dosdevices/lpt[1-9]
  # A share for the tests, \\quorvane\pruebas: Wine serves
  # dosdevices/unc/SERVER/SHARE as \\SERVER\SHARE. Made once the prefix
  # exists (Wine makes its drives only in a new dosdevices folder); its
  # folder lives in the prefix, where the tests' user can write.
  mkdir -p "$prefix/share" "$prefix/dosdevices/unc/quorvane"
  ln -sfn ../../../share "$prefix/dosdevices/unc/quorvane/pruebas"
  [ -z "${QUORVANE_WINE_USER:-}" ] || chown -R "$QUORVANE_WINE_USER" "$prefix/share" "$prefix/dosdevices/unc"
}

quorvane_wine_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX}" ]; then
    "$quorvane_scripts/wine-run.sh" wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$quorvane_display_pid" ]; then
    kill "$quorvane_display_pid" 2>/dev/null || true
    wait "$quorvane_display_pid" 2>/dev/null || true
    quorvane_display_pid=""
  fi
}

quorvane_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
