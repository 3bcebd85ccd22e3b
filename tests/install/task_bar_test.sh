#!/usr/bin/env bash
# task_bar_test.sh <program>
# What a task bar reads from the game's window, in a virtual X server: the title "Krellix", the
# window class "krellix" that the desktop entry's StartupWMClass names, and a 64 x 64 icon.
set -euo pipefail
program=$1
work=$(mktemp -d)
cp "$program" "$work/krellix"  # its own folder, for whatever it may write
pid=
xvfb=
trap '[[ -n $pid ]] && kill -KILL $pid 2>/dev/null; [[ -n $xvfb ]] && kill $xvfb 2>/dev/null
  rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A server of our own, on a display number it chooses itself (others may start theirs now).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb gave no display within 30 s"
export DISPLAY=:$(head -1 "$work/display")
# The server answers before the game is started: a game that finds no display only says so.
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTED >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.log")"
  sleep 0.1
done
xprop -root _NET_SUPPORTED >/dev/null 2>&1 ||
  fail "Xvfb on $DISPLAY did not answer within 30 s: $(cat "$work/xvfb.log")"

SDL_AUDIODRIVER=dummy "$work/krellix" >"$work/out" 2>"$work/err" </dev/null &
pid=$!
window=
for _ in $(seq 600); do
  window=$(xdotool search --all --pid "$pid" --name '^Krellix$' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/err")"
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window titled Krellix within 60 s"
# The icon follows a moment after the window appears.
for _ in $(seq 300); do
  props=$(xprop -id "$window" WM_CLASS _NET_WM_NAME _NET_WM_ICON)
  grep -q 'Icon (' <<<"$props" && break
  sleep 0.1
done
echo "$props" | head -3
grep -qx '_NET_WM_NAME(UTF8_STRING) = "Krellix"' <<<"$props" || fail "title: $props"
grep -q '^WM_CLASS(STRING) = "krellix", ' <<<"$props" || fail "window class: $props"
grep -q 'Icon (64 x 64):' <<<"$props" || fail "no 64 x 64 icon"
echo "ok: title, class and icon"
