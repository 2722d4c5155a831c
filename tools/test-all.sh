#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs all their tests:
# native (ASan, UBSan, LeakSanitizer); release (the shipped module and its
# package) and release-tests (every Windows test program under Wine against
# that module, its image, binary scan, package, signing, a second build of it
# in other folders and a soak, and the Windows programs once more in a 64-bit
# Wine prefix); tsan (the threaded tests under ThreadSanitizer) and fuzz
# (each fuzz target for SK_FUZZ_SECONDS seconds, 50 unless set). Ends with
# the summaries of the fault sweeps, fuzz runs, image check, binary scan,
# stack guard, WOW64 run and soak.
# The win32 preset, the same test programs against a module built with them,
# is left to debugging by hand.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
status=0
for preset in native release release-tests tsan fuzz; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || { status=1; continue; }
  if [ "$preset" = release ]; then
    cmake --build --preset release --target package || status=1
    continue
  fi
  echo "=== $preset: tests"
  parallel=()
  # Each fuzz target gets a core of its own where there are enough.
  [ "$preset" = fuzz ] && parallel=(-j "$(nproc)")
  ctest --preset "$preset" "${parallel[@]}" || status=1
done
echo "=== summaries"
for preset in native release-tests fuzz; do
  log=build/$preset/Testing/Temporary/LastTest.log
  [ -f "$log" ] && grep -h -E '^(fault sweep|fuzz summary|soak|serialkiv\.dll: |binary scan|stack smash|wow64: )' "$log" | sed "s/^/$preset: /"
done
exit $status
