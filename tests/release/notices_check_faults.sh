#!/usr/bin/env bash
# The notices step fails, naming the binary, the file and the Debian
# package, when a binary holds code of a package that the list of
# third-party libraries lacks, and writes no notices then. The proof of the
# notices rejects a claim that a binary does not bear out (headers whose
# code it does not hold, a library it does not link) and a holding that no
# line claims.
# Arguments: python, the source folder, the release build folder, a work
# folder (emptied first).
set -euo pipefail
python=$1 source=$2 release=$3 work=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
"$python" - "$source/packaging/third-party-libraries.json" "$work/libraries.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
data["libraries"] = [library for library in data["libraries"] if "libfmt-dev" not in library["packages"]]
json.dump(data, open(sys.argv[2], "w"))
PY
if "$python" "$source/packaging/third_party_notices.py" --libraries "$work/libraries.json" --title test \
     --notices "$work/notices.txt" --own "$source" --own "$release" \
     --binary tools/serialkiv-host.exe "$release/tools/maps/serialkiv-host.map" "$release/tools" bin/serialkiv-host.exe \
     >"$work/out.txt" 2>&1; then
  cat "$work/out.txt"; fail "the notices step passed without a notice for {fmt}"
fi
grep -q "^FAIL: tools/serialkiv-host.exe holds code of .*/fmt/[^ ]*\.h of the Debian package libfmt-dev, which $work/libraries.json does not list" \
  "$work/out.txt" || { cat "$work/out.txt"; fail "no message naming libfmt-dev"; }
[ ! -e "$work/notices.txt" ] || fail "notices were written all the same"
echo "a binary with code of a package that the list lacks stops the notices step, naming both"

# A linked file whose source no kept part of a free-text copyright file is
# known to name stops the step too: here the list forgets libgcc_eh.a.
"$python" - "$source/packaging/third-party-libraries.json" "$work/uncovered.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
gcc = next(library for library in data["libraries"] if "g++-mingw-w64-i686-win32" in library["packages"])
gcc["covered_by"]["libgcc.a"] = gcc["covered_by"].pop("libgcc*.a")
json.dump(data, open(sys.argv[2], "w"))
PY
if "$python" "$source/packaging/third_party_notices.py" --libraries "$work/uncovered.json" --title test \
     --notices "$work/uncovered.txt" --own "$source" --own "$release" \
     --binary serialkiv.dll "$release/serialkiv.map" "$release" bin/serialkiv.dll >"$work/uncovered.out" 2>&1; then
  cat "$work/uncovered.out"; fail "the notices step passed with libgcc_eh.a covered by no part of its copyright file"
fi
grep -q "^FAIL: the notice of GCC runtime libraries .* no part of the copyright file is known to cover libgcc_eh.a" \
  "$work/uncovered.out" || { cat "$work/uncovered.out"; fail "no message naming libgcc_eh.a"; }
[ ! -e "$work/uncovered.txt" ] || fail "notices were written all the same"
echo "a linked file that no kept part of its copyright file covers stops the notices step, naming it"

# False claims, each put into the release build's notices on its own line.
notices=$release/packaging/THIRD-PARTY-NOTICES.txt
prove() {  # notices file
  bash "$source/tests/release/prove_notices.sh" "$python" "$source" "$release" "$1" >"$work/proof.txt" 2>&1
}
prove "$notices" || { cat "$work/proof.txt"; fail "the proof rejects the notices that the build made"; }
while IFS='|' read -r edit message; do
  sed "$edit" "$notices" >"$work/false.txt"
  cmp -s "$work/false.txt" "$notices" && fail "the edit $edit changed nothing"
  if prove "$work/false.txt"; then cat "$work/proof.txt"; fail "the proof passed with $edit"; fi
  grep -qF -- "$message" "$work/proof.txt" || { cat "$work/proof.txt"; fail "no \"$message\" after $edit"; }
done <<'CASES'
s#^   In tools/simserial.dll: headers\r$#&\n   In tools/serial.dll: headers\r#|In tools/serial.dll: headers of nlohmann-json3-dev claimed, but tools/serial.dll holds no code of theirs
s#^\(   In serialkiv.dll: dllcrt2.o\), #\1, libpthread.a, #|In serialkiv.dll: libpthread.a claimed, but serialkiv.dll links no such file
s#^\(   In tools/serialkiv-host.exe: \)headers\r$#\1libfmt.a\r#|In tools/serialkiv-host.exe: libfmt.a claimed
/^   In tools\/serialkiv-host.exe: headers\r$/d|tools/serialkiv-host.exe holds code of CLI of CLI11
s#^\(   In serialkiv.dll: .*\), libstdc++.a\r$#\1\r#|serialkiv.dll links /usr/lib/gcc/i686-w64-mingw32/12-win32/libstdc++.a (g++-mingw-w64-i686-win32), which no In line claims
CASES
echo "the proof of the notices rejects each false claim and each holding left unclaimed"
