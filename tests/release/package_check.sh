#!/usr/bin/env bash
# Makes the package of a release build into a fresh folder, unpacks it and
# checks what it holds: the file list, SHA256SUMS, the documents as they are
# in the sources, INSTALL.txt for Windows, the notices, the archive's fixed
# entry times and permissions, and the version resources. Then runs its
# serialkiv-host.exe under Wine with no --module on the lab rack, which must
# find the packaged module and leave the same store and print the same as
# the tools of the release build itself.
# Arguments: the source folder, the release build folder, the project
# version, its copyright line, the Wine runner, a work folder (emptied first).
set -euo pipefail
source=$1 release=$2 version=$3 copyright=$4 wine=$5 work=$6
name=serialkiv-$version-win32
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/unpacked"
cpack --config "$release/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack of $release failed"; }
archive=$work/package/$name.zip
[ -f "$archive" ] || fail "no $archive"
unzip -q "$archive" -d "$work/unpacked"
root=$work/unpacked/$name

# The documents and headers of the sources, as they are there (the README's
# pictures in docs/images/ stay out).
from_source=$(cd "$source" && { find docs -path docs/images -prune -o -type f -print; find include/serialkiv -type f; echo LICENSE; echo CHANGELOG.md; echo examples/lab-rack.json; } | sort)
listed=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' $from_source INSTALL.txt SHA256SUMS THIRD-PARTY-NOTICES.txt serialkiv.dll serialkiv.dll.debug \
  tools/cwzutils.dll tools/serial.dll tools/serialkiv-host.exe tools/simserial.dll | sort)
# The sample host's sources and build note.
wanted=$(printf '%s\n' "$wanted" examples/sample-host/{README.md,sample_host.c,tiny_store.c,tiny_store.h,kernel32_imports.h,msvc_entry.c} | sort)
[ "$listed" = "$wanted" ] || fail "$archive holds:"$'\n'"$listed"$'\n'"wanted:"$'\n'"$wanted"
(cd "$root" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS of $archive does not match its files"
[ "$(sed 's/^[0-9a-f]*  //' "$root/SHA256SUMS" | sort)" = "$(grep -vx SHA256SUMS <<<"$wanted")" ] \
  || fail "SHA256SUMS does not list every file"
cmp -s "$root/serialkiv.dll" "$release/bin/serialkiv.dll" || fail "the packaged serialkiv.dll is not $release/bin/serialkiv.dll"
for file in $from_source; do
  cmp -s "$root/$file" "$source/$file" || fail "the packaged $file is not the one of $source"
done

# INSTALL.txt: CRLF line ends; it names the documents, the licence, the
# notices and the module's one setting, and the rack that ships.
install=$root/INSTALL.txt
[ "$(tr -d '\r' <"$install" | wc -l)" = "$(grep -c $'\r$' "$install")" ] || fail "INSTALL.txt has lines without CRLF"
for word in LICENSE THIRD-PARTY-NOTICES.txt CHANGELOG.md SERIALKIV_DIAGNOSTICS 'examples\lab-rack.json' \
            $(cd "$source/docs" && ls ./*.md | sed 's|^\./||'); do
  grep -qF -- "$word" "$install" || fail "INSTALL.txt does not name $word"
done
grep -q RACK.json "$install" && fail "INSTALL.txt names RACK.json, which the package does not hold"

# The notices: one for each library linked into the binaries.
notices=$root/THIRD-PARTY-NOTICES.txt
for notice in "GCC RUNTIME LIBRARY EXCEPTION" "mingw-w64" "winpthreads" "Upstream-Name: CLI11" "Upstream-Name: fmt" \
              "Upstream-Name: nlohmann-json" "In serialkiv.dll: " "In tools/serialkiv-host.exe: "; do
  grep -qF -- "$notice" "$notices" || fail "THIRD-PARTY-NOTICES.txt lacks \"$notice\""
done

# Entries in sorted order, one time for all, fixed permissions; every
# binary with a version resource of the project's version and copyright.
python3 - "$archive" "$root" "$version" "$copyright" <<'EOF' || fail "the archive's entries or version resources are not as made"
import sys, zipfile
from pathlib import Path
archive, root, version, copyright = sys.argv[1], Path(sys.argv[2]), sys.argv[3], sys.argv[4]
entries = zipfile.ZipFile(archive).infolist()
faults = []
if [e.filename for e in entries] != sorted(e.filename for e in entries):
    faults.append("entries are not in sorted order")
if len({e.date_time for e in entries}) != 1:
    faults.append(f"entries carry different times: {sorted({e.date_time for e in entries})}")
for e in entries:
    mode = e.external_attr >> 16
    if mode != (0o40755 if e.is_dir() else 0o100644) or e.extra:
        faults.append(f"{e.filename}: mode {mode:o}, extra field {e.extra!r}")
for binary in ["serialkiv.dll", "tools/serialkiv-host.exe", "tools/serial.dll", "tools/simserial.dll", "tools/cwzutils.dll"]:
    data = (root / binary).read_bytes()
    for text in (version, copyright):
        if (text + "\0").encode("utf-16-le") not in data:
            faults.append(f"{binary}: no \"{text}\" in its version resource")
for fault in faults:
    print("FAIL:", fault)
sys.exit(1 if faults else 0)
EOF

# Each run in its own Wine prefix, made once and kept beside the work folder.
cp "$source/examples/lab-rack.json" "$work/rack.json"
tool() {  # tools folder, output file, arguments...
  local folder=$1 out=$2; shift 2
  (cd "$work" && WINEPREFIX="$work.wineprefix" "$wine" "$folder/serialkiv-host.exe" "$@" >"$out" 2>"$out.err") \
    || { cat "$out" "$out.err"; fail "$folder/serialkiv-host.exe $* failed"; }
}
tool "unpacked/$name/tools" packaged-version.out --version
grep -qF "$name\\serialkiv.dll: $version.0" "$work/packaged-version.out" \
  || { cat "$work/packaged-version.out"; fail "the packaged serialkiv-host.exe does not find the packaged module by default"; }
for binary in serial.dll simserial.dll cwzutils.dll; do
  tool "unpacked/$name/tools" version-$binary.out --version --module "unpacked/$name/tools/$binary"
  grep -qF "$binary: $version.0" "$work/version-$binary.out" \
    || { cat "$work/version-$binary.out"; fail "tools/$binary has no version $version"; }
done
tool "unpacked/$name/tools" packaged.out detect rack.json --store packaged-store.json
tool "$release/tools/bin" built.out detect rack.json --module "$release/bin/serialkiv.dll" --store built-store.json
cmp -s "$work/packaged-store.json" "$work/built-store.json" \
  || { diff "$work/packaged-store.json" "$work/built-store.json"; fail "the packaged tools leave another store"; }
cmp -s "$work/packaged.out" "$work/built.out" \
  || { diff "$work/packaged.out" "$work/built.out"; fail "the packaged tools print another detection"; }
grep -q . "$work/packaged-store.json" || fail "no store written"
echo "$name.zip: $(wc -l <<<"$listed") files, checksums right, entries in order with one time;" \
     "detect on lab-rack.json with the module found by default: the same store as the build's tools"
