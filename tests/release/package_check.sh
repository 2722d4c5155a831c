#!/usr/bin/env bash
# Makes the package of a release build into a fresh folder, unpacks it and
# checks what it holds; then runs its serialkiv-host.exe under Wine with the
# packaged module on the lab rack, which must leave the same store and
# print the same as the tools of the release build itself.
# Arguments: the release build folder, the project version, the rack, the
# Wine runner, a work folder (emptied first).
set -euo pipefail
release=$1 version=$2 rack=$3 wine=$4 work=$5
name=serialkiv-$version-win32
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/unpacked"
cpack --config "$release/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack of $release failed"; }
archive=$work/package/$name.zip
[ -f "$archive" ] || fail "no $archive"
unzip -q "$archive" -d "$work/unpacked"
root=$work/unpacked/$name

listed=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' INSTALL.txt SHA256SUMS serialkiv.dll serialkiv.dll.debug tools/cwzutils.dll \
  tools/serial.dll tools/serialkiv-host.exe tools/simserial.dll | sort)
# The sample host's sources and build note.
wanted=$(printf '%s\n' "$wanted" examples/sample-host/{README.md,sample_host.c,tiny_store.c,tiny_store.h,kernel32_imports.h,msvc_entry.c} | sort)
[ "$listed" = "$wanted" ] || fail "$archive holds:"$'\n'"$listed"$'\n'"wanted:"$'\n'"$wanted"
(cd "$root" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS of $archive does not match its files"
[ "$(sed 's/^[0-9a-f]*  //' "$root/SHA256SUMS" | sort)" = "$(grep -vx SHA256SUMS <<<"$wanted")" ] \
  || fail "SHA256SUMS does not list every file"
cmp -s "$root/serialkiv.dll" "$release/bin/serialkiv.dll" || fail "the packaged serialkiv.dll is not $release/bin/serialkiv.dll"

# Each run in its own Wine prefix, made once and kept beside the work folder.
cp "$rack" "$work/rack.json"
run() {  # tools folder, module, store file, output file
  (cd "$work" && WINEPREFIX="$work.wineprefix" "$wine" "$1/serialkiv-host.exe" detect rack.json \
     --module "$2" --store "$3" >"$4" 2>"$4.err") || { cat "$4" "$4.err"; fail "$1/serialkiv-host.exe detect failed"; }
}
run "unpacked/$name/tools" "unpacked/$name/serialkiv.dll" packaged-store.json packaged.out
run "$release/tools/bin" "$release/bin/serialkiv.dll" built-store.json built.out
cmp -s "$work/packaged-store.json" "$work/built-store.json" \
  || { diff "$work/packaged-store.json" "$work/built-store.json"; fail "the packaged tools leave another store"; }
cmp -s "$work/packaged.out" "$work/built.out" \
  || { diff "$work/packaged.out" "$work/built.out"; fail "the packaged tools print another detection"; }
grep -q . "$work/packaged-store.json" || fail "no store written"
echo "$name.zip: $(wc -l <<<"$listed") files, checksums right; detect on $(basename "$rack"): the same store as the build's tools"
