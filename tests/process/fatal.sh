#!/usr/bin/env bash
# fatal.sh <program> exact|prefix <message> <video driver, or none for no desktop at all,
#          unreachable for a desktop named but not there, xvfb8 for an 8-bit X screen>
# Runs a copy of the program in a fresh application folder and checks that it stops with the
# message on the standard error stream (no line break), status 255, and saves nothing.
set -u
program=$1 mode=$2 message=$3 driver=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/krellix"
cd "$dir"
desktop() {
  env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$@" timeout 60 \
    ./krellix >"$dir/out" 2>"$dir/err" </dev/null
}
if [[ $driver == none ]]; then
  # No desktop at all, and no driver asked for.
  desktop
elif [[ $driver == unreachable ]]; then
  # A desktop named, but no server behind the name.
  [[ ! -e /tmp/.X11-unix/X231 ]] || { echo "skipped: display :231 exists here"; exit 77; }
  desktop DISPLAY=:231
elif [[ $driver == xvfb8 ]]; then
  # A real X server whose screen shows 8 bits per pixel.
  command -v Xvfb >/dev/null || { echo "skipped: no Xvfb"; exit 77; }
  Xvfb -displayfd 3 -screen 0 1024x768x8 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
  for _ in $(seq 300); do [[ -s "$dir/display" ]] && break; sleep 0.1; done
  [[ -s "$dir/display" ]] || { echo "FAIL: Xvfb did not start: $(cat "$dir/xvfb.log")"; exit 1; }
  desktop DISPLAY=:$(head -n1 "$dir/display")
else
  SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy timeout 60 ./krellix >"$dir/out" 2>"$dir/err" </dev/null
fi
status=$?
fail() { echo "FAIL ($(basename "$program"), driver $driver): $*"; exit 1; }
[[ $status -eq 255 ]] || fail "exit status $status, expected 255; stderr: $(cat "$dir/err")"
err=$(cat "$dir/err"; echo x)
err=${err%x}
case $mode in
  exact) [[ "$err" == "$message" ]] || fail "stderr was [$err], expected [$message]" ;;
  prefix) [[ "$err" == "$message"* ]] || fail "stderr was [$err], expected it to begin [$message]"
          [[ "$err" != *$'\n' ]] || fail "stderr ends with a line break" ;;
esac
[[ ! -s "$dir/out" ]] || fail "the standard output was not empty: $(cat "$dir/out")"
[[ ! -e "$dir/config" && ! -e "$dir/scores" ]] || fail "a file was saved"
echo "ok: $(basename "$program") stopped with [$err]"
