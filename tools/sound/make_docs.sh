#!/usr/bin/env bash
# Draws docs/sound/: a spectrogram of the whole music (sox), a waveform of each effect, and the
# waveform of the soak player's busy minute as the plain sum of its sounds (clamped to 16 bits,
# as the mixer once played it) and as the output plays it now.
# Usage: tools/sound/make_docs.sh [krellix_plot_wave] [krellix_soak]; run from anywhere.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
plot="${1:-$root/build/tools/sound/krellix_plot_wave}"
soak="${2:-$root/build/tests/krellix_soak}"
out="$root/docs/sound"
mkdir -p "$out"
sox "$root/assets/music/thefly.ogg" -n remix 1,2 spectrogram -x 1816 -y 513 -z 90 \
  -t "thefly.ogg: 144 bars, 227 s" -c "" -o "$out/thefly_sonogram.png"
for wav in "$root"/assets/sfx/*.wav; do
  name="$(basename "$wav" .wav)"
  "$plot" "$wav" "$out/${name}_waveform.png"
done
minute="$(mktemp -d)"
trap 'rm -rf "$minute"' EXIT
"$soak" --gtest_filter='SoakSound.*' --sound-out="$minute" > /dev/null
"$plot" "$minute/busy_minute_sum.wav" "$out/busy_minute_before_waveform.png"
"$plot" "$minute/busy_minute_out.wav" "$out/busy_minute_after_waveform.png"
echo "wrote $(ls "$out" | wc -l) pictures to docs/sound/"
