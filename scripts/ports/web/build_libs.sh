#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2, libpng, zlib, libogg, libvorbis, libsamplerate,
# pixman) from their Debian sources with emcc, into a cache folder outside the clone keyed by
# the libraries' versions, the compiler's version and this recipe:
# $KRELLIX_PORT_CACHE/web-<key>/ with include/, lib/, lib/pkgconfig/ and lib/cmake/SDL2/.
# A folder already there and complete is kept. Prints the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
krellix_web_deps >&2
src=$("$here/../fetch_sources.sh")

key=$( (sed -n '/^packages=(/,/^)/p' "$here/../fetch_sources.sh"; emcc --version | sed -n 1p
        cat "$here/build_libs.sh" "$here/libs/CMakeLists.txt") | sha256sum | cut -c1-16)
prefix=$krellix_port_cache/web-$key
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$krellix_port_cache/web-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Each package unpacked with Debian's patches applied; pixman's Debian diff is not to be had,
# so its upstream tarball is taken as it is.
unpack() {
  local name=$1 dir
  dir=$(ls -d "$src/$name"-*/ | head -1)
  if ! dpkg-source --no-check -x "$dir"/*.dsc "$work/$name" >/dev/null 2>&1; then
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    tar -xf "$dir"/*.orig.tar.* -C "$work/$name" --strip-components=1
  fi
  echo "$work/$name"
}
log=$work/log
run() { "$@" >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }; }
started=$(date +%s)
run cmake -S "$here/libs" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/prefix" \
  -DSDL2_SRC="$(unpack libsdl2)" -DOGG_SRC="$(unpack libogg)" \
  -DVORBIS_SRC="$(unpack libvorbis)" -DPNG_SRC="$(unpack libpng1.6)" \
  -DZLIB_SRC="$(unpack zlib)" -DSAMPLERATE_SRC="$(unpack libsamplerate)" \
  -DPIXMAN_SRC="$(unpack pixman)"
run cmake --build "$work/build" -j "${KRELLIX_JOBS:-$(nproc)}"
run cmake --install "$work/build"
echo "web libraries built in $(($(date +%s) - started)) s" >&2
rm -rf "$prefix"
mv "$work/prefix" "$prefix"
touch "$prefix/.complete"
echo "$prefix"
