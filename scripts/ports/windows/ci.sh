#!/usr/bin/env bash
# CI's Windows part, after the Linux suite (./test.sh, which leaves the Linux build in build/):
# builds the Windows release with its tests (build.sh --tests), runs the tests that need no
# display under wine and checks the archive, then plays the archive's own krellix.exe under
# wine in Xvfb (the Linux build's wine.* scenarios), and installs the setup program under wine,
# plays the installed game from its Start-menu entry and uninstalls it (wine.WindowsSetup.*).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
cd "$root"
build=${KRELLIX_WINDOWS_BUILD:-build-windows}
zip=$(scripts/ports/windows/build.sh --tests)
(cd "$build" && ctest --output-on-failure -j "$(nproc)")

# What a player unpacks is what is played.
played=$root/$build/played
rm -rf "$played"
mkdir -p "$played"
(cd "$played" && cmake -E tar xf "$root/$zip")
exe=$(ls "$played"/*/krellix.exe)
setup=$root/${zip%.zip}-setup.exe
cmake -S . -B build -DKRELLIX_WINDOWS_EXE="$exe" -DKRELLIX_WINDOWS_SETUP="$setup" >/dev/null
cmake --build build --target krellix_wine_e2e
(cd build && ctest -R '^wine\.' --output-on-failure)
