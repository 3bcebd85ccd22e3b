# Sourced by the ports' builds: the one list of the libraries the Windows and browser builds
# compile themselves, from Debian's source packages, and how their sources are fetched,
# checked and unpacked.
#
# Each line: the source package, its Debian version, the SHA-256 of its .dsc, and whether
# Debian's changes are applied ("debian") or the archive lacks them ("upstream": pixman's
# diff is not to be had, and its upstream tarball, checked against the .dsc, is built as it
# stands). The .dsc names the checksums of its other files, and each file is checked against
# them whenever it is used. The versions are the ones the Linux build uses
# (scripts/ports/check_versions.sh compares them); libpng and zlib are pinned to the main
# suite's, whose files are there, the security suite's are not.
krellix_libraries=(
  "libsdl2 2.26.5+dfsg-1 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136 debian"
  "libpng1.6 1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188 debian"
  "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8 debian"
  "libogg 1.3.5-3 dd0bac7c6961f95290250f82940aba93582edc3924372afc8fd310af5db995a0 debian"
  "libvorbis 1.3.7-1 b25d27beb9162607c95cf58aa2b764d110bd1a1568d3926a96c523320b49171f debian"
  "libsamplerate 0.2.2-3 364aee9f8033c795cecbb3cbc1659f795487f535d3523bc4ec6f3790ba66c74f debian"
  "pixman 0.42.2-1 393302f5ba22d1206c456902baa02cdd577cb74fe35ec6659f587cce67b91b3d upstream"
)

krellix_port_cache=${KRELLIX_PORT_CACHE:-$HOME/.cache/krellix-ports}
krellix_sources=$krellix_port_cache/src

# The list's line of one package, split into lib_name, lib_version, lib_dsc_sha256, lib_patches
# and lib_dir (its folder in the cache of sources).
krellix_library() {
  local line
  for line in "${krellix_libraries[@]}"; do
    read -r lib_name lib_version lib_dsc_sha256 lib_patches <<<"$line"
    if [[ "$lib_name" == "$1" ]]; then
      lib_dir=$krellix_sources/$lib_name-${lib_version//:/_}
      return 0
    fi
  done
  echo "no library named $1 in scripts/ports/libraries.sh" >&2
  return 1
}

# What the cache of built libraries is keyed by: the list and the recipe of the source side.
krellix_libraries_key_text() {
  printf '%s\n' "${krellix_libraries[@]}"
  cat "${BASH_SOURCE[0]}"
}

krellix_as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src entries: the same archives and suites as the binary ones.
krellix_ensure_deb_src() {
  if apt-get source --download-only --print-uris libogg >/dev/null 2>&1; then return; fi
  local list=/etc/apt/sources.list.d/krellix-deb-src.sources f tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ "$f" == "$list" ]] && continue
    sed -e 's/^Types: deb$/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  krellix_as_root install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  krellix_as_root apt-get update -qq
}

# The files a package's build needs, one a line: "<sha256> <name>" as its .dsc lists them;
# the Debian changes only where they are applied.
krellix_needed_files() {
  local dsc=$1
  sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc" | while read -r sum _ file; do
    if [[ "$lib_patches" == upstream && "$file" != *.orig.tar.* ]]; then continue; fi
    echo "$sum $file"
  done
}

# Checks the package's files in `dir` (the cache's folder by default): the .dsc against the
# list, every file needed against the .dsc. Says what is wrong and fails otherwise.
krellix_check_sources() {
  local dir=${1:-$lib_dir} dsc sum file
  dsc=$dir/${lib_name}_${lib_version#*:}.dsc
  [[ -f "$dsc" ]] || { echo "$lib_name $lib_version: no $(basename "$dsc") in $dir" >&2; return 1; }
  sum=$(sha256sum "$dsc" | cut -d' ' -f1)
  if [[ "$sum" != "$lib_dsc_sha256" ]]; then
    echo "$lib_name $lib_version: $dsc has SHA-256 $sum, the list says $lib_dsc_sha256" >&2
    return 1
  fi
  local needed
  needed=$(krellix_needed_files "$dsc")
  [[ -n "$needed" ]] || { echo "$lib_name $lib_version: $dsc lists no files" >&2; return 1; }
  while read -r sum file; do
    if [[ ! -f "$dir/$file" ]]; then
      echo "$lib_name $lib_version: $file is missing" >&2
      return 1
    fi
    if [[ "$(sha256sum "$dir/$file" | cut -d' ' -f1)" != "$sum" ]]; then
      echo "$lib_name $lib_version: $file does not have the checksum its .dsc gives" >&2
      return 1
    fi
  done <<<"$needed"
}

# Brings every package's sources into the cache, each checked; fetched into a new folder and
# moved into place only once it checks. Fails saying which package could not be had.
krellix_fetch_sources() {
  mkdir -p "$krellix_sources"
  local line ensured=0 tmp log
  for line in "${krellix_libraries[@]}"; do
    krellix_library "${line%% *}"
    krellix_check_sources 2>/dev/null && continue
    ((ensured)) || { krellix_ensure_deb_src; ensured=1; }
    tmp=$(mktemp -d "$krellix_sources/.fetch.XXXXXX")
    log=$tmp/.log
    # apt-get stops at the first file it cannot fetch (pixman's diff) but keeps the others:
    # whatever it says, the files are checked next, and only those are taken.
    if ! (cd "$tmp" && apt-get source --download-only -qq "$lib_name=$lib_version") >"$log" 2>&1 &&
      [[ "$lib_patches" == debian ]]; then
      echo "could not fetch $lib_name $lib_version:" >&2
      cat "$log" >&2
      rm -rf "$tmp"
      return 1
    fi
    if ! krellix_check_sources "$tmp"; then
      echo "the sources fetched for $lib_name $lib_version do not check (apt-get said:)" >&2
      cat "$log" >&2
      rm -rf "$tmp"
      return 1
    fi
    rm -f "$log"
    touch "$tmp/.complete"  # what the recipe before this list took as checked
    rm -rf "$lib_dir"
    mv "$tmp" "$lib_dir"
  done
}

# Unpacks a package's checked sources into `dest` with Debian's changes applied (dpkg-source
# checks the files against the .dsc again), or for a package the list marks "upstream", its
# checked upstream tarball. Fails with a message when it cannot.
krellix_unpack() {
  krellix_library "$1" || return 1
  local dest=$2 log
  krellix_check_sources || return 1
  rm -rf "$dest"
  log=$(mktemp)
  if [[ "$lib_patches" == debian ]]; then
    if ! dpkg-source -x "$lib_dir/${lib_name}_${lib_version#*:}.dsc" "$dest" >"$log" 2>&1; then
      echo "$lib_name $lib_version: Debian's changes could not be applied:" >&2
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
  else
    mkdir -p "$dest"
    if ! tar -xf "$lib_dir"/*.orig.tar.* -C "$dest" --strip-components=1 >"$log" 2>&1; then
      echo "$lib_name $lib_version: its source could not be unpacked:" >&2
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
  fi
  rm -f "$log"
}

# Builds into a cache folder only once: under the lock of that folder, checks with `intact`,
# and otherwise runs `build <folder>` into a new folder beside it and moves that into place.
# build gets the folder's final path as well, for the files that name it (.pc files).
# Usage: krellix_cached_build <folder> <intact function> <build function>
krellix_cached_build() {
  local prefix=$1 intact=$2 build=$3 lock tmp
  mkdir -p "$(dirname "$prefix")"
  lock=$prefix.lock
  exec {lock_fd}>"$lock"
  flock "$lock_fd"
  if "$intact" "$prefix"; then
    exec {lock_fd}>&-
    return 0
  fi
  tmp=$(mktemp -d "$prefix.building.XXXXXX")
  # Run apart, so that the build stops at its first failure (set -e does not hold in a
  # function tried in a condition).
  local status=0
  "$build" "$tmp" "$prefix" &
  wait $! || status=$?
  if ((status)); then
    rm -rf "$tmp"
    exec {lock_fd}>&-
    return 1
  fi
  rm -rf "$prefix"
  mv "$tmp" "$prefix"
  exec {lock_fd}>&-
}
