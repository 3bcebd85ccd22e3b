#!/usr/bin/env bash
# fatal.sh <program> exact|prefix <message> <video driver, or none for no desktop at all>
# Runs a copy of the program in a fresh application folder and checks that it stops with the
# message on the standard error stream (no line break), status 255, and saves nothing.
set -u
program=$1 mode=$2 message=$3 driver=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/krellix"
cd "$dir"
if [[ $driver == none ]]; then
  # No desktop at all, and no driver asked for.
  env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 60 ./krellix \
    >"$dir/out" 2>"$dir/err" </dev/null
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
