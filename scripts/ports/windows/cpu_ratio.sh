#!/usr/bin/env bash
# The game's processor time on the title screen and in play, the Linux program against the
# Windows one under wine, on the same virtual X server in the same run, each measured twice in
# turn on each screen:
#   cpu_ratio.sh <linux krellix> <krellix.exe> [seconds]
# Under wine the program's own process and wine's server are counted together. In play the
# cannon stands still and fires now and then; a round that outlasts the three lives ends in the
# game-over countdown, so rounds in play are best kept to 15 s or so.
set -euo pipefail
linux=$(realpath "$1") exe=$(realpath "$2") seconds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
Xvfb :91 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=:91
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1
export WINEPREFIX=${KRELLIX_WINEPREFIX:-${KRELLIX_PORT_CACHE:-$HOME/.cache/krellix-ports}/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$here/wine.sh" cmd /c exit >/dev/null 2>&1 || true  # the wine folder made first

# Starts the game in a folder of its own, skips the intro and measures the title screen, or a
# game (screen "play").
measure() {
  local kind=$1 screen=$2 dir=$work/$1-$2-$3
  mkdir -p "$dir"
  if [[ $kind == linux ]]; then
    cp "$linux" "$dir/krellix"
    SDL_AUDIODRIVER=dummy "$dir/krellix" >/dev/null 2>&1 &
  else
    cp "$exe" "$dir/krellix.exe"
    wine "$dir/krellix.exe" >/dev/null 2>&1 &
  fi
  local game=$!
  pids+=("$game")
  local win=""
  for _ in $(seq 1 300); do
    win=$(xdotool search --name '^Krellix$' 2>/dev/null | head -1) && [[ -n $win ]] && break
    sleep 0.1
  done
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  sleep 4
  xdotool key Escape
  sleep 6  # the title screen, its music playing
  local firing=""
  if [[ $screen == play ]]; then
    xdotool key space
    sleep 2
    (while sleep 0.5; do xdotool key space; done) &
    firing=$!
    pids+=("$firing")
  fi
  local server
  server=$(pgrep -n wineserver || true)
  # Under wine the program runs as a process of its own name.
  [[ $kind == wine ]] && game=$(pgrep -n -x krellix.exe)
  local hz
  hz=$(getconf CLK_TCK)
  local g0 s0=0 g1 s1=0
  g0=$(ticks "$game")
  [[ $kind == wine && -n $server ]] && s0=$(ticks "$server")
  sleep "$seconds"
  g1=$(ticks "$game")
  [[ $kind == wine && -n $server ]] && s1=$(ticks "$server")
  [[ -n $firing ]] && kill "$firing"
  xdotool key Escape
  sleep 3
  kill "$game" 2>/dev/null || true
  echo "$screen, $kind: $(((g1 - g0 + s1 - s0) * 100 / hz / seconds)) % of a core" \
    "(program $(((g1 - g0) * 100 / hz / seconds)) %, wine's server $(((s1 - s0) * 100 / hz / seconds)) %)" >&2
  echo $((g1 - g0 + s1 - s0))
}
for screen in title play; do
  l1=$(measure linux $screen 1)
  w1=$(measure wine $screen 1)
  l2=$(measure linux $screen 2)
  w2=$(measure wine $screen 2)
  echo "$screen: wine / linux: $(awk -v w=$((w1 + w2)) -v l=$((l1 + l2)) 'BEGIN { printf "%.2f", w / l }')"
done
