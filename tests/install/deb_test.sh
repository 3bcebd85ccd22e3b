#!/usr/bin/env bash
# deb_test.sh <build folder>
# The .deb as a player meets it on a system-wide install: made with cpack, installed with
# dpkg into a throwaway root (everything in it root's), then started by an ordinary user
# through the menu entry's Exec, in a virtual X server with real key events: M switches the
# music off and Escape quits. The setting is kept in the player's data folder and is there at
# the next start; the program's folder holds the program alone.
set -u
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to install and to play another user"; exit 77; }
build=$(cd "$1" && pwd)
work=$(mktemp -d)
xvfb=
game=
trap '[[ -n "$game" ]] && kill -KILL "$game" 2>/dev/null; [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*"; exit 1; }
hex() { od -An -tx1 "$1" 2>/dev/null | tr -d ' \n'; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log") ||
  fail "cpack -G DEB: $(cat "$work/cpack.log")"
debs=("$work"/deb/krellix_*.deb)
[[ -f "${debs[0]}" ]] || fail "no .deb in $(ls "$work/deb")"
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The throwaway root has no packages of its own: its libraries are the machine's.
dpkg --root="$root" --force-depends --force-script-chrootless -i "${debs[0]}" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg -i: $(cat "$work/dpkg.log")"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/krellix.desktop")
[[ "$exec_line" == krellix ]] || fail "the menu entry runs '$exec_line'"

exec {display_pipe}<> <(:)
Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 30 number <&"$display_pipe" || fail "the X server did not start"
player=60020
home=$work/home
mkdir "$home" && chown "$player:$player" "$home"

# The title screen's yellow text, counted in the middle of the screen (the canvas fills it).
title_shown() {
  local yellow
  yellow=$(DISPLAY=":$number" import -window root ppm:- 2>/dev/null |
    convert - -crop 424x232+300+160 +repage -fx '(r>0.706&&g>0.706&&b<0.392)?1:0' \
      -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
  [[ -n "$yellow" ]] && ((yellow > 400))
}

# run <keys...>: starts the game as the player, waits for the title screen, sends the keys and
# waits for its end.
run() {
  cd "$work"
  env -u XDG_DATA_HOME HOME="$home" PATH="$root/usr/bin:$PATH" DISPLAY=":$number" \
    SDL_AUDIODRIVER=dummy setpriv --reuid=$player --regid=$player --clear-groups $exec_line \
    >"$work/out" 2>"$work/err" </dev/null &
  game=$!
  local shown=no _
  for _ in $(seq 600); do
    title_shown && shown=yes && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its title: $(cat "$work/err")"
    sleep 0.1
  done
  [[ $shown == yes ]] || fail "no title screen"
  for key in "$@"; do DISPLAY=":$number" xdotool key "$key"; done
  for _ in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "the game did not quit on Escape"
  wait "$game"
  local status=$?
  game=
  [[ $status -eq 0 ]] || fail "exit status $status: $(cat "$work/err")"
}

data=$home/.local/share/krellix
run m Escape
[[ $(hex "$data/config") == 0000000000000000 ]] || fail "after M and Escape: config $(hex "$data/config")"
[[ -s "$data/scores" ]] || fail "no scores in the data folder"
echo "ok: M and Escape kept the setting in $data"
run Escape
[[ $(hex "$data/config") == 0000000000000000 ]] || fail "the second start lost the setting"
echo "ok: the second start read the setting back"
[[ $(ls -A "$root/usr/lib/krellix") == krellix ]] || fail "the program's folder holds $(ls -A "$root/usr/lib/krellix")"
echo "ok: nothing written beside the installed program"
