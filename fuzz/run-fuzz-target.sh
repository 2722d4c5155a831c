#!/usr/bin/env bash
# One bounded run of a fuzz target: its committed seeds, plus the inputs
# that earlier runs in this build tree found, for SK_FUZZ_SECONDS seconds
# (50 unless set). A finding fails the run and leaves the input that caused
# it in the work folder.
# Arguments: the fuzz program, its seed folder, its work folder.
set -euo pipefail
program=$1 seeds=$2 work=$3
seconds=${SK_FUZZ_SECONDS:-50}
mkdir -p "$work/corpus"
# Sanitizer reports end the run; a store that reports a huge count must get
# a null allocation rather than a report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$seeds"
