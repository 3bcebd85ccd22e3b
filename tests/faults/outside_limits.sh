#!/usr/bin/env bash
# outside_limits.sh <program>
# The real program under what its surroundings impose:
# 1. a file-size limit of 100 bytes (prlimit --fsize): asked to quit with SIGTERM, it ends
#    with status 0, "config" (8 bytes) saved, "scores" (longer than the limit) left whole;
# 2. a desktop without a message bus, and a "dbus-launch" planted on the PATH: the program
#    runs no such program (nothing of the libraries' autolaunch).
set -u
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
program=$1
dir=$(mktemp -d)
logs=$(mktemp -d)
xvfb=
trap '[[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null; rm -rf "$dir" "$logs"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$dir/krellix"
old_scores=$(for i in 0 1 2 3 4 5 6 7 8 9; do printf '%d\r\nOLD RUN\r\n' $((900 - 90 * i)); done)
printf '%s' "$old_scores" >"$dir/scores"
printf '\0\0\0\5\0\0\0\0' >"$dir/config"
cp "$dir/scores" "$logs/scores"

cd "$dir"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy prlimit --fsize=100 ./krellix \
  >"$logs/out" 2>"$logs/err" </dev/null &
pid=$!
quit_orderly "$pid" 60 || fail "the program did not run to its quit: status $quit_status"
[[ $quit_status -eq 0 ]] || fail "under the size limit: exit status $quit_status, expected 0"
cmp -s scores "$logs/scores" || fail "scores, longer than the limit, was changed"
[[ $(od -An -tx1 config | tr -d ' \n') == 0000000500000000 ]] || fail "config was not saved"
[[ $(ls -A | sort | tr '\n' ' ') == "config krellix scores " ]] || fail "left behind: $(ls -A)"
echo "ok: under a 100-byte size limit, status 0, config saved, scores whole"

plant=$(mktemp -d -p "$logs")
printf '#!/bin/sh\ntouch %s/ran\nexit 1\n' "$logs" >"$plant/dbus-launch"
chmod +x "$plant/dbus-launch"
exec {display_pipe}<> <(:)
Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number <&"$display_pipe" || fail "the X server did not start"
env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR PATH="$plant:$PATH" DISPLAY=":$number" \
  SDL_AUDIODRIVER=dummy ./krellix >"$logs/out" 2>"$logs/err" </dev/null &
pid=$!
quit_orderly "$pid" 60 || fail "the program did not run to its quit: status $quit_status"
[[ $quit_status -eq 0 ]] || fail "on a desktop without a bus: status $quit_status"
[[ ! -e "$logs/ran" ]] || fail "the planted dbus-launch was run"
echo "ok: no message bus was autolaunched"
