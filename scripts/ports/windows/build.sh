#!/usr/bin/env bash
# The one command for the Windows release: installs what is missing, builds the libraries
# (or takes them from their cache, build_libs.sh), cross-builds the game and packs
# <build>/krellix-<version>-windows-x64.zip. --tests also builds the tests that run under wine
# (ctest in the build folder runs them). The build folder is $KRELLIX_WINDOWS_BUILD, by
# default build-windows in the clone. Prints the archive's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
cd "$root"
tests=OFF
[[ "${1:-}" == --tests ]] && tests=ON
scripts/deps.sh windows >&2
prefix=$(scripts/ports/windows/build_libs.sh)
build=${KRELLIX_WINDOWS_BUILD:-build-windows}
cores=$(nproc)
jobs=${KRELLIX_JOBS:-$((cores < 6 ? cores : 6))}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/scripts/ports/windows/toolchain.cmake" \
  -DKRELLIX_WINDOWS_PREFIX="$prefix" -DKRELLIX_TESTS=$tests -DKRELLIX_BENCH=OFF \
  -DKRELLIX_TOOLS=OFF >&2
cmake --build "$build" -j "$jobs" >&2
ls "$build"/krellix-*-windows-x64.zip
