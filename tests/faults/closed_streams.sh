#!/usr/bin/env bash
# closed_streams.sh <program>
# Starts the program with its standard input, output and error closed. They must be taken by
# the null device, not by a file or a connection the game opens, and the game must run and shut
# down as usual: status 0 after SIGTERM, both files saved.
set -u
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$dir/krellix"
cd "$dir"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./krellix <&- >&- 2>&- &
pid=$!
streams() { for fd in 0 1 2; do readlink "/proc/$pid/fd/$fd"; done | tr '\n' ' '; }
for _ in $(seq 600); do
  [[ "$(streams)" == "/dev/null /dev/null /dev/null " ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
seen=$(streams)
[[ "$seen" == "/dev/null /dev/null /dev/null " ]] || {
  kill -KILL "$pid" 2>/dev/null
  fail "descriptors 0, 1 and 2 are [$seen], expected the null device"
}
quit_orderly "$pid" 60 || fail "the program ended before it was asked to, or not in time"
status=$quit_status
[[ $status -eq 0 ]] || fail "exit status $status, expected 0"
[[ -s scores && -s config ]] || fail "the files were not saved"
echo "ok: the null device on 0, 1 and 2, status 0, both files saved"
