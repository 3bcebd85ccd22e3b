#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for id, dpkg-query, sudo and apt-get: nothing is run when
# everything is there; root installs directly, a user through sudo with the non-interactive
# setting kept past sudo, and a user without sudo is told in one line what to run as root.
set -euo pipefail
deps=$(cd "$(dirname "$0")/../../scripts" && pwd)/deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stubs=$work/bin
mkdir -p "$stubs"
# Only bash's builtins inside the stand-ins: the PATH holds nothing else.
cat >"$stubs/id" <<'S'
#!/bin/bash
echo "$STUB_UID"
S
cat >"$stubs/dpkg-query" <<'S'
#!/bin/bash
for p in $STUB_MISSING; do [[ "${!#}" == "$p" ]] && exit 1; done
printf 'install ok installed'
S
cat >"$stubs/apt-get" <<'S'
#!/bin/bash
echo "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-unset} $*" >>"$STUB_LOG"
S
cat >"$stubs/sudo" <<'S'
#!/bin/bash
echo "sudo $*" >>"$STUB_LOG"
S
chmod +x "$stubs"/*

# run <uid> <missing packages> <with sudo: yes|no>; sets status, out, err and log.
run() {
  local path=$stubs
  if [[ $3 == no ]]; then
    path=$work/nosudo
    rm -rf "$path"
    mkdir -p "$path"
    cp "$stubs/id" "$stubs/dpkg-query" "$stubs/apt-get" "$path/"
  fi
  : >"$work/log"
  status=0
  env -i PATH="$path" STUB_UID="$1" STUB_MISSING="$2" STUB_LOG="$work/log" \
    /bin/bash "$deps" test >"$work/out" 2>"$work/err" || status=$?
  out=$(<"$work/out")
  err=$(<"$work/err")
  log=$(<"$work/log")
}

run 1000 "" no
[[ $status -eq 0 && -z "$out$err$log" ]] || fail "nothing missing: status $status, '$out$err$log'"

run 0 "xvfb sox" no
[[ $status -eq 0 ]] || fail "root: status $status: $err"
[[ "$log" == "apt-get DEBIAN_FRONTEND=unset update -qq
apt-get DEBIAN_FRONTEND=noninteractive install -y -qq --no-install-recommends xvfb sox" ]] ||
  fail "root ran: $log"

run 1000 "xvfb sox" yes
[[ $status -eq 0 ]] || fail "sudo: status $status: $err"
[[ "$log" == "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb sox" ]] ||
  fail "sudo ran: $log"

run 1000 "xvfb sox" no
[[ $status -ne 0 ]] || fail "no sudo: reported success"
[[ -z "$log" && -z "$out" ]] || fail "no sudo: ran '$log', said '$out'"
[[ $(wc -l <<<"$err") -eq 1 ]] || fail "no sudo: more than one line: $err"
[[ "$err" == *"as root, run: apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends xvfb sox" ]] ||
  fail "no sudo: said '$err'"
echo "deps.sh: all four cases as expected"
