#!/usr/bin/env bash
# Makes the test prefix and places the files that tests expect below drive C.
# Arguments: native|wine, the prefix, the Wine runner (empty for native),
# then pairs of a source file and its path below drive C.
set -euo pipefail
kind=$1 prefix=$2 runner=$3
shift 3
if [ "$kind" = wine ]; then
  WINEPREFIX="$prefix" "$runner" cmd /c exit 0 >/dev/null
  prefix=$(WINEPREFIX="$prefix" "$runner" --prefix)
fi
mkdir -p "$prefix/drive_c"
# Driver files that an earlier run could only move aside (the loader still
# held them) go now that no program holds them.
rm -f "$prefix"/drive_c/vy-rt/system/serial.dll.held-*
while [ $# -ge 2 ]; do
  dest="$prefix/drive_c/$2"
  mkdir -p "$(dirname "$dest")"
  cp -f "$1" "$dest"
  shift 2
done
echo "test prefix ready: $prefix"
