#!/usr/bin/env bash
# Runs a Windows program under Wine with the prefix and display that
# scripts/wine-env.sh prepared. ctest starts every Windows test through it.
set -euo pipefail
: "${WINEPREFIX:?run the Windows tests through scripts/test.sh}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=d}"
cmd=(wine "$@")
[ "${1:-}" = wineserver ] && cmd=("$@")
if [ -n "${QUORVANE_WINE_USER:-}" ] && [ "$(id -u)" = 0 ]; then
  # As root Wine would ignore the read-only attribute: run as a plain user.
  exec runuser -u "$QUORVANE_WINE_USER" -- env HOME="$(dirname "$WINEPREFIX")" WINEPREFIX="$WINEPREFIX" \
    WINEDEBUG="$WINEDEBUG" WINEDLLOVERRIDES="$WINEDLLOVERRIDES" DISPLAY="${DISPLAY:-}" \
    LANG="${LANG:-C.UTF-8}" ${LC_ALL:+LC_ALL="$LC_ALL"} ${LOCPATH:+LOCPATH="$LOCPATH"} "${cmd[@]}"
fi
exec "${cmd[@]}"
