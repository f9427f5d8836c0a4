#!/usr/bin/env bash
# Sourced: starts a virtual display and prepares a Wine prefix of our own in
# the build folder. quorvane_wine_stop undoes both; it runs on exit. Every
# step that fails says what failed and returns non-zero.
set -euo pipefail

quorvane_display_pid=""
quorvane_display_dir=""
# The prefix that quorvane_prepare_prefix prepared, the only one whose
# programs quorvane_wine_stop ends.
quorvane_prefix=""

# quorvane_quiet WHAT COMMAND...: runs COMMAND with its output kept back
# (a file, not a pipe: Wine's helper processes would hold a pipe open);
# when it fails, shows that output and says what failed.
quorvane_quiet() {
  local what=$1 log status=0
  shift
  log="$(mktemp)"
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    cat "$log" >&2
    echo "wine-env: $what failed (exit status $status): $*" >&2
  fi
  rm -f "$log"
  return "$status"
}

# Xvfb picks a free display itself and writes its number once it takes
# connections: no other server's display is ever taken for ours.
quorvane_start_display() {
  quorvane_display_dir="$(mktemp -d)"
  local number="$quorvane_display_dir/number" log="$quorvane_display_dir/Xvfb.log" i
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$number" >"$log" 2>&1 &
  quorvane_display_pid=$!
  for i in $(seq 1 200); do
    if grep -q '^[0-9][0-9]*$' "$number" 2>/dev/null; then
      export DISPLAY=":$(cat "$number")"
      return 0
    fi
    kill -0 "$quorvane_display_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$log" >&2
  echo "wine-env: the virtual display (Xvfb) did not start within 20 s; its output is above" >&2
  return 1
}

# The user the Windows tests run as when we are root. It is made once and
# kept (docs/testing.md says so): runs of other checkouts may be using it at the
# same moment, and one of them may be making it right now.
quorvane_wine_user() {
  [ "$(id -u)" = 0 ] || return 0
  local user=quorvane-test
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" || id "$user" >/dev/null 2>&1 || {
      echo "wine-env: could not make the user $user, whom the Windows tests run as" >&2
      return 1
    }
  fi
  echo "$user"
}

# quorvane_reg WHAT ARG...: Wine's reg with these arguments, in the prefix
# and as the user of the tests; quiet unless it fails.
quorvane_reg() {
  local what=$1
  shift
  quorvane_quiet "$what" "$quorvane_scripts/wine-run.sh" reg "$@"
}

# Windows never hides a name for its leading dot (.git, .venv): neither may
# Wine, which by default reports such names hidden.
quorvane_show_dot_files() {
  quorvane_reg "showing names that begin with a dot" add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f
}

# Every script a folder name may hold drawn, and the window's labels whole.
# The window's own face, Microsoft Sans Serif, is drawn in Carlito (a
# substitute; fonts-crosextra-carlito), whose Latin letters are no wider
# than those of Windows' face, so that "Carpeta" fits its label as on
# Windows (WenQuanYi Micro Hei's, and Liberation Sans', are wider and clip
# it). Its other scripts come from WenQuanYi Micro Hei (fonts-wqy-microhei:
# Latin, Greek, Cyrillic, Chinese, Japanese and Korean), reached two ways,
# as measured here: through a link of Carlito (Korean), and as SimSun, the
# face Wine falls back to for Chinese and Japanese text. A link of
# Microsoft Sans Serif itself would not last: Wine rewrites the links of
# that face and of Tahoma whenever a program of another code page starts
# (the program runs in UTF-8). The status bar's Tahoma and MS Sans Serif
# are drawn in WenQuanYi Micro Hei itself. Emoji stay boxes: a linked emoji
# font (Symbola) does not reach them.
quorvane_prefix_fonts() {
  local face fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  local replacements='HKCU\Software\Wine\Fonts\Replacements'
  for face in 'MS Sans Serif' 'Tahoma' 'SimSun'; do
    quorvane_reg "drawing $face in WenQuanYi Micro Hei" add "$replacements" /v "$face" \
      /d 'WenQuanYi Micro Hei' /f || return 1
  done
  # A replacement would win over the substitute: prefixes set up before
  # had one for Microsoft Sans Serif.
  if "$quorvane_scripts/wine-run.sh" reg query "$replacements" /v 'Microsoft Sans Serif' >/dev/null 2>&1; then
    quorvane_reg "removing the replacement of Microsoft Sans Serif" delete "$replacements" \
      /v 'Microsoft Sans Serif' /f || return 1
  fi
  quorvane_reg "drawing Microsoft Sans Serif in Carlito" add "$fonts\FontSubstitutes" \
    /v 'Microsoft Sans Serif' /d 'Carlito' /f || return 1
  quorvane_reg "linking Carlito to WenQuanYi Micro Hei" add "$fonts\FontLink\SystemLink" \
    /v 'Carlito' /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f || return 1
}

# quorvane_prepare_prefix DIR [LOGPIXELS]
quorvane_prepare_prefix() {
  local prefix=$1 dpi=${2:-96}
  mkdir -p "$prefix"
  export WINEPREFIX="$prefix"
  quorvane_prefix=$prefix
  if [ -n "${QUORVANE_WINE_USER:-}" ]; then
    chown -R "$QUORVANE_WINE_USER" "$(dirname "$prefix")/$(basename "$prefix")"
    chown "$QUORVANE_WINE_USER" "$(dirname "$prefix")"
  fi
  if [ ! -f "$prefix/system.reg" ]; then
    quorvane_quiet "making the Wine prefix $prefix" "$quorvane_scripts/wine-run.sh" wineboot -i || return 1
  fi
  # Wine manages the windows itself: no 2 s waits, real maximise/minimise.
  quorvane_reg "letting Wine manage its windows" add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || return 1
  quorvane_show_dot_files || return 1
  quorvane_reg "setting the screen resolution to $dpi DPI" add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f || return 1
  # Visual styles on, as in a fresh prefix and on Windows 10 and 11: the
  # tests see what a themed system draws.
  quorvane_reg "turning visual styles on" add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' \
    /v ThemeActive /d 1 /f || return 1
  quorvane_prefix_fonts || return 1
  # No browser may open from a test.
  quorvane_reg "keeping browsers from opening" add 'HKCU\Software\Wine\WineBrowser' /v Browsers \
    /d 'quorvane-no-browser' /f || return 1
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
  quorvane_reg "switching the serial and printer ports off" import "Z:${ports//\//\\}" || return 1
  # Every setting written to the prefix's files before the tests start.
  quorvane_quiet "waiting for the Wine server to end" "$quorvane_scripts/wine-run.sh" wineserver -w || return 1
  rm -f "$prefix"/dosdevices/com[1-9] "$prefix"/dosdevices/lpt[1-9]
  # A share for the tests, \\quorvane\pruebas: Wine serves
  # dosdevices/unc/SERVER/SHARE as \\SERVER\SHARE. Made once the prefix
  # exists (Wine makes its drives only in a new dosdevices folder); its
  # folder lives in the prefix, where the tests' user can write.
  mkdir -p "$prefix/share" "$prefix/dosdevices/unc/quorvane"
  ln -sfn ../../../share "$prefix/dosdevices/unc/quorvane/pruebas"
  [ -z "${QUORVANE_WINE_USER:-}" ] || chown -R "$QUORVANE_WINE_USER" "$prefix/share" "$prefix/dosdevices/unc"
}

# Ends every program of the prepared prefix (none may run there but ours)
# and the virtual display.
quorvane_wine_stop() {
  if [ -n "$quorvane_prefix" ] && [ -d "$quorvane_prefix" ]; then
    WINEPREFIX="$quorvane_prefix" "$quorvane_scripts/wine-run.sh" wineserver -k >/dev/null 2>&1 || true
    quorvane_prefix=""
  fi
  if [ -n "$quorvane_display_pid" ]; then
    kill "$quorvane_display_pid" 2>/dev/null || true
    wait "$quorvane_display_pid" 2>/dev/null || true
    quorvane_display_pid=""
  fi
  if [ -n "$quorvane_display_dir" ]; then
    rm -rf "$quorvane_display_dir"
    quorvane_display_dir=""
  fi
}

quorvane_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
