#!/usr/bin/env bash
# One bounded run of a fuzz target: its committed seeds, plus the inputs
# that earlier runs in this build tree found, for SK_FUZZ_SECONDS seconds
# (50 unless set). A finding fails the run and leaves the input that caused
# it in the work folder. Ends with a one-line summary.
# Arguments: the fuzz program, its seed folder, its work folder.
set -uo pipefail
program=$1 seeds=$2 work=$3
seconds=${SK_FUZZ_SECONDS:-50}
name=$(basename "$program")
mkdir -p "$work/corpus"
# A store that reports a huge number of references must get a null
# allocation rather than a sanitizer report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$seeds" 2>&1 | tee "$work/last-run.log"
status=${PIPESTATUS[0]}
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/last-run.log")
if [ "$status" -eq 0 ]; then
  echo "fuzz summary: $name: ${runs:-?} runs in ${seconds} s, no findings"
else
  echo "fuzz summary: $name: FINDING after ${runs:-?} runs, input kept in $work/"
fi
exit "$status"
