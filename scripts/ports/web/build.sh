#!/usr/bin/env bash
# Builds the browser release, installing what is missing: build-web/release/ (index.html, the
# game's krellix.js and krellix.wasm, the page's script and icon), static files that any web
# host serves as they are. KRELLIX_WEB_BUILD names another build folder. Prints the release
# folder; scripts/ports/web/serve.sh serves it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
krellix_web_deps >&2
prefix=$("$here/build_libs.sh")
build=${KRELLIX_WEB_BUILD:-$krellix_web_root/build-web}
# Only the libraries built for the browser are looked for.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
unset PKG_CONFIG_PATH
emcmake cmake -S "$krellix_web_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKRELLIX_TESTS=OFF -DKRELLIX_BENCH=OFF -DKRELLIX_TOOLS=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$build" -j "${KRELLIX_JOBS:-$(nproc)}" >&2
echo "$build/release"
