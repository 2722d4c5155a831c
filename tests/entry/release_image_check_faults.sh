#!/usr/bin/env bash
# The release image check fails, naming what is wrong, on an import that the
# list lacks, on a listed function that the module does not import, on a
# module over its size budget and on a copyright line that its version
# resource does not hold.
# Arguments: python, the check, the module, objdump, the import list, the
# project version, a work folder.
set -euo pipefail
python=$1 check=$2 dll=$3 objdump=$4 list=$5 version=$6 work=$7
rm -rf "$work" && mkdir -p "$work"
grep -vx 'KERNEL32.dll!LoadLibraryA' "$list" >"$work/list.txt"
echo 'KERNEL32.dll!CreateRemoteThread' >>"$work/list.txt"
if "$python" "$check" "$dll" --objdump "$objdump" --allowed-imports "$work/list.txt" --budget 4096 \
     --version "$version" --copyright "Copyright (c) 1999 somebody else" >"$work/out.txt"; then
  cat "$work/out.txt"; echo "FAIL: the check passed"; exit 1
fi
status=0
for wanted in "imports KERNEL32.dll!LoadLibraryA, which $work/list.txt does not list" \
              "lists KERNEL32.dll!CreateRemoteThread, which serialkiv.dll does not import" \
              "$dll is [0-9]* bytes, over the budget of 4096 bytes" \
              "LegalCopyright is not \"Copyright (c) 1999 somebody else\""; do
  grep -q -- "$wanted" "$work/out.txt" || { echo "FAIL: no message: $wanted"; status=1; }
done
cat "$work/out.txt"
exit $status
