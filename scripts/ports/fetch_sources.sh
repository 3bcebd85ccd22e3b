#!/usr/bin/env bash
# Brings the sources of the libraries the Windows and browser builds compile themselves, from
# Debian's source packages of the versions the Linux build uses, into a cache folder outside
# the clone: $KRELLIX_PORT_CACHE (default ~/.cache/krellix-ports)/src/<package>-<version>/.
# A folder already there and complete (it holds a .complete mark) is kept; anything else is
# fetched again. Prints the cache's source folder.
set -euo pipefail

cache=${KRELLIX_PORT_CACHE:-$HOME/.cache/krellix-ports}
src=$cache/src
mkdir -p "$src"

# package=version, as the Linux build uses them (libpng and zlib pinned to the main suite's,
# whose files are there; the security suite's are not).
packages=(
  libsdl2=2.26.5+dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  zlib=1:1.2.13.dfsg-1
  libogg=1.3.5-3
  libvorbis=1.3.7-1
  libsamplerate=0.2.2-3
  pixman=0.42.2-1
)

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src entries: the same archives and suites as the binary ones.
ensure_deb_src() {
  if apt-get source --download-only --print-uris libogg >/dev/null 2>&1; then return; fi
  local list=/etc/apt/sources.list.d/krellix-deb-src.sources
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ "$f" == "$list" ]] && continue
    sed -e 's/^Types: deb$/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  as_root install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  as_root apt-get update -qq
}

need=()
for pv in "${packages[@]}"; do
  name=${pv%%=*}
  version=${pv#*=}
  dir=$src/$name-${version//:/_}
  [[ -f "$dir/.complete" ]] || need+=("$pv")
done

if [[ ${#need[@]} -gt 0 ]]; then
  ensure_deb_src
  for pv in "${need[@]}"; do
    name=${pv%%=*}
    version=${pv#*=}
    dir=$src/$name-${version//:/_}
    rm -rf "$dir"
    mkdir -p "$dir"
    # pixman's Debian diff is missing from the archive; its upstream tarball is enough.
    (cd "$dir" && apt-get source --download-only -qq "$pv" >/dev/null 2>&1) || true
    ls "$dir"/*.orig.tar.* >/dev/null 2>&1 || { echo "could not fetch $pv" >&2; exit 1; }
    touch "$dir/.complete"
  done
fi
echo "$src"
