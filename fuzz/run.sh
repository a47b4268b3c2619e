#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time; any finding
# fails the run and leaves its input in build/fuzz/findings.
#
#   fuzz/run.sh [SECONDS]     default 60 seconds a target
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
cd "$root"

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$(nproc)" > /dev/null

work=$root/build/fuzz/run
mkdir -p "$work/seeds" "$root/build/fuzz/findings"
# The golden fixtures' inputs are the seeds; two bytes for the targets' own
# use go in front of each (where the filter fuzzer cuts its ranges; which
# stream call the rewriter fuzzer fails, and when).
for file in tests/golden/*/in/* tests/golden/*/in/*/*; do
  [[ -f $file ]] || continue
  { printf '\x05\x01'; cat "$file"; } > "$work/seeds/$(printf '%s' "$file" | md5sum | cut -c1-12)"
done

status=0
for target in filter_fuzzer rewriter_fuzzer; do
  mkdir -p "$work/corpus-$target"
  log=$work/$target.log
  if build/fuzz/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$root/build/fuzz/findings/$target-" \
      "$work/corpus-$target" "$work/seeds" > "$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}')
    echo "$target: $runs executions in ${seconds} s, no findings"
  else
    echo "$target: FINDING"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
    status=1
  fi
done
exit $status
