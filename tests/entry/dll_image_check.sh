#!/usr/bin/env bash
# The Windows module's image: PE32 for i386, exactly the eight undecorated
# exports, imports from the system, the C runtime and cwzutils.dll only.
set -u
dll=$1 objdump=$2
dump=$("$objdump" -p "$dll") || { echo "cannot read $dll"; exit 1; }
fail=0
expect() { echo "FAIL: $*"; fail=1; }

grep -q 'file format pei-i386' <<<"$dump" || expect "not a PE32 i386 image"
grep -q 'Magic.*010b' <<<"$dump" || expect "optional header is not PE32"

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
wanted=$(printf '%s\n' SerialKiv_DetectBoards SerialKiv_ImportAdvancedSettings SerialKiv_IsSecondBoardGreater \
  SerialKiv_IsSecondPortGreater SerialKiv_PortFindBoard SerialKiv_PortGetInfo cwzCreateResourceExpert \
  cwzGetResourceExpertsAsComponents | sort)
[ "$exports" = "$wanted" ] || expect "exports are:"$'\n'"$exports"$'\n'"wanted:"$'\n'"$wanted"

imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | sort -u)
while read -r name; do
  case "${name,,}" in kernel32.dll|msvcrt.dll|cwzutils.dll) ;; *) expect "imports $name" ;; esac
done <<<"$imports"
grep -qi '^cwzutils.dll$' <<<"$imports" || expect "does not import cwzutils.dll"
utils=$(sed -n '/DLL Name: cwzutils.dll/,/^$/p' <<<"$dump" | awk 'NF==3 && $2 ~ /^[0-9]+$/ {print $3}')
grep -qx cwzAlloc <<<"$utils" || expect "does not import cwzAlloc from cwzutils.dll by its plain name"
while read -r fn; do
  case "$fn" in cwzAlloc|cwzFree) ;; *) expect "imports $fn from cwzutils.dll" ;; esac
done <<<"$utils"

[ $fail -eq 0 ] && echo "serialkiv.dll image: 8 exports, imports: $(tr '\n' ' ' <<<"$imports")"
exit $fail
