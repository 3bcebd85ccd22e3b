#!/usr/bin/env bash
# installed_test.sh install <build folder> | archive <build folder>
# Installs the game into a temporary prefix, with `cmake --install` or by unpacking the release
# archive that `cpack -G TGZ` makes, and checks what a player and a desktop find there: the
# program in lib/krellix with bin/krellix a link to it, the desktop entry, the AppStream file and
# the icons (both validated), the README and the licence (in the .deb as well). Then it starts
# the installed program headless through the link, from another folder, asks it to quit, and
# checks that "config" and "scores" were written beside the real program and nowhere else.
set -euo pipefail
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
case "$mode" in
  install)
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
      fail "cmake --install: $(cat "$work/install.log")"
    ;;
  archive)
    # A folder of its own, so that tests running side by side never share a package.
    (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$work/package" \
      >"$work/cpack.log") || fail "cpack: $(cat "$work/cpack.log")"
    archives=("$work"/package/krellix-*-Linux.tar.gz)
    [[ -f "${archives[0]}" ]] || fail "no archive in $(ls "$work/package")"
    echo "archive ${archives[0]##*/}:"
    tar -tzvf "${archives[0]}" | awk '{print "  " $1, $3, $6, $7, $8}'
    mkdir -p "$prefix"
    tar -xzf "${archives[0]}" -C "$prefix" --strip-components=1
    # The .deb carries the same documents.
    (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" \
      >"$work/cpack-deb.log") || fail "cpack -G DEB: $(cat "$work/cpack-deb.log")"
    debs=("$work"/deb/krellix_*.deb)
    [[ -f "${debs[0]}" ]] || fail "no .deb in $(ls "$work/deb")"
    listing=$(dpkg-deb -c "${debs[0]}")
    for doc in README.md LICENSE; do
      grep -q " \./usr/share/doc/krellix/$doc\$" <<<"$listing" ||
        fail "the .deb has no /usr/share/doc/krellix/$doc"
    done
    ;;
  *) fail "usage: $0 install|archive <build folder>" ;;
esac

echo "installed tree:"
(cd "$prefix" && find . -mindepth 1 | sort | sed 's/^/  /')

# The program and its link.
[[ -x "$prefix/lib/krellix/krellix" && ! -L "$prefix/lib/krellix/krellix" ]] ||
  fail "lib/krellix/krellix is not a program"
[[ -L "$prefix/bin/krellix" ]] || fail "bin/krellix is not a symbolic link"
[[ $(readlink "$prefix/bin/krellix") == ../lib/krellix/krellix ]] ||
  fail "bin/krellix points to $(readlink "$prefix/bin/krellix")"
# Every asset is built in: the program's folder holds the program alone.
[[ $(ls -A "$prefix/lib/krellix") == krellix ]] || fail "lib/krellix holds $(ls -A "$prefix/lib/krellix")"

# The desktop's files.
desktop=$prefix/share/applications/krellix.desktop
metainfo=$prefix/share/metainfo/org.krellix.krellix.metainfo.xml
[[ -f "$desktop" && -f "$metainfo" ]] || fail "desktop entry or AppStream file missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
grep -qx 'Icon=krellix' "$desktop" || fail "the desktop entry names another icon"
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/krellix.png
  [[ $(identify -format '%wx%h %[channels]' "$icon") == "${size}x${size} srgba" ]] ||
    fail "$icon: $(identify -format '%wx%h %[channels]' "$icon")"
done
[[ -f "$prefix/share/doc/krellix/README.md" ]] || fail "no README"
license=$prefix/share/doc/krellix/LICENSE
[[ -f "$license" ]] || fail "no LICENSE"
[[ $(head -n1 "$license") == "MIT License" ]] || fail "LICENSE is not the MIT licence"
grep -qx 'Copyright (c) 2026 the Krellix developers' "$license" || fail "LICENSE names no holder"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "AppStream names no licence"

# Started through the link from elsewhere and asked to quit as a desktop asks; the game saves
# at the end of the first frame after the intro.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$prefix/bin/krellix" >"$work/out" 2>"$work/err" \
  </dev/null &
pid=$!
quit_orderly "$pid" 120 || case $? in
  1) fail "the program ended before it was asked to: $(cat "$work/err")" ;;
  *) fail "still running 120 s after SIGTERM" ;;
esac
[[ $quit_status -eq 0 ]] || fail "exit status $quit_status; stderr: $(cat "$work/err")"
for f in config scores; do
  [[ -s "$prefix/lib/krellix/$f" ]] || fail "no $f beside the program"
  [[ ! -e "$prefix/bin/$f" ]] || fail "$f beside the link"
  [[ ! -e "$elsewhere/$f" ]] || fail "$f in the folder it was started from"
done
echo "the program's folder after the run:"
ls -l "$prefix/lib/krellix" | sed 's/^/  /'

echo "ok ($mode)"
