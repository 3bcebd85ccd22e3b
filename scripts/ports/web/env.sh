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

# Installs the scenarios' driver at the version its lock file pins, and serves the release
# folder $1 on 127.0.0.1 (any free port, the server's output to the log $2) until the calling
# script ends: sets krellix_web_address.
krellix_web_serve() {
  local release=$1 log=$2 _
  (cd "$krellix_web_root/scripts/ports/web/e2e" &&
   npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  node "$krellix_web_root/scripts/ports/web/serve.mjs" "$release" 0 >"$log" 2>&1 &
  krellix_web_server=$!
  trap 'kill "$krellix_web_server" 2>/dev/null || true' EXIT
  krellix_web_address=
  for _ in $(seq 100); do
    krellix_web_address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$log" || true)
    [[ -n "$krellix_web_address" ]] && return 0
    sleep 0.1
  done
  cat "$log" >&2
  echo "the release could not be served" >&2
  exit 1
}
