#!/usr/bin/env bash
# The browser build as CI runs it: builds the release, serves it on 127.0.0.1 and drives
# Debian's chromium headless through the player's-eye scenarios: e2e/scenario.mjs (the keys),
# e2e/touch.mjs (a touch screen, upright and on its side), e2e/page.mjs (the page around the
# game). The figures each measured go to build-web/<scenario>.json.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
release=$("$here/build.sh")
build=$(dirname "$release")
# What a browser fetches, as a host that compresses would send it.
total=0
for f in "$release"/*; do
  size=$(gzip -9 -c "$f" | wc -c)
  total=$((total + size))
  echo "web release: $(basename "$f") $(stat -c %s "$f") bytes, $size gzipped"
done
echo "web release: $total bytes gzipped in all"
# The scenario's driver, at the version its lock file pins.
(cd "$here/e2e" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
log=$build/serve.log
node "$here/serve.mjs" "$release" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
address=
for _ in $(seq 100); do
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$log" || true)
  [[ -n "$address" ]] && break
  sleep 0.1
done
[[ -n "$address" ]] || { cat "$log" >&2; echo "the release could not be served" >&2; exit 1; }
cd "$build"
failed=0
for scenario in scenario touch page; do
  node "$here/e2e/$scenario.mjs" "$address" "$build/$scenario.json" || failed=1
done
exit $failed
