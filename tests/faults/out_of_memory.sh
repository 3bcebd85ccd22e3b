#!/usr/bin/env bash
# out_of_memory.sh <program>
# Runs the program headless under a series of address-space limits (prlimit --as), each in a
# fresh application folder. Below what the program needs to start (the music alone is 40 MB),
# every run must stop with "Out of memory!" (no line break), status 255 and nothing saved,
# wherever the first allocation failed: in the C++ code, in a library or on a decoding thread.
# At the larger limits the run may also get through: asked to quit, it then ends with status 0
# and saves both files. Asked while it still loads, it may also run out on the way out, after
# one file or both were saved: "Out of memory!" and status 255 again, each file saved whole
# (a fresh folder's defaults). A crash, any other message, or a file saved otherwise fails.
# Below what it needs the program is never asked to quit: it must end by itself, and a request
# sent meanwhile could only race its own way out.
set -u
source "$(cd "$(dirname "$0")/../support" && pwd)/quit.sh"
program=$1
command -v prlimit >/dev/null || { echo "skipped: no prlimit"; exit 77; }
# The sanitizers' runtime reserves its shadow memory at start, far beyond any of these limits:
# only the plain build can be tried like this.
if ldd "$program" 2>/dev/null | grep -q 'libasan'; then
  echo "skipped: a sanitizer build reserves more address space than the limits allow"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
printf '\0\0\0\1\0\0\0\0' >"$work/config"
for i in 0 1 2 3 4 5 6 7 8 9; do printf '%d\r\nZELMARK\r\n' $((1000000 - 100000 * i)); done >"$work/scores"
run() {  # run <MB> strict|either
  local mb=$1 want=$2 dir=$work/$1
  mkdir -p "$dir"
  cp "$program" "$dir/krellix"
  (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    exec prlimit --as=$((mb * 1024 * 1024)) ./krellix >"$dir/out" 2>"$dir/err" </dev/null) &
  local pid=$!
  local status
  if [[ $want == strict ]]; then
    if end_awaited "$pid" 60; then status=$end_status; else status="still running after 60 s"; fi
  elif quit_orderly "$pid" 120; then status=$quit_status; else
    case $? in 1) status=$quit_status ;; *) status=timeout ;; esac
  fi
  local err
  err=$(cat "$dir/err"; echo x)
  err=${err%x}
  # Which files were saved, and whether each that was holds what a fresh folder saves.
  local saved=none whole=yes
  [[ -e "$dir/config" ]] && saved=config
  [[ -e "$dir/scores" ]] && saved=$([[ $saved == none ]] && echo scores || echo both)
  [[ ! -e "$dir/config" ]] || cmp -s "$dir/config" "$work/config" || whole=no
  [[ ! -e "$dir/scores" ]] || cmp -s "$dir/scores" "$work/scores" || whole=no
  if [[ $status == 255 && "$err" == "Out of memory!" && $saved == none ]]; then
    echo "ok: $mb MB: stopped with [Out of memory!]"
  elif [[ $want == either && $status == 255 && "$err" == "Out of memory!" && $whole == yes ]]; then
    echo "ok: $mb MB: asked to quit, saved $saved whole, then stopped with [Out of memory!]"
  elif [[ $want == either && $status == 0 && $saved == both && $whole == yes ]]; then
    echo "ok: $mb MB: got through and quit"
  else
    echo "FAIL: $mb MB: status $status, saved $saved (whole: $whole), stderr [$err]"
    failed=1
  fi
}
for mb in 64 96 128; do run "$mb" strict; done
for mb in 160 200 250 300 400 600; do run "$mb" either; done
exit $failed
