#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "play" (build and run the game)
# or "test" (also everything the tests need: a virtual X server, a window manager, a
# compositing manager, a Wayland compositor, key events, screenshots, clang for the fuzz
# targets, clang-format for the layout check, the desktop files' validators), or "bench" (also
# the peer game the benchmarks measure from outside), or "windows" (the cross compilers, the
# tools that unpack Debian's sources, the setup program's maker (nsis), and wine with what its
# tests need: scripts/ports/windows/build.sh).
# Needs root or sudo only when something is missing; without either it prints the command to
# run as root.
set -euo pipefail

play_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libxext-dev
  libvorbis-dev libogg-dev libsamplerate0-dev libpixman-1-dev libx11-dev libgl1-mesa-dri
  libegl-mesa0)
test_packages=("${play_packages[@]}" libgtest-dev libbenchmark-dev libxdamage-dev libxtst-dev
  xvfb xauth xdotool openbox xcompmgr weston imagemagick x11-utils clang libclang-rt-14-dev clang-format
  sox desktop-file-utils appstream)
bench_packages=("${test_packages[@]}" starfighter)
windows_packages=("${test_packages[@]}" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  mingw-w64-tools dpkg-dev xz-utils bzip2 wine wine64 nsis)

case "${1:-play}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  *) echo "usage: $0 play|test|bench|windows" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${install[@]}"
elif command -v sudo >/dev/null 2>&1; then
  echo "Installing: ${missing[*]}"
  sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  sudo env DEBIAN_FRONTEND=noninteractive "${install[@]}"
else
  echo "Missing packages and no sudo; as root, run:" \
    "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends" \
    "${missing[*]}" >&2
  exit 1
fi
