#!/usr/bin/env bash
# Installs what is missing, builds the native preset and runs the reference
# host on the module.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native
exec build/native/bin/serialkiv-host describe "$@"
