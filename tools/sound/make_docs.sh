#!/usr/bin/env bash
# Draws docs/sound/: a spectrogram of the whole music (sox) and a waveform of each effect.
# Usage: tools/sound/make_docs.sh [path to krellix_plot_wave]; run from anywhere.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
plot="${1:-$root/build/tools/sound/krellix_plot_wave}"
out="$root/docs/sound"
mkdir -p "$out"
sox "$root/assets/music/thefly.ogg" -n remix 1,2 spectrogram -x 1816 -y 513 -z 90 \
  -t "thefly.ogg: 144 bars, 227 s" -c "" -o "$out/thefly_sonogram.png"
for wav in "$root"/assets/sfx/*.wav; do
  name="$(basename "$wav" .wav)"
  "$plot" "$wav" "$out/${name}_waveform.png"
done
echo "wrote $(ls "$out" | wc -l) pictures to docs/sound/"
