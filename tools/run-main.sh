#!/usr/bin/env bash
# Installs what is missing, builds the native preset and runs the reference
# host's detection on the lab rack; further arguments go to the tool, with
# relative paths taken from the caller's folder. Everything but the tool's
# own output goes to standard error, so that `run-main.sh --json` prints
# JSON alone.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$repo"
  bash tools/setup.sh
  cmake --preset native >/dev/null
  cmake --build --preset native
) 1>&2
exec "$repo/build/native/bin/serialkiv-host" detect "$repo/examples/lab-rack.json" "$@"
