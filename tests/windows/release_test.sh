#!/usr/bin/env bash
# The Windows release as a player downloads it:
#   release_test.sh <zip> <objdump> <source> <version> <Windows' version>
# One folder holding krellix.exe, README.txt and LICENSE.txt (when the clone has a licence)
# and nothing else; the program a window of its own, with its icon, its manifest and its
# version information, and asking for no DLL but the system's; the README plain text with
# Windows' line ends; and the setup program beside the archive. The program, the setup
# program and the README give one version, in text and in numbers.
set -euo pipefail
zip=$(realpath "$1") objdump=$2 source=$3 version=$4 windows_version=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
# A program's version information: its four numbers, then the text of its file and product
# versions.
versions() {
  local at
  at=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$1" | head -1 | cut -d: -f1)
  [[ -n "$at" ]] || fail "$(basename "$1") has no version numbers"
  # Each version is two 32-bit numbers, each the high then the low of two 16-bit halves.
  LC_ALL=C od -An -tu2 -j $((at + 8)) -N16 "$1" | awk '{ printf "%s.%s.%s.%s %s.%s.%s.%s", $2, $1, $4, $3, $6, $5, $8, $7 }'
  strings -el "$1" | grep -A1 -x -e FileVersion -e ProductVersion | grep -v -x -e FileVersion \
    -e ProductVersion -e -- | xargs printf ' %s'
}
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
grep -q 'PerMonitorV2' <(strings "$exe") || fail "krellix.exe has no manifest"
grep -q '<longPathAware[^>]*>true</longPathAware>' <(strings "$exe") ||
  fail "krellix.exe's manifest does not take long paths"
want_versions="$windows_version $windows_version $windows_version $windows_version"
have_versions=$(versions "$exe")
[[ "$have_versions" == "$want_versions" ]] ||
  fail "krellix.exe's versions (file, product, in numbers then in text) are [$have_versions]," \
    "not [$want_versions]"

# The README as Windows' Notepad shows it: plain text, every line ended by CR LF.
readme=$work/$name/README.txt
lines=$(wc -l <"$readme")
[[ $lines -gt 20 && $(grep -c $'\r$' "$readme") -eq $lines ]] ||
  fail "README.txt's lines do not all end in CR LF"
[[ $(tail -c 2 "$readme" | od -An -tx1 | xargs) == "0d 0a" ]] || fail "README.txt's last line is open"
head -1 "$readme" | grep -qx "Krellix $version for Windows"$'\r' ||
  fail "README.txt does not start with the release's name and version"
grep -q "$windows_version" "$readme" || fail "README.txt does not give Windows' version $windows_version"
! grep -Eq '^(#|\||```)|\./play\.sh|\]\(' "$readme" || fail "README.txt is Markdown, or the Linux README"
for topic in 'Space' 'joypad' '%LOCALAPPDATA%\Krellix' 'Uninstall'; do
  grep -qF "$topic" "$readme" || fail "README.txt says nothing of $topic"
done

# The setup program beside the archive, of the same version.
setup=${zip%.zip}-setup.exe
[[ -f "$setup" ]] || fail "there is no setup program beside the archive ($setup)"
info=$("$objdump" -p "$setup")
grep -q 'Subsystem.*(Windows GUI)' <<<"$info" || fail "the setup program opens a console"
have_versions=$(versions "$setup")
[[ "$have_versions" == "$want_versions" ]] ||
  fail "the setup program's versions are [$have_versions], not [$want_versions]"
echo "release: $(stat -c %s "$zip") bytes zipped, krellix.exe $(stat -c %s "$exe") bytes," \
  "the setup program $(stat -c %s "$setup") bytes"
