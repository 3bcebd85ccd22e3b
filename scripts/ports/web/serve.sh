#!/usr/bin/env bash
# Serves the browser release (build-web/release, or the folder given) on 127.0.0.1 and prints
# the address; the port is 8080 unless KRELLIX_WEB_PORT says otherwise (0: any free one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec node "$here/serve.mjs" "${1:-$root/build-web/release}" "${KRELLIX_WEB_PORT:-8080}"
