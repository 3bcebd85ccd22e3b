#!/usr/bin/env bash
# The browser build as CI runs it: builds the release, serves it on 127.0.0.1 and drives
# Debian's chromium headless through the player's-eye scenarios: e2e/scenario.mjs (the keys),
# e2e/touch.mjs (a touch screen, upright and on its side), e2e/page.mjs (the page around the
# game), e2e/tabs.mjs (two tabs at once), and through the conformance cases
# (e2e/conformance.mjs). The figures each measured go to build-web/<scenario>.json.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
release=$("$here/build.sh")
build=$(dirname "$release")
# What a browser fetches, as a host that compresses would send it.
total=0
while IFS= read -r f; do
  size=$(gzip -9 -c "$f" | wc -c)
  total=$((total + size))
  echo "web release: ${f#"$release"/} $(stat -c %s "$f") bytes, $size gzipped"
done < <(find "$release" -type f | sort)
echo "web release: $total bytes gzipped in all"
krellix_web_serve "$release" "$build/serve.log"
cd "$build"
failed=0
for scenario in scenario touch page tabs; do
  node "$here/e2e/$scenario.mjs" "$krellix_web_address" "$build/$scenario.json" || failed=1
done
# The cases every system meets alike (tests/conformance/cases.txt), as the browser has them.
node "$here/e2e/conformance.mjs" "$krellix_web_address" || failed=1
exit $failed
