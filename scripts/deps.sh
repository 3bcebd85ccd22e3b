#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "play" (build and run the game)
# or "test" (also everything the tests need: a virtual X server, a window manager, key events,
# screenshots, clang for the fuzz targets). Needs root or sudo only when something is missing.
set -euo pipefail

play_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev
  libvorbis-dev libogg-dev libgl1-mesa-dri libegl-mesa0)
test_packages=("${play_packages[@]}" libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox
  imagemagick x11-utils clang libclang-rt-14-dev sox)

case "${1:-play}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
