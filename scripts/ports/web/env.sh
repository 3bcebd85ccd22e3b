# Sourced by the browser build's scripts: installs what they need when it is missing (as root
# or through sudo) and sets up Debian's emscripten.
krellix_web_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

krellix_as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Debian's emscripten and chromium, dpkg-source for the libraries' sources, npm for the
# browser tests' driver.
krellix_web_deps() {
  local wanted=(emscripten chromium dpkg-dev cmake ninja-build pkg-config)
  command -v npm >/dev/null 2>&1 || wanted+=(npm)
  local missing=() p status
  for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}"
  krellix_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  krellix_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# emcc -O2 runs its JavaScript optimiser under node, which finds Debian's acorn only here.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
krellix_port_cache=${KRELLIX_PORT_CACHE:-$HOME/.cache/krellix-ports}
