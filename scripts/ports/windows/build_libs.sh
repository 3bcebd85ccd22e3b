#!/usr/bin/env bash
# Builds the libraries the Windows program links statically (SDL2, zlib, libpng, libogg,
# libvorbis, libsamplerate, pixman) from Debian's source packages (scripts/ports/libraries.sh:
# their versions and checksums, Debian's changes applied), with the project's toolchain file,
# into a cache folder outside the clone:
#   $KRELLIX_PORT_CACHE (default ~/.cache/krellix-ports)/windows-x64/<key>/
# The key is made from the list of libraries, this recipe, the toolchain file and the
# compilers' and CMake's versions, so a change of any of them builds anew. A folder is used
# only when it is complete and every file in it still has the bytes it was built with; a
# missing or damaged one is built again, beside it under a temporary name and moved into
# place, under the lock of that folder.
# Only what the game needs is built: static libraries and headers, no programs, tests or docs.
# Prints the prefix.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/toolchain.cmake
source "$here/../libraries.sh"
cache=$krellix_port_cache
export KRELLIX_PORT_CACHE=$cache
cores=$(nproc)
jobs=${KRELLIX_JOBS:-$((cores < 6 ? cores : 6))}

krellix_fetch_sources
key=$( (krellix_libraries_key_text; cat "$0" "$toolchain"
        x86_64-w64-mingw32-gcc-posix --version | sed -n 1p
        x86_64-w64-mingw32-g++-posix --version | sed -n 1p
        cmake --version | sed -n 1p) | sha256sum | cut -c1-16)
final=$cache/windows-x64/$key

intact() {
  [[ -f "$1/.complete" && -f "$1/.sha256" ]] && (cd "$1" && sha256sum --quiet --status -c .sha256)
}

# The source of one package, checked, with Debian's changes applied.
unpack() {
  krellix_unpack "$1" "$work/$2" 2>>"$logs/$2" || { tail -30 "$logs/$2" >&2; return 1; }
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
  unpack libsdl2 sdl || return 1
  # The subsystems the game uses; the rest is left out.
  cmake_lib sdl -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL2_DISABLE_UNINSTALL=ON -DSDL_CCACHE=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_VULKAN=OFF \
    -DSDL_OPENGLES=OFF -DSDL_RENDER_D3D=OFF -DSDL_OFFSCREEN=OFF -DSDL_LIBSAMPLERATE=OFF
}

codecs() {
  # Debian's zlib source lacks the Windows resource file its shared library needs: only the
  # static library is built, installed by hand under the name libpng looks for.
  unpack zlib zlib || return 1
  configure zlib || return 1
  step zlib cmake --build "$work/zlib-build" -j "$jobs" --target zlibstatic || return 1
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$work/zlib-build/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$work/zlib-build/zconf.h" "$work/zlib/zlib.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  printf '%s\n' "prefix=$prefix" 'Name: zlib' 'Description: zlib compression library' \
    'Version: 1.2.13' 'Libs: -L${prefix}/lib -lz' 'Cflags: -I${prefix}/include' \
    >"$prefix/lib/pkgconfig/zlib.pc"
  unpack libpng1.6 png || return 1
  cmake_lib png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" || return 1
  unpack libogg ogg || return 1
  cmake_lib ogg -DINSTALL_DOCS=OFF || return 1
  unpack libvorbis vorbis || return 1
  cmake_lib vorbis || return 1
  unpack libsamplerate samplerate || return 1
  cmake_lib samplerate -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON
}

# pixman builds with its own configure script, given the toolchain file's compilers.
pixman() {
  unpack pixman pixman || return 1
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

# The whole build, into the folder `prefix`; the .pc files, which name their folder, then
# name `final`, where it is moved.
build() {
  prefix=$1
  final=$2
  echo "Building the Windows libraries for $final" >&2
  work=$(mktemp -d "$cache/windows-x64/work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  logs=$work/logs
  mkdir -p "$logs"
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
    return 1
  fi

  # The static libraries, their headers and .pc files are all the game needs.
  rm -rf "$prefix/share" "$prefix/bin" "$prefix/cmake" "$prefix/lib/cmake" "$prefix/lib/libpng"
  rm -f "$prefix"/lib/*.dll.a "$prefix"/lib/*.la
  find "$prefix" -name '*.pc' -exec sed -i "s|$prefix|$final|g" {} +
  printf '%s\n' "${krellix_libraries[@]}" | cut -d' ' -f1,2 | tr ' ' = >"$prefix/VERSIONS"
  (cd "$prefix" && find . -type f ! -name .sha256 ! -name .complete -print0 | sort -z |
    xargs -0 sha256sum >.sha256)
  touch "$prefix/.complete"
  rm -rf "$work"
  trap - EXIT
}

krellix_cached_build "$final" intact build
echo "$final"
