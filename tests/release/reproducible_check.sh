#!/usr/bin/env bash
# The same sources built in other folders give the same module: copies this
# checkout to a work folder, builds the module there with preset release's
# settings in a build folder beside the copy (not below it), and compares
# serialkiv.dll and serialkiv.dll.debug with those of the release build.
# Arguments: the source folder, the release build folder, a work folder
# (emptied first).
set -euo pipefail
source=$1 release=$2 work=$3
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/checkout"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/checkout" -xf -
(cd "$work/checkout" && cmake --preset release -B "$work/elsewhere" >"$work/configure.log" 2>&1) \
  || { cat "$work/configure.log"; fail "configure of the copy failed"; }
cmake --build "$work/elsewhere" --target serialkiv >"$work/build.log" 2>&1 \
  || { cat "$work/build.log"; fail "build of the copy failed"; }
for file in serialkiv.dll serialkiv.dll.debug; do
  cmp "$work/elsewhere/bin/$file" "$release/bin/$file" \
    || fail "$file built in $work/elsewhere differs from $release/bin/$file (is $release built from this checkout?)"
done
echo "serialkiv.dll and serialkiv.dll.debug: the same bytes from $work/elsewhere as from $release"
