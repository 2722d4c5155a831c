#!/usr/bin/env bash
# Proves the notices files given against the binaries of a release build:
# the first against every shipped binary, a second (the module's own) against
# serialkiv.dll alone.
# Arguments: python, the source folder, the release build folder, the full
# notices, optionally the module's notices.
set -euo pipefail
python=$1 source=$2 release=$3 full=$4 module=${5:-}
binaries=(--binary serialkiv.dll "$release/serialkiv.map" "$release" --pdb serialkiv.dll "$release/bin/serialkiv.pdb")
for tool in serialkiv-host.exe serial.dll simserial.dll cwzutils.dll; do
  binaries+=(--binary "tools/$tool" "$release/tools/maps/${tool%.*}.map" "$release/tools")
done
notices=(--notices "$full")
[ -z "$module" ] || notices+=(--notices "$module" serialkiv.dll)
exec "$python" "$source/tests/release/notices_proof.py" --libraries "$source/packaging/third-party-libraries.json" \
  --own "$source" --own "$release" "${binaries[@]}" "${notices[@]}"
