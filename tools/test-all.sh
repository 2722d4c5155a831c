#!/usr/bin/env bash
# Installs what is missing, builds both presets and runs every test of both.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh || exit 1
status=0
for preset in native win32; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || { status=1; continue; }
  echo "=== $preset: tests"
  ctest --preset "$preset" || status=1
done
exit $status
