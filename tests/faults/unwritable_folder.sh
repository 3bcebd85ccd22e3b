#!/usr/bin/env bash
# unwritable_folder.sh <program>
# Runs a copy of the program as an unprivileged user in an application folder it may read but
# not write, beside a "config" and a "scores" of an earlier run that it may not write either,
# with no data folder of the player's own to be had (system_folder.sh has those),
# and asks it to quit with SIGTERM after a few seconds. The game must shut down in order:
# status 0, nothing on either stream, no file created, the two old files as they were.
set -u
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
program=$1
dir=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$dir" "$logs"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$dir/krellix"
printf '\0\0\0\0\0\0\0\0' >"$dir/config"
for i in 0 1 2 3 4 5 6 7 8 9; do printf '%d\r\nOLD RUN\r\n' $((900 - 90 * i)); done >"$dir/scores"
cp "$dir/config" "$dir/scores" "$logs/"
# Names, inodes, sizes and times: a file written and renamed into place shows as changed.
listing() { stat -c '%n %i %s %y' -- $(ls -A | sort); }
before=$(cd "$dir" && listing)

if [[ $(id -u) -eq 0 ]]; then
  # Root may write anywhere: run as nobody, in a folder owned by root.
  chmod 755 "$dir"
  chmod 644 "$dir/config" "$dir/scores"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod 444 "$dir/config" "$dir/scores"
  chmod 555 "$dir"
  as_user=()
fi

cd "$dir"
# The player has no data folder to be had either (a home that does not exist).
env -u XDG_DATA_HOME HOME=/nonexistent SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "${as_user[@]}" ./krellix \
  >"$logs/out" 2>"$logs/err" </dev/null &
pid=$!
quit_orderly "$pid" 60 || case $? in
  1) fail "the program ended before it was asked to: $(cat "$logs/err")" ;;
  *) fail "still running 60 s after SIGTERM" ;;
esac
status=$quit_status
chmod 755 "$dir"

[[ $status -eq 0 ]] || fail "exit status $status, expected 0; stderr: $(cat "$logs/err")"
[[ ! -s "$logs/err" ]] || fail "the standard error stream was not empty: $(cat "$logs/err")"
[[ ! -s "$logs/out" ]] || fail "the standard output was not empty: $(cat "$logs/out")"
after=$(listing)
[[ "$after" == "$before" ]] || fail "the folder held [$before] and now holds [$after]"
cmp -s config "$logs/config" || fail "config was changed"
cmp -s scores "$logs/scores" || fail "scores was changed"
echo "ok: status 0, nothing said, nothing written"
