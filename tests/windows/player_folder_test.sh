#!/usr/bin/env bash
# player_folder_test.sh <krellix_tests.exe>: the Windows saved files under wine in a program
# folder the player may not write (what Program Files is for a player), holding an
# administrator's config and scores. Wine runs as root here, and root may write anything: it
# runs without the write override (CAP_DAC_OVERRIDE), so the folder's own permissions hold.
set -u
tests=$1
wine=$(cd "$(dirname "$0")/../../scripts/ports/windows" && pwd)/wine.sh
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
app=$dir/app
mkdir "$app"
printf '\0\0\0\0\0\0\0\1' >"$app/config"
printf '4\r\nADMIN\r\n' >"$app/scores"
chmod 444 "$app/config" "$app/scores"
chmod 555 "$app"
before=$(ls -la --time-style=full-iso "$app")
as_player=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "skipped: no setpriv to drop root's override"; exit 77; }
  as_player=(setpriv --bounding-set=-dac_override,-dac_read_search --)
fi
# A wine server started with the override would make the files for us: wait for it to end,
# so that this run's own server starts without it.
"$wine" --ended
KRELLIX_READ_ONLY_FOLDER="Z:${app//\//\\}" "${as_player[@]}" "$wine" "$tests" \
  --gtest_filter=WindowsFiles.DISABLED_AProgramFolderThePlayerMayNotWrite* \
  --gtest_also_run_disabled_tests --gtest_brief=1 || fail "the test program failed"
"$wine" --ended
[[ "$(ls -la --time-style=full-iso "$app")" == "$before" ]] || fail "the program's folder changed"
echo "ok: the files went to %LOCALAPPDATA%\\Krellix, the program's folder stayed as it was"
