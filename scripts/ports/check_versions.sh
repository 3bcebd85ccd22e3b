#!/usr/bin/env bash
# Compares the versions the ports build (scripts/ports/libraries.sh) with the Debian source
# versions of the -dev packages the Linux build compiles against, and says where they differ.
# Another Debian revision of the same upstream version (a security fix the other side does not
# have yet) is only named; another upstream version fails: the ports would then run other code
# than the Linux build does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/libraries.sh"

# The Linux build's -dev package of each source package.
declare -A dev=(
  [libsdl2]=libsdl2-dev [libpng1.6]=libpng-dev [zlib]=zlib1g-dev [libogg]=libogg-dev
  [libvorbis]=libvorbis-dev [libsamplerate]=libsamplerate0-dev [pixman]=libpixman-1-dev
)
upstream() {
  local v=${1#*:}
  echo "${v%-*}"
}
failed=0
for line in "${krellix_libraries[@]}"; do
  read -r name version _ _ <<<"$line"
  package=${dev[$name]:-}
  [[ -n "$package" ]] || { echo "FAIL: $name has no -dev package named here"; failed=1; continue; }
  installed=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package" 2>/dev/null || true)
  if [[ -z "$installed" ]]; then
    echo "FAIL: $package (the Linux build's $name) is not installed"
    failed=1
    continue
  fi
  read -r source linux <<<"$installed"
  if [[ "$source" != "$name" ]]; then
    echo "FAIL: $package comes from the source package $source, the ports build $name"
    failed=1
  elif [[ "$linux" == "$version" ]]; then
    echo "same: $name $version"
  elif [[ "$(upstream "$linux")" == "$(upstream "$version")" ]]; then
    echo "differs: $name: the ports build $version, the Linux build has $linux ($package)"
  else
    echo "FAIL: $name: the ports build $version, the Linux build has $linux ($package)"
    failed=1
  fi
done
exit $failed
