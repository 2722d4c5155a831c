#!/usr/bin/env bash
# Installs what is missing, builds the native preset and runs the reference
# host's detection on the lab rack; further arguments go to the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native
exec build/native/bin/serialkiv-host detect examples/lab-rack.json "$@"
