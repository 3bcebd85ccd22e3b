#!/usr/bin/env bash
# The Windows release as a player downloads it: release_test.sh <zip> <objdump>. One folder
# holding krellix.exe, README.txt and LICENSE.txt (when the clone has a licence) and nothing
# else; the program a window of its own, with its icon and version information, and asking
# for no DLL but the system's.
set -euo pipefail
zip=$(realpath "$1") objdump=$2 source=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
name=$(basename "$zip" .zip)
want="$name/ $name/README.txt $name/krellix.exe"
[[ -f "$source/LICENSE" ]] && want="$want $name/LICENSE.txt"
have=$(cmake -E tar tf "$zip" | sort | xargs)
want=$(echo "$want" | tr ' ' '\n' | sort | xargs)
[[ "$have" == "$want" ]] || fail "the archive holds [$have], not [$want]"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
exe=$work/$name/krellix.exe
info=$("$objdump" -p "$exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$info" || fail "krellix.exe opens a console"
# The system's own DLLs, which every Windows has.
system='^(ADVAPI32|GDI32|IMM32|KERNEL32|OLEAUT32|SHELL32|USER32|VERSION|WINMM|msvcrt|ole32|SETUPAPI|dinput8|dxguid|CFGMGR32|opengl32)\.dll$'
while read -r dll; do
  grep -Eiq "$system" <<<"$dll" || fail "krellix.exe needs $dll, which Windows does not bring"
done < <(grep 'DLL Name:' <<<"$info" | awk '{ print $3 }')
# Its resources: the icon, the version information and the manifest.
resources=$("$objdump" -h "$exe" | awk '$2 == ".rsrc"')
[[ -n "$resources" ]] || fail "krellix.exe has no resources"
strings -el "$exe" | grep -q '^Krellix$' || fail "krellix.exe has no product name"
strings -el "$exe" | grep -qx '[0-9]*\.[0-9]*' || fail "krellix.exe has no version"
grep -q 'PerMonitorV2' <(strings "$exe") || fail "krellix.exe has no manifest"
echo "release: $(stat -c %s "$zip") bytes zipped, krellix.exe $(stat -c %s "$exe") bytes"
