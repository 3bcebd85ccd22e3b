#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2, libpng, zlib, libogg, libvorbis, libsamplerate,
# pixman) from their Debian sources (scripts/ports/libraries.sh: their versions and checksums,
# Debian's changes applied) with emcc, into a cache folder outside the clone keyed by the list
# of libraries, the compiler's and CMake's versions and this recipe:
# $KRELLIX_PORT_CACHE/web-<key>/ with include/, lib/, lib/pkgconfig/ and lib/cmake/SDL2/.
# A folder is used only when it is complete and every file in it still has the bytes it was
# built with; otherwise it is built again beside it under a temporary name and moved into
# place, under the lock of that folder. Prints the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
source "$here/../libraries.sh"
krellix_web_deps >&2
krellix_fetch_sources

key=$( (krellix_libraries_key_text; emcc --version | sed -n 1p; cmake --version | sed -n 1p
        cat "$here/build_libs.sh" "$here/libs/CMakeLists.txt") | sha256sum | cut -c1-16)
final=$krellix_port_cache/web-$key

intact() {
  [[ -f "$1/.complete" && -f "$1/.sha256" ]] && (cd "$1" && sha256sum --quiet --status -c .sha256)
}

# The whole build, installed into `prefix`, where it stays: the files installed name their
# place relative to themselves.
build() {
  local prefix=$1
  work=$(mktemp -d "$krellix_port_cache/web-build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  log=$work/log
  run() { "$@" >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }; }
  local name
  for name in libsdl2 libogg libvorbis libpng1.6 zlib libsamplerate pixman; do
    krellix_unpack "$name" "$work/$name"
  done
  local started
  started=$(date +%s)
  run cmake -S "$here/libs" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL2_SRC="$work/libsdl2" -DOGG_SRC="$work/libogg" -DVORBIS_SRC="$work/libvorbis" \
    -DPNG_SRC="$work/libpng1.6" -DZLIB_SRC="$work/zlib" -DSAMPLERATE_SRC="$work/libsamplerate" \
    -DPIXMAN_SRC="$work/pixman"
  run cmake --build "$work/build" -j "${KRELLIX_JOBS:-$(nproc)}"
  run cmake --install "$work/build"
  echo "web libraries built in $(($(date +%s) - started)) s" >&2
  (cd "$prefix" && find . -type f ! -name .sha256 ! -name .complete -print0 | sort -z |
    xargs -0 sha256sum >.sha256)
  touch "$prefix/.complete"
}

krellix_cached_build "$final" intact build
echo "$final"
