#!/usr/bin/env bash
# Builds the libraries the Windows program links statically (SDL2, zlib, libpng, libogg,
# libvorbis, libsamplerate, pixman) from Debian's source packages, with the project's
# toolchain file, into a cache folder outside the clone:
#   $KRELLIX_PORT_CACHE (default ~/.cache/krellix-ports)/windows-x64/<key>/
# The key is made from the package versions and from this script and the toolchain file, so
# a change of any of them builds anew. A folder is used only when it is complete and every
# file in it still has the bytes it was built with; a missing or damaged one is built again.
# Only what the game needs is built: static libraries and headers, no programs, tests or docs.
# Prints the prefix.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/toolchain.cmake
cache=${KRELLIX_PORT_CACHE:-$HOME/.cache/krellix-ports}
export KRELLIX_PORT_CACHE=$cache
cores=$(nproc)
jobs=${KRELLIX_JOBS:-$((cores < 6 ? cores : 6))}

src=$("$here/../fetch_sources.sh")
key=$(cat "$here/../fetch_sources.sh" "$0" "$toolchain" | sha256sum | cut -c1-16)
prefix=$cache/windows-x64/$key

intact() {
  [[ -f "$prefix/.complete" && -f "$prefix/.sha256" ]] &&
    (cd "$prefix" && sha256sum --quiet --status -c .sha256)
}
if intact; then
  echo "$prefix"
  exit 0
fi
echo "Building the Windows libraries into $prefix" >&2
rm -rf "$prefix"
mkdir -p "$prefix"
work=$(mktemp -d "$cache/windows-x64/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
logs=$work/logs
mkdir -p "$logs"

# The source of one package, with Debian's patches applied (pixman has none to apply).
unpack() {
  local dir=$src/$1 out=$work/$2
  if ls "$dir"/*.debian.tar.* >/dev/null 2>&1; then
    (cd "$work" && step "$2" dpkg-source -x --skip-debianization "$dir"/*.dsc "$out")
  else
    mkdir -p "$out"
    tar xf "$dir"/*.orig.tar.* -C "$out" --strip-components=1
  fi
}

# Fails showing the end of the step's log.
step() {
  local log=$logs/$1
  shift
  "$@" >>"$log" 2>&1 || { echo "failed: $*" >&2; tail -30 "$log" >&2; return 1; }
}

configure() {
  local name=$1
  shift
  step "$name" cmake -S "$work/$name" -B "$work/$name-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKRELLIX_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
}

cmake_lib() {
  local name=$1
  configure "$@" || return 1
  step "$name" cmake --build "$work/$name-build" -j "$jobs" || return 1
  step "$name" cmake --install "$work/$name-build"
}

sdl() {
  unpack libsdl2-2.26.5+dfsg-1 sdl || return 1
  # The subsystems the game uses; the rest is left out.
  cmake_lib sdl -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL2_DISABLE_UNINSTALL=ON -DSDL_CCACHE=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_VULKAN=OFF \
    -DSDL_OPENGLES=OFF -DSDL_RENDER_D3D=OFF -DSDL_OFFSCREEN=OFF -DSDL_LIBSAMPLERATE=OFF
}

codecs() {
  # Debian's zlib source lacks the Windows resource file its shared library needs: only the
  # static library is built, installed by hand under the name libpng looks for.
  unpack zlib-1_1.2.13.dfsg-1 zlib || return 1
  configure zlib || return 1
  step zlib cmake --build "$work/zlib-build" -j "$jobs" --target zlibstatic || return 1
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$work/zlib-build/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$work/zlib-build/zconf.h" "$work/zlib/zlib.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  printf '%s\n' "prefix=$prefix" 'Name: zlib' 'Description: zlib compression library' \
    'Version: 1.2.13' 'Libs: -L${prefix}/lib -lz' 'Cflags: -I${prefix}/include' \
    >"$prefix/lib/pkgconfig/zlib.pc"
  unpack libpng1.6-1.6.39-2+deb12u5 png || return 1
  cmake_lib png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" || return 1
  unpack libogg-1.3.5-3 ogg || return 1
  cmake_lib ogg -DINSTALL_DOCS=OFF || return 1
  unpack libvorbis-1.3.7-1 vorbis || return 1
  cmake_lib vorbis || return 1
  unpack libsamplerate-0.2.2-3 samplerate || return 1
  cmake_lib samplerate -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON
}

# pixman builds with its own configure script, given the toolchain file's compilers.
pixman() {
  unpack pixman-0.42.2-1 pixman || return 1
  cd "$work/pixman"
  step pixman ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared \
    --enable-static --disable-gtk --disable-libpng --disable-openmp \
    --disable-dependency-tracking CC=x86_64-w64-mingw32-gcc-posix \
    AR=x86_64-w64-mingw32-gcc-ar-posix RANLIB=x86_64-w64-mingw32-gcc-ranlib-posix \
    CFLAGS=-O2 || return 1
  step pixman make -C pixman -j "$jobs" libpixman-1.la || return 1
  step pixman make -C pixman install-libLTLIBRARIES install-libpixmanincludeHEADERS || return 1
  step pixman make install-pkgconfigDATA
}

# SDL's configure is long and serial: the other libraries build beside it.
sdl &
sdl_job=$!
codecs_ok=0 pixman_ok=0
codecs || codecs_ok=$?
(pixman) || pixman_ok=$?
sdl_ok=0
wait "$sdl_job" || sdl_ok=$?
if ((sdl_ok || codecs_ok || pixman_ok)); then
  echo "The Windows libraries failed to build (logs were in $logs)" >&2
  exit 1
fi

# The static libraries, their headers and .pc files are all the game needs.
rm -rf "$prefix/share" "$prefix/bin" "$prefix/cmake" "$prefix/lib/cmake" "$prefix/lib/libpng"
rm -f "$prefix"/lib/*.dll.a "$prefix"/lib/*.la
sed -n '/^packages=(/,/^)/{/^ /p}' "$here/../fetch_sources.sh" | tr -d ' ' >"$prefix/VERSIONS"
(cd "$prefix" && find . -type f ! -name .sha256 ! -name .complete -print0 | sort -z |
  xargs -0 sha256sum >.sha256)
touch "$prefix/.complete"
echo "$prefix"
