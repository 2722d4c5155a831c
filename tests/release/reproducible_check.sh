#!/usr/bin/env bash
# The same sources built in other folders give the same package: copies this
# checkout to a work folder, builds the module and the package there with
# preset release's settings in a build folder beside the copy (not below
# it), and compares serialkiv.dll and serialkiv.pdb with those of the
# release build, then the archive and the symbols archive with those that
# the release build makes now: every file, and each archive byte for byte.
# Both builds take the time of this checkout's last commit
# (SOURCE_DATE_EPOCH, unless the environment sets it) and the commit that
# the release build's record names (SERIALKIV_SOURCE_COMMIT), which the
# copy, not being a git checkout, cannot read itself.
# Arguments: the source folder, the release build folder, the project
# version, a work folder (emptied first).
set -euo pipefail
source=$1 release=$2 version=$3 work=$4
name=serialkiv-$version-win32
fail() { echo "FAIL: $*"; exit 1; }
# Neither archive is signed: a signature is not the build's to reproduce.
unset SERIALKIV_SIGNING_CERT SERIALKIV_SIGNING_KEY
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 0)}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}

rm -rf "$work" && mkdir -p "$work/checkout"
cpack --config "$release/CPackConfig.cmake" -B "$work/here" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack of $release failed"; }
mkdir "$work/unpacked-here" "$work/unpacked-elsewhere"
unzip -q "$work/here/$name.zip" -d "$work/unpacked-here"
SERIALKIV_SOURCE_COMMIT=$(sed -n 's/^Source commit: *\(.*\)\r$/\1/p' "$work/unpacked-here/$name/BUILDINFO.txt")
[ -n "$SERIALKIV_SOURCE_COMMIT" ] || fail "the build record of $release names no source commit"
export SERIALKIV_SOURCE_COMMIT
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/checkout" -xf -
(cd "$work/checkout" && cmake --preset release -B "$work/elsewhere" >"$work/configure.log" 2>&1) \
  || { cat "$work/configure.log"; fail "configure of the copy failed"; }
cmake --build "$work/elsewhere" --target package >"$work/build.log" 2>&1 \
  || { cat "$work/build.log"; fail "build and package of the copy failed"; }
for file in serialkiv.dll serialkiv.pdb; do
  cmp "$work/elsewhere/bin/$file" "$release/bin/$file" \
    || fail "$file built in $work/elsewhere differs from $release/bin/$file (is $release built from this checkout?)"
done

unzip -q "$work/elsewhere/$name.zip" -d "$work/unpacked-elsewhere"
diff -r "$work/unpacked-here" "$work/unpacked-elsewhere" \
  || fail "the files of $name.zip built in $work/elsewhere differ from those of $release"
for archive in $name.zip $name-symbols.zip; do
  cmp "$work/here/$archive" "$work/elsewhere/$archive" \
    || fail "$archive built in $work/elsewhere differs from the one of $release, though its files do not"
done
echo "serialkiv.dll, serialkiv.pdb, $name.zip and $name-symbols.zip: the same bytes from $work/elsewhere as from $release"
