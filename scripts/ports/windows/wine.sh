#!/usr/bin/env bash
# Runs a Windows program under wine in the project's own wine folder, quietly:
#   wine.sh program.exe [arguments...]
#   wine.sh --ended    makes the folder if needed, then waits until no wine program uses it
# (wine's server keeps the X display of the first program it serves).
# The folder ($KRELLIX_WINEPREFIX, by default ~/.cache/krellix-ports/wine) is made on first
# use. The program's output has wine's line ends turned back into plain ones, and its exit
# status is passed on (a Windows status of -1 reads as 255).
set -euo pipefail
export WINEPREFIX=${KRELLIX_WINEPREFIX:-${KRELLIX_PORT_CACHE:-$HOME/.cache/krellix-ports}/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
if [[ ! -f "$WINEPREFIX/.complete" ]]; then
  # One maker at a time: tests that start together wait for the first.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [[ ! -f "$WINEPREFIX/.complete" ]]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.complete"
  fi
  exec 9>&-
fi
if [[ "${1:-}" == --ended ]]; then
  wineserver -w
  exit 0
fi
status=0
wine "$@" 2> >(tr -d '\r' >&2) | tr -d '\r' || status=${PIPESTATUS[0]}
exit "$status"
