#!/usr/bin/env bash
# Makes the package of a release build into a fresh folder, unpacks it and
# checks what it holds: the file list, SHA256SUMS, CRLF line ends in every
# text file, the documents as they are in the sources, INSTALL.txt, the
# notices proven against the binaries, the build record, the SBOM, the
# archive's fixed entry times and permissions, and the version resources. Then runs its
# serialkiv-host.exe under Wine with no --module on the lab rack, which must
# find the packaged module and leave the same store and print the same as
# the tools of the release build itself.
# Arguments: the source folder, the release build folder, the project
# version, its copyright line, the Wine runner, a work folder (emptied first).
set -euo pipefail
source=$1 release=$2 version=$3 copyright=$4 wine=$5 work=$6
name=serialkiv-$version-win32
# The supplier as LICENSE's copyright line names it, which the version
# resources, the notices and the SBOM repeat.
supplier=$(sed -E 's/^Copyright \(c\) [0-9, -]+ //' <<<"$copyright")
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
wanted=$(printf '%s\n' $from_source INSTALL.txt SECURITY.md SHA256SUMS THIRD-PARTY-NOTICES.txt THIRD-PARTY-NOTICES-MODULE.txt \
  BUILDINFO.txt serialkiv.spdx.json serialkiv.dll \
  tools/cwzutils.dll tools/serial.dll tools/serialkiv-host.exe tools/simserial.dll | sort)
# The sample host's sources and build note.
wanted=$(printf '%s\n' "$wanted" examples/sample-host/{README.md,sample_host.c,tiny_store.c,tiny_store.h,kernel32_imports.h,msvc_entry.c} | sort)
[ "$listed" = "$wanted" ] || fail "$archive holds:"$'\n'"$listed"$'\n'"wanted:"$'\n'"$wanted"
(cd "$root" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS of $archive does not match its files"
[ "$(sed 's/^[0-9a-f]*  //; s/\r$//' "$root/SHA256SUMS" | sort)" = "$(grep -vx SHA256SUMS <<<"$wanted")" ] \
  || fail "SHA256SUMS does not list every file"
cmp -s "$root/serialkiv.dll" "$release/bin/serialkiv.dll" || fail "the packaged serialkiv.dll is not $release/bin/serialkiv.dll"
# Every text file (no NUL byte, UTF-8) ends its lines with CRLF, and only so.
python3 - "$root" <<'EOF' || fail "text files of the archive with other line ends"
import re, sys
from pathlib import Path
bad = []
for path in sorted(Path(sys.argv[1]).rglob("*")):
    data = path.read_bytes() if path.is_file() else b"\0"
    try:
        text = b"\0" not in data and data.decode("utf-8")
    except UnicodeDecodeError:
        text = False
    if text is not False and (re.search(rb"(?<!\r)\n|\r(?!\n)", data) or not data.endswith(b"\r\n")):
        bad.append(path.relative_to(sys.argv[1]).as_posix())
for name in bad:
    print("FAIL: not every line of", name, "ends with CRLF")
sys.exit(1 if bad else 0)
EOF
lines() { sed 's/\r$//' "$1"; }
for file in $from_source; do
  cmp -s <(lines "$root/$file") <(lines "$source/$file") || fail "the packaged $file is not the one of $source"
done

# INSTALL.txt names the documents, the licence, the notices and the
# module's one setting, and the rack that ships.
install=$root/INSTALL.txt
for word in LICENSE SECURITY.md THIRD-PARTY-NOTICES.txt THIRD-PARTY-NOTICES-MODULE.txt BUILDINFO.txt serialkiv.spdx.json CHANGELOG.md SERIALKIV_DIAGNOSTICS 'examples\lab-rack.json' \
            $(cd "$source/docs" && ls ./*.md | sed 's|^\./||'); do
  grep -qF -- "$word" "$install" || fail "INSTALL.txt does not name $word"
done
grep -q RACK.json "$install" && fail "INSTALL.txt names RACK.json, which the package does not hold"
for word in 'examples\sample-host\' 'certutil -hashfile' 'Get-FileHash -Algorithm SHA256'; do
  grep -qF -- "$word" "$install" || fail "INSTALL.txt does not name $word"
done
# The setting and the security guidance in the same words in INSTALL.txt
# and their documents: every paragraph of the shared file, with the marks
# of Markdown (code and emphasis) and the breaks of lines aside.
words() { tr -d '`*\r' | tr -s ' \n' '  ' | sed 's/^ *//; s/ *$//'; }
same_words() {  # shared file, document
  local paragraph
  while IFS= read -r -d '' paragraph; do
    grep -qF -- "$(words <<<"$paragraph")" <(words <"$2") \
      || fail "$2 does not give, in the words of $1:"$'\n'"$paragraph"
  done < <(awk 'BEGIN { RS = ""; ORS = "\0" } { print }' "$1")
}
for file in "$install" "$root/docs/diagnostics.md"; do
  same_words "$source/packaging/diagnostics-setting.txt" "$file"
done
for file in "$install" "$root/docs/security.md"; do
  same_words "$source/packaging/security-guidance.txt" "$file"
done
# SECURITY.md: the versions that receive fixes and where to report.
security=$root/SECURITY.md
grep -qF "| ${version%%.*}.$(cut -d. -f2 <<<"$version").x, the newest minor version |" "$security" \
  && grep -q '^Write to \*\*[^ @]*@[^ ]*\*\*' "$security" || fail "SECURITY.md gives no supported version or no contact"

# The notices: every claim of both proven against the release build's
# binaries, which the packaged ones are; the full one with each library.
for binary in serialkiv.dll tools/serialkiv-host.exe tools/serial.dll tools/simserial.dll tools/cwzutils.dll; do
  built=$release/bin/$binary
  [ "$binary" = serialkiv.dll ] || built=$release/tools/bin/${binary#tools/}
  cmp -s "$root/$binary" "$built" || fail "the packaged $binary is not $built"
done
bash "$source/tests/release/prove_notices.sh" python3 "$source" "$release" "$root/THIRD-PARTY-NOTICES.txt" \
  "$root/THIRD-PARTY-NOTICES-MODULE.txt" || fail "the packaged notices claim what the binaries do not hold"
notices=$root/THIRD-PARTY-NOTICES.txt
for notice in "GCC RUNTIME LIBRARY EXCEPTION" "mingw-w64" "winpthreads" "Upstream-Name: CLI11" "Upstream-Name: fmt" \
              "Upstream-Name: nlohmann-json" "In serialkiv.dll: " "In tools/serialkiv-host.exe: "; do
  grep -qF -- "$notice" "$notices" || fail "THIRD-PARTY-NOTICES.txt lacks \"$notice\""
done
grep -q '^   In tools/' "$root/THIRD-PARTY-NOTICES-MODULE.txt" && fail "the module's notices name a tool"
# The module's own: the GCC runtime's terms and exception, mingw-w64's
# default licence and that of its start-up code and the members it links.
for notice in "GCC RUNTIME LIBRARY EXCEPTION" " - libstdc++-v3" "Files: *" "License: ZPL-2.1" "Files: mingw-w64-crt/crt/*" \
              "License: public-domain"; do
  grep -qF -- "$notice" "$root/THIRD-PARTY-NOTICES-MODULE.txt" || fail "THIRD-PARTY-NOTICES-MODULE.txt lacks \"$notice\""
done
# Cut to what the binaries hold: nothing of the other runtimes and programs
# that the same Debian packages describe.
for file in "$notices" "$root/THIRD-PARTY-NOTICES-MODULE.txt"; do
  for foreign in "Digital Mars" "Phobos" "Modula-2" "The Go Authors" "libffi" "gcc-9-source" "mingw-w64-headers/include/d3d"; do
    grep -qF -- "$foreign" "$file" && fail "$file holds notices of $foreign, which no binary holds"
  done
done

# The SBOM: valid, and of the packaged binaries and the notices' libraries.
for file in "$notices" "$root/THIRD-PARTY-NOTICES-MODULE.txt"; do
  head -1 "$file" | grep -qF ", supplied by $supplier"$'\r' || fail "$file does not name the supplier $supplier"
done
python3 "$source/tests/release/sbom_check.py" "$root/serialkiv.spdx.json" --root "$root" --notices "$notices" \
  || fail "serialkiv.spdx.json is not a valid SBOM of the package"

# The build record: the commit, the time of every entry, each part of the
# toolchain, and the checksum of every file but itself and SHA256SUMS;
# no folder of the build.
buildinfo=$root/BUILDINFO.txt
grep -qE '^Source commit: +[0-9a-f]{40}' "$buildinfo" || fail "BUILDINFO.txt names no source commit"
epoch=$(sed -n 's/^SOURCE_DATE_EPOCH: *\([0-9]*\) .*/\1/p' "$buildinfo")
[ -n "$epoch" ] || fail "BUILDINFO.txt gives no SOURCE_DATE_EPOCH"
for package in clang-19 lld-19 g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev \
               mingw-w64-common cmake ninja-build; do
  grep -qF ": $package $(dpkg-query -W -f='${Version}' $package)"$'\r' "$buildinfo" \
    || fail "BUILDINFO.txt does not give $package with its version"
done
grep -qE '^    compile: .*-O2' "$buildinfo" && grep -qE '^    link: +(-fuse-ld=lld )?-static' "$buildinfo" || fail "BUILDINFO.txt gives no flags"
grep -qxF "Version:           $version"$'\r' "$buildinfo" || fail "BUILDINFO.txt does not give the version $version"
# The Python that ran the records: a program that is that version.
python=$(sed -n 's/^  Python, which writes the records and the archive: \(.*\) \([0-9.]*\)\r$/\1 \2/p' "$buildinfo")
[ -n "$python" ] && [ "$("${python% *}" -c 'import platform; print(platform.python_version())')" = "${python##* }" ] \
  || fail "BUILDINFO.txt does not name the Python that ran, with its version: \"$python\""
recorded=$(sed -n 's/^  \([0-9a-f]\{64\}\)  \(.*\)\r$/\1  \2/p' "$buildinfo")
[ "$(sed 's/^[0-9a-f]*  //' <<<"$recorded")" = "$(grep -vx -e SHA256SUMS -e BUILDINFO.txt -e serialkiv.spdx.json <<<"$wanted")" ] \
  || fail "BUILDINFO.txt does not list every file"
(cd "$root" && sha256sum --quiet -c <<<"$recorded") || fail "the checksums of BUILDINFO.txt do not match the files"
for folder in "$source" "$release" "$work"; do
  ! grep -qF -- "$(realpath "$folder")" "$buildinfo" "$root/serialkiv.spdx.json" || fail "a record names $folder"
done

# Entries in sorted order, one time for all, fixed permissions; every
# binary with a version resource of the project's version and copyright.
python3 - "$archive" "$root" "$version" "$copyright" "$epoch" "$supplier" <<'EOF' || fail "the archive's entries or version resources are not as made"
import sys, time, zipfile
from pathlib import Path
archive, root, version, copyright, epoch, supplier = sys.argv[1:7]
root = Path(root)
entries = zipfile.ZipFile(archive).infolist()
faults = []
if [e.filename for e in entries] != sorted(e.filename for e in entries):
    faults.append("entries are not in sorted order")
if len({e.date_time for e in entries}) != 1:
    faults.append(f"entries carry different times: {sorted({e.date_time for e in entries})}")
# A zip entry keeps its time in two-second steps.
made = time.gmtime(max(int(epoch), 315532800))[:6]
if entries[0].date_time != made[:5] + (made[5] - made[5] % 2,):
    faults.append(f"entries carry {entries[0].date_time}, not SOURCE_DATE_EPOCH {epoch} of BUILDINFO.txt")
for e in entries:
    mode = e.external_attr >> 16
    if mode != (0o40755 if e.is_dir() else 0o100644) or e.extra:
        faults.append(f"{e.filename}: mode {mode:o}, extra field {e.extra!r}")
for binary in ["serialkiv.dll", "tools/serialkiv-host.exe", "tools/serial.dll", "tools/simserial.dll", "tools/cwzutils.dll"]:
    data = (root / binary).read_bytes()
    for text in (version, copyright):
        if (text + "\0").encode("utf-16-le") not in data:
            faults.append(f"{binary}: no \"{text}\" in its version resource")
    if ("CompanyName\0\0" + supplier + "\0").encode("utf-16-le") not in data \
            and ("CompanyName\0" + supplier + "\0").encode("utf-16-le") not in data:
        faults.append(f"{binary}: its version resource's CompanyName is not \"{supplier}\"")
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
grep -qF "$name\\serialkiv.dll: ${version%%-*}.0" "$work/packaged-version.out" \
  || { cat "$work/packaged-version.out"; fail "the packaged serialkiv-host.exe does not find the packaged module by default"; }
for binary in serial.dll simserial.dll cwzutils.dll; do
  tool "unpacked/$name/tools" version-$binary.out --version --module "unpacked/$name/tools/$binary"
  grep -qF "$binary: ${version%%-*}.0" "$work/version-$binary.out" \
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
