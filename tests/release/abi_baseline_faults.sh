#!/usr/bin/env bash
# The baseline check fails, naming what changed, on copies of the release
# DLL with an export renamed, with two method-table slots swapped and with an
# interface identifier altered, and on a baseline whose version has no
# CHANGELOG entry.
# Arguments: Python, the Wine runner, abi_probe.exe, the baseline, the
# project version, CHANGELOG.md, the release build folder, a work folder.
set -uo pipefail
python=$1 wine=$2 probe=$3 baseline=$4 version=$5 changelog=$6 release=$7 work=$8
here=$(dirname "$0")
bin=$(dirname "$probe")
fail=0
rm -rf "$work" && mkdir -p "$work"

# A copy of the probe's folder whose serialkiv.dll the Python code given
# changes in place (`dll`: its bytes; `rva`: the DLL's offsets by address).
mutated() {
  local name=$1 edit=$2
  mkdir -p "$work/$name"
  cp "$probe" "$bin/cwzutils.dll" "$bin/serialkiv.dll" "$work/$name/"
  "$python" - "$work/$name/serialkiv.dll" "$release/serialkiv.map" "$edit" <<'PY' || { echo "FAIL: $name: cannot make the copy"; fail=1; }
import re, struct, sys
path, map_path = sys.argv[1], sys.argv[2]
dll = bytearray(open(path, "rb").read())
pe = struct.unpack_from("<I", dll, 0x3C)[0]
sections, optional = struct.unpack_from("<H", dll, pe + 6)[0], struct.unpack_from("<H", dll, pe + 20)[0]
base = struct.unpack_from("<I", dll, pe + 24 + 28)[0]
def offset(va):
    for i in range(sections):
        at = pe + 24 + optional + 40 * i
        size, rva, raw_size, raw = struct.unpack_from("<IIII", dll, at + 8)
        if rva <= va - base < rva + raw_size:
            return raw + va - base - rva
    sys.exit(f"address {va:#x} is in no section")
def symbol(name):
    # lld's map gives a symbol's address relative to the image base.
    text = open(map_path).read()
    return base + int(re.search(r"^([0-9a-f]+) [0-9a-f]+ +\d+ +" + re.escape(name) + r"$", text, re.M).group(1), 16)
def replace_once(old, new):
    assert dll.count(old) == 1, f"{old!r} is in the DLL {dll.count(old)} times"
    dll[dll.index(old):dll.index(old) + len(old)] = new
exec(sys.argv[3])
open(path, "wb").write(dll)
PY
}

# Runs the check on a folder's DLL; it must fail and name every line given.
expect_named() {
  local name=$1; shift
  local out=$work/$name.out
  if bash "$here/abi_baseline_check.sh" "$python" "$wine" "$work/$name/$(basename "$probe")" "$baseline" "$version" \
       "$changelog" "$work/$name.observed" >"$out" 2>&1; then
    echo "FAIL: $name: the check passed"; fail=1; return
  fi
  for named in "$@"; do
    grep -qF -- "$named" "$out" || { echo "FAIL: $name: the check did not say: $named"; cat "$out"; fail=1; }
  done
}

mutated renamed-export 'replace_once(b"SerialKiv_PortGetInfo\0", b"SerialKiv_PortGetInfX\0")'
expect_named renamed-export "missing from the DLL: export SerialKiv_PortGetInfo " "new in the DLL: export SerialKiv_PortGetInfX: "

# Slots 10 and 11 take four and eight words.
mutated swapped-slots '
table = offset(symbol("vtable for cSerialResourceExpert")) + 8
dll[table + 40:table + 48] = dll[table + 44:table + 48] + dll[table + 40:table + 44]'
expect_named swapped-slots "changed: expert slot 10" "changed: expert slot 11"

# The expert answers IID_IcwzResourceExpert4 {94D936E4-...} by its first
# four bytes, which the code holds as a constant.
mutated altered-interface 'replace_once(bytes.fromhex("e436d994"), bytes.fromhex("e536d994"))'
expect_named altered-interface "changed: expert QueryInterface IID_IcwzResourceExpert4"

# A baseline said to be taken at a version that CHANGELOG.md does not name.
mkdir -p "$work/unreleased"
cp "$probe" "$bin/cwzutils.dll" "$bin/serialkiv.dll" "$work/unreleased/"
sed 's/^taken at version: .*/taken at version: 0.9.9/' "$baseline" >"$work/unreleased-baseline.txt"
baseline=$work/unreleased-baseline.txt
expect_named unreleased "CHANGELOG.md has no entry \`## 0.9.9 - <date>\`"

[ $fail -eq 0 ] && echo "the baseline check names a renamed export, swapped slots, an altered identifier and an unreleased baseline version"
exit $fail
