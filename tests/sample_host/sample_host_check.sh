#!/usr/bin/env bash
# Runs the sample host's two builds (MinGW-w64 GCC and clang in MSVC mode)
# under Wine against the module beside them, in a Wine prefix of their own
# whose driver path holds the simulated driver and a rack. Both must end
# well and print the same lines, among them the expected ones.
# Arguments: the Wine runner, the folder of the programs and the module, the
# driver library, the simulator library, the rack, the file of expected
# lines, a work folder (kept: its prefix is made once).
set -euo pipefail
for path in "$@"; do paths+=("$(realpath -m "$path")"); done
wine=${paths[0]} bin=${paths[1]} driver=${paths[2]} simulator=${paths[3]} rack=${paths[4]} expected=${paths[5]} work=${paths[6]}
fail() { echo "FAIL: $*"; exit 1; }

export WINEPREFIX=$work/wineprefix
mkdir -p "$work"
"$wine" cmd /c exit 0 >/dev/null 2>&1 || fail "no Wine prefix in $WINEPREFIX"
system=$("$wine" --prefix)/drive_c/vy-rt/system
mkdir -p "$system"
cp -f "$driver" "$system/serial.dll"
cp -f "$simulator" "$system/simserial.dll"
cp -f "$rack" "$system/serial-rack.json"

for build in gnu msvc; do
  out=$work/sample-host-$build.out
  (cd "$bin" && "$wine" "./sample-host-$build.exe" >"$out" 2>"$out.err") \
    || { cat "$out" "$out.err"; fail "sample-host-$build.exe failed"; }
  sed -i 's/\r$//' "$out"
done
cmp -s "$work/sample-host-gnu.out" "$work/sample-host-msvc.out" \
  || { diff "$work/sample-host-gnu.out" "$work/sample-host-msvc.out"; fail "the two builds print different lines"; }
missing=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  grep -qxF -- "$line" "$work/sample-host-gnu.out" || { echo "missing: $line"; missing=1; }
done <"$expected"
[ $missing -eq 0 ] || { cat "$work/sample-host-gnu.out"; fail "expected lines missing"; }
echo "sample-host-gnu.exe and sample-host-msvc.exe: the same $(wc -l <"$work/sample-host-gnu.out") lines, the expected ones among them"
