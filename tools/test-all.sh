#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs all their tests:
# native (ASan, UBSan, LeakSanitizer), win32 (under Wine), tsan (the
# threaded tests under ThreadSanitizer) and fuzz (each fuzz target for
# SK_FUZZ_SECONDS seconds, 50 unless set). Ends with the fault sweeps'
# and fuzz runs' summaries.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
status=0
for preset in native win32 tsan fuzz; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || { status=1; continue; }
  echo "=== $preset: tests"
  parallel=()
  # Each fuzz target gets a core of its own where there are enough.
  [ "$preset" = fuzz ] && parallel=(-j "$(nproc)")
  ctest --preset "$preset" "${parallel[@]}" || status=1
done
echo "=== summaries"
for preset in native win32 fuzz; do
  log=build/$preset/Testing/Temporary/LastTest.log
  [ -f "$log" ] && grep -h -E '^(fault sweep|fuzz summary)' "$log" | sed "s/^/$preset: /"
done
exit $status
