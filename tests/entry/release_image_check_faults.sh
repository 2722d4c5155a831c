#!/usr/bin/env bash
# The release image check fails, naming what is wrong, on an import that the
# list lacks, on a listed function that the module does not import, on a
# module over its size budget, on a copyright line that its version
# resource does not hold and on a PDB that is not the DLL's.
# Arguments: python, the check, the module, objdump, llvm-pdbutil, the import
# list, the project version, a work folder.
set -euo pipefail
python=$1 check=$2 dll=$3 objdump=$4 pdbutil=$5 list=$6 version=$7 work=$8
rm -rf "$work" && mkdir -p "$work"
grep -vx 'KERNEL32.dll!LoadLibraryA' "$list" >"$work/list.txt"
echo 'KERNEL32.dll!CreateRemoteThread' >>"$work/list.txt"
if "$python" "$check" "$dll" --objdump "$objdump" --pdbutil "$pdbutil" --allowed-imports "$work/list.txt" --budget 4096 \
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

# A DLL whose CodeView record is not that of the PDB beside it: a copy
# whose record's GUID has one byte changed.
mkdir "$work/other"
cp "$dll" "${dll%.dll}.pdb" "$work/other/"
"$python" - "$work/other/serialkiv.dll" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.index(b"RSDS") + 4
data[at] ^= 0xFF
open(path, "wb").write(data)
PY
if "$python" "$check" "$work/other/serialkiv.dll" --objdump "$objdump" --pdbutil "$pdbutil" --allowed-imports "$list" \
     --budget 1000000 --version "$version" >"$work/other.txt"; then
  cat "$work/other.txt"; echo "FAIL: the check passed a DLL whose PDB is another build's"; exit 1
fi
grep -q -- "serialkiv.pdb is not the PDB of $work/other/serialkiv.dll" "$work/other.txt" \
  || { cat "$work/other.txt"; echo "FAIL: no message naming the PDB that does not match"; status=1; }
exit $status
