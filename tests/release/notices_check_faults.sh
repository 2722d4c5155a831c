#!/usr/bin/env bash
# The notices step fails, naming the binary, the file and the Debian
# package, when a binary holds code of a package that the list of
# third-party libraries lacks, and writes no notices then.
# Arguments: python, the source folder, the release build folder, a work
# folder (emptied first).
set -euo pipefail
python=$1 source=$2 release=$3 work=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
grep -v '^libfmt-dev ' "$source/packaging/third-party-libraries.txt" >"$work/libraries.txt"
if "$python" "$source/packaging/third_party_notices.py" --libraries "$work/libraries.txt" --title test \
     --output "$work/notices.txt" --own "$source" --own "$release" \
     --binary tools/serialkiv-host.exe "$release/tools/maps/serialkiv-host.map" "$release/tools" bin/serialkiv-host.exe \
     >"$work/out.txt" 2>&1; then
  cat "$work/out.txt"; fail "the notices step passed without a notice for {fmt}"
fi
grep -q "^FAIL: tools/serialkiv-host.exe holds code of /usr/include/fmt/.* of the Debian package libfmt-dev, which $work/libraries.txt does not list" \
  "$work/out.txt" || { cat "$work/out.txt"; fail "no message naming libfmt-dev"; }
[ ! -e "$work/notices.txt" ] || fail "notices were written all the same"
echo "a binary with code of a package that the list lacks stops the notices step, naming both"
