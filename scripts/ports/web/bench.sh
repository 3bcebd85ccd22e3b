#!/usr/bin/env bash
# The browser build's main-thread benchmark: builds the release, serves it on 127.0.0.1 and
# measures a frame of play against a floor page that only fills a 1024 x 768 canvas and calls
# putImageData (e2e/bench.mjs), side by side in one headless chromium. The figures go to
# build-web/bench.json. [seconds per span, 5]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
release=$("$here/build.sh")
build=$(dirname "$release")
krellix_web_serve "$release" "$build/serve.log"
cd "$build"
node "$here/e2e/bench.mjs" "$krellix_web_address" "$build/bench.json" "${1:-5}"
