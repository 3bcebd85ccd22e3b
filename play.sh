#!/usr/bin/env bash
# Builds Krellix (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh play
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DKRELLIX_TESTS=OFF -DKRELLIX_BENCH=OFF \
  -DKRELLIX_TOOLS=OFF >/dev/null
cmake --build build-play --target krellix
exec build-play/krellix
