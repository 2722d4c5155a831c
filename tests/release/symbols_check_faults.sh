#!/usr/bin/env bash
# The symbols check fails, naming what is wrong, on a symbols archive with
# a file besides the PDB, on a DLL whose CodeView record names another
# build's PDB, and on an export list with a function that the DLL does not
# export.
# Arguments: python, the check, the symbols archive, the DLL, the export
# list, llvm-pdbutil, llvm-symbolizer, a work folder (emptied first).
set -uo pipefail
python=$1 check=$2 archive=$3 dll=$4 def=$5 pdbutil=$6 symbolizer=$7 work=$8
rm -rf "$work" && mkdir -p "$work"
status=0

# Runs the check with the archive, DLL and export list given; it must fail
# and say the text given.
expect() {
  local name=$1 archive=$2 dll=$3 def=$4 wanted=$5
  if "$python" "$check" "$archive" "$dll" --def "$def" --pdbutil "$pdbutil" --symbolizer "$symbolizer" \
       --work "$work/$name" >"$work/$name.out" 2>&1; then
    cat "$work/$name.out"; echo "FAIL: $name: the check passed"; status=1
  elif ! grep -qF -- "$wanted" "$work/$name.out"; then
    cat "$work/$name.out"; echo "FAIL: $name: no message: $wanted"; status=1
  fi
}

top=$(basename "$archive" .zip)
mkdir "$work/extra"
"$python" - "$archive" "$work/extra/$top.zip" "$top/notes.txt" <<'PY'
import shutil, sys, zipfile
shutil.copyfile(sys.argv[1], sys.argv[2])
with zipfile.ZipFile(sys.argv[2], "a") as archive:
    archive.writestr(sys.argv[3], "x")
PY
expect extra-file "$work/extra/$top.zip" "$dll" "$def" "not $top/serialkiv.pdb alone"

mkdir "$work/other"
"$python" - "$dll" "$work/other/serialkiv.dll" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[data.index(b"RSDS") + 4] ^= 0xFF
open(sys.argv[2], "wb").write(data)
PY
expect other-build "$archive" "$work/other/serialkiv.dll" "$def" "is not that of $work/other/serialkiv.dll"

{ cat "$def"; echo "    SerialKiv_Missing@4"; } >"$work/missing.def"
expect missing-export "$archive" "$dll" "$work/missing.def" "serialkiv.dll does not export SerialKiv_Missing"

[ $status -eq 0 ] && echo "the symbols check names an extra file, another build's PDB and an export the DLL lacks"
exit $status
