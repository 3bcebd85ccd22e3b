#!/usr/bin/env bash
# system_folder.sh <program>
# The real program in a folder that belongs to root (a system-wide install), with an
# administrator's "config" and "scores" beside it, started by players who are other users and
# asked to quit with SIGTERM (the orderly shutdown Escape takes). Each player's files go to
# their own data folder: the first run starts from the administrator's files, the second reads
# the player's own back, two players keep their own, XDG_DATA_HOME is taken when absolute, and
# a data folder that cannot be made leaves the game keeping nothing. The program's folder is
# never written. A folder of the player's own keeps the files beside the program, as before.
set -u
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
program=$1
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to play other users"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*"; exit 1; }
hex() { od -An -tx1 "$1" 2>/dev/null | tr -d ' \n'; }

app=$work/app
mkdir "$app"
cp "$program" "$app/krellix"
printf '\0\0\0\5\0\0\0\0' >"$app/config"
printf '4\r\nADMIN\r\n' >"$app/scores"
chmod 755 "$app" && chmod 644 "$app/config" "$app/scores"
listing() { (cd "$1" && stat -c '%n %i %s %y' -- $(ls -A | sort)); }
before=$(listing "$app")
# scores as the game writes the administrator's table back: row 0, then nine empty rows.
admin_table=$(printf '4\r\nADMIN\r\n'; for _ in 1 2 3 4 5 6 7 8 9; do printf '0\r\n\r\n'; done)

# play <uid> <home> [XDG_DATA_HOME]: one run as that user, quit in order.
play() {
  local uid=$1 home=$2 xdg=${3-}
  local env=(env -u XDG_DATA_HOME HOME="$home")
  [[ -n "$xdg" ]] && env+=(XDG_DATA_HOME="$xdg")
  cd "$work"
  "${env[@]}" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    setpriv --reuid="$uid" --regid="$uid" --clear-groups "$app/krellix" \
    >"$work/out" 2>"$work/err" </dev/null &
  quit_orderly $! 60 || fail "uid $uid: the game did not run to its quit"
  local status=$quit_status
  [[ $status -eq 0 ]] || fail "uid $uid: exit status $status; $(cat "$work/err")"
}
newhome() { mkdir -p "$work/$1" && chown "$2:$2" "$work/$1" && echo "$work/$1"; }

# A first run starts from the administrator's files and keeps them in the data folder.
h1=$(newhome one 60001)
play 60001 "$h1"
d1=$h1/.local/share/krellix
[[ $(stat -c '%a %u' "$d1") == "700 60001" ]] || fail "the data folder is $(stat -c '%a %u' "$d1")"
[[ $(hex "$d1/config") == 0000000500000000 ]] || fail "first run: config $(hex "$d1/config")"
[[ "$(cat "$d1/scores")" == "$admin_table" ]] || fail "first run: scores $(cat "$d1/scores")"
echo "ok: a first run starts from the administrator's files, kept in $d1"

# The second run reads the player's own back, whatever the administrator's say now.
printf '\0\0\0\0\0\0\0\1' >"$d1/config" && chown 60001:60001 "$d1/config"
play 60001 "$h1"
[[ $(hex "$d1/config") == 0000000000000000 ]] || fail "second run: config $(hex "$d1/config")"
echo "ok: the second run reads the player's own files"

# A second player, with XDG_DATA_HOME set, keeps a table of their own.
h2=$(newhome two 60002)
x2=$(newhome two-data 60002)
play 60002 "$h2" "$x2"
[[ $(hex "$x2/krellix/config") == 0000000500000000 ]] || fail "player two: no config in $x2/krellix"
[[ ! -e "$h2/.local" ]] || fail "player two wrote under HOME despite XDG_DATA_HOME"
[[ $(hex "$d1/config") == 0000000000000000 ]] || fail "player two changed player one's files"
echo "ok: two players keep their own files; XDG_DATA_HOME is used when absolute"

# A relative XDG_DATA_HOME counts as unset.
h3=$(newhome three 60003)
play 60003 "$h3" "relative/data"
[[ -s "$h3/.local/share/krellix/config" ]] || fail "relative XDG_DATA_HOME: nothing in HOME"
[[ ! -e "$work/relative" ]] || fail "relative XDG_DATA_HOME was used"
echo "ok: a relative XDG_DATA_HOME counts as unset"

# A data folder that cannot be made: the game plays, reads the administrator's, keeps nothing.
touch "$work/a-file"
play 60004 "$work/a-file"
echo "ok: with no data folder to be had, status 0 and nothing kept"

after=$(listing "$app")
[[ "$after" == "$before" ]] || fail "the program's folder held [$before] and now holds [$after]"
echo "ok: the program's folder was never written"

# A per-user install: the folder is the player's, and the files lie beside the program.
chown -R 60005:60005 "$app"
h5=$(newhome five 60005)
play 60005 "$h5"
[[ ! -e "$h5/.local" ]] || fail "per-user install: a data folder was made"
[[ "$(cat "$app/scores")" == "$admin_table" ]] || fail "per-user install: scores not beside it"
echo "ok: a per-user install keeps its files beside the program"
