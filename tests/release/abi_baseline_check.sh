#!/usr/bin/env bash
# Runs abi_probe under Wine on the serialkiv.dll beside it and compares what
# it observed with the reviewed baseline.
# Arguments: Python, the Wine runner, abi_probe.exe, the baseline, the
# project version, CHANGELOG.md, the file for the observed facts.
set -uo pipefail
python=$1 wine=$2 probe=$3 baseline=$4 version=$5 changelog=$6 observed=$7
mkdir -p "$(dirname "$observed")"
(cd "$(dirname "$probe")" && "$wine" "./$(basename "$probe")") >"$observed" \
  || { echo "FAIL: $(basename "$probe") failed"; exit 1; }
sed -i 's/\r$//' "$observed"
exec "$python" "$(dirname "$0")/abi_baseline_check.py" --baseline "$baseline" --observed "$observed" \
  --version "$version" --changelog "$changelog"
