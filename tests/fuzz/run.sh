#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them side by side for the
# given number of seconds each (30 unless told; `tests/fuzz/run.sh 600` for a long run).
# New inputs go to build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/<target>/; the
# committed seeds are read, never written. Fails when any target found a crash.
set -euo pipefail
seconds=${1:-30}
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz
seeds=$root/tests/fuzz/corpus

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKRELLIX_FUZZ=ON -DKRELLIX_TESTS=OFF \
  -DKRELLIX_BENCH=OFF -DKRELLIX_TOOLS=OFF >/dev/null
targets=()
for dir in "$seeds"/*/; do targets+=("$(basename "$dir")"); done
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# The saved-file targets rewrite a file per input: keep that off the disk where we can.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-print_suppressions=0:suppressions=$root/tests/sanitizer/lsan.supp}

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  dict=()
  [[ -f "$root/tests/fuzz/$t.dict" ]] && dict=(-dict="$root/tests/fuzz/$t.dict")
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$t/" "${dict[@]}" \
    "$build/corpus/$t" "$seeds/$t" >"$build/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=CRASH; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/fuzz_$t.log" | tail -1 || true)
  printf '%-8s %-6s runs %s, %s (log: %s)\n' "$t" "$status" "${runs:-?}" "${cov:-?}" \
    "$build/fuzz_$t.log"
done
exit "$failed"
