#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for a while, several at once, each on a
# copy of its kept inputs (fuzz/corpus/<name>/), and fails when any of them finds a
# crash, a leak or a hang. Findings stay in <build>/fuzz-findings/<name>/; copy one into
# fuzz/corpus/<name>/ once it is fixed, as a regression case.
#   fuzz/run.sh BUILD_DIR SECONDS JOBS
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
src=$(cd "$(dirname "$0")" && pwd)

base=${TMPDIR:-}
if [ -z "$base" ]; then
  if [ -w /dev/shm ]; then base=/dev/shm; else base=/tmp; fi
fi
scratch=$(mktemp -d "$base/orv-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

findings=$build/fuzz-findings
rm -rf "$findings"
mkdir -p "$findings"

# The corpus copy grows on disk; only each target's scratch drive lives in $scratch.
run_one() {
  local name=$1
  local out=$findings/$name
  mkdir -p "$out/corpus" "$scratch/$name"
  cp -r "$src/corpus/$name/." "$out/corpus/" 2>/dev/null
  TMPDIR=$scratch/$name UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz/$name" \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/corpus" >"$out/log" 2>&1
  echo $? >"$out/status"
  rm -rf "$scratch/$name" "$out/corpus"
}

names=()
for bin in "$build"/fuzz/*_fuzz; do
  [ -x "$bin" ] && names+=("$(basename "$bin")")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

echo "fuzz: ${#names[@]} targets, ${seconds}s each, $jobs at a time"
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

failed=0
for name in "${names[@]}"; do
  out=$findings/$name
  status=$(cat "$out/status" 2>/dev/null || echo 1)
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/log" | grep -o '[0-9]*$')
  if [ "$status" = 0 ]; then
    echo "fuzz: $name: ok (${execs:-?} runs)"
    continue
  fi
  failed=1
  echo "fuzz: $name: FAILED (exit $status), log $out/log"
  grep -E '^(==[0-9]+==ERROR|SUMMARY|.*check failed)' "$out/log" | head -5 | sed 's/^/    /'
  for f in "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*; do
    [ -e "$f" ] && echo "    input: $f"
  done
done
exit $failed
