#!/usr/bin/env bash
# fatal_test.sh <program.exe> <message>: the Windows program under wine, on a virtual X server,
# stops with the message on the standard error stream as it stands (no line break), exit
# status -1 (255 as wine hands it on), and saves nothing.
set -u
program=$1 message=$2
wine=$(cd "$(dirname "$0")/../../scripts/ports/windows" && pwd)/wine.sh
dir=$(mktemp -d)
xvfb=
trap '[[ -n $xvfb ]] && kill $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL ($(basename "$program")): $*"; exit 1; }
cp "$program" "$dir/krellix.exe"
# The sound goes nowhere, quietly: no sound card makes ALSA complain on the standard error.
printf 'pcm.!default {\n  type file\n  slave.pcm { type null }\n  file "/dev/null"\n}\n' \
  >"$dir/asound.conf"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do [[ -s "$dir/display" ]] && break; sleep 0.1; done
[[ -s "$dir/display" ]] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
cd "$dir"
# A wine server still serving an earlier program keeps that one's display: wait for it to end.
"$wine" --ended
# Started from a command prompt with its streams sent to files, as Windows hands them over (a
# program with a window of its own gets no streams from wine's own start).
DISPLAY=:$(head -n1 "$dir/display") ALSA_CONFIG_PATH="$dir/asound.conf" timeout 120 \
  "$wine" cmd /c "krellix.exe >out 2>err" </dev/null
status=$?
[[ $status -eq 255 ]] || fail "exit status $status, expected 255; stderr: $(cat "$dir/err")"
err=$(cat "$dir/err"; echo x)
err=${err%x}
[[ "$err" == "$message" ]] || fail "stderr is [$err], expected [$message]"
[[ ! -e "$dir/config" && ! -e "$dir/scores" ]] || fail "a file was saved"
echo "stopped with \"$message\", status 255, nothing saved"
