#!/usr/bin/env bash
# Builds Krellix with its tests (installing what is missing) and runs every test headless.
# KRELLIX_SANITIZE=1 builds and runs the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of its own. That build leaves out the benchmarks and
# the asset generators: the plain build already runs the benchmarks' smoke test and regenerates
# every asset byte for byte, and the suite run twice over would only spend the time again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
build=build
extra=()
if [[ "${KRELLIX_SANITIZE:-0}" == 1 ]]; then
  build=build-sanitize
  extra=(-DKRELLIX_SANITIZE=ON -DKRELLIX_BENCH=OFF -DKRELLIX_TOOLS=OFF)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
