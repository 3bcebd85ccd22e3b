#!/usr/bin/env bash
# no_app_folder.sh <program>
# Runs the program where it cannot find its own folder (no /proc, in a mount namespace of its
# own), started from another folder that holds a "config" and a "scores". The game must run on
# its defaults and save nothing: status 0, nothing written in either folder.
set -u
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
program=$1
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root for a mount namespace"; exit 77; }
unshare -m true 2>/dev/null || { echo "skipped: no mount namespaces here"; exit 77; }
# The sanitizers' runtime reads its settings and walks the threads through /proc before the
# game starts: without /proc it cannot work, so only the plain build can be tried like this.
if ldd "$program" 2>/dev/null | grep -q 'libasan'; then
  echo "skipped: a sanitizer build needs /proc itself"
  exit 77
fi
app=$(mktemp -d)
start=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$app" "$start" "$logs"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$app/krellix"
printf '\0\0\0\5\0\0\0\0' >"$start/config"
printf '7\r\nSTARTED HERE\r\n' >"$start/scores"
listing() { (cd "$1" && stat -c '%n %i %s %y' -- $(ls -A | sort)); }
before_app=$(listing "$app")
before_start=$(listing "$start")

cd "$start"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy unshare -m --propagation private \
  sh -c 'mount -t tmpfs none /proc && exec "$0"' "$app/krellix" \
  >"$logs/out" 2>"$logs/err" </dev/null &
pid=$!
# The shell and unshare come first: wait until the game itself runs under that process.
for _ in $(seq 600); do
  [[ "$(readlink "/proc/$pid/exe")" == "$app/krellix" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
quit_orderly "$pid" 60 || fail "the program ended before it was asked to, or not in time: $(cat "$logs/err")"
status=$quit_status

[[ $status -eq 0 ]] || fail "exit status $status, expected 0; stderr: $(cat "$logs/err")"
[[ ! -s "$logs/err" ]] || fail "the standard error stream was not empty: $(cat "$logs/err")"
[[ "$(listing "$start")" == "$before_start" ]] ||
  fail "the folder it was started from held [$before_start] and now holds [$(listing "$start")]"
[[ "$(listing "$app")" == "$before_app" ]] || fail "the program's folder was written"
echo "ok: status 0, nothing written anywhere"
