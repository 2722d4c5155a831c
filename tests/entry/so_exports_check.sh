#!/usr/bin/env bash
# The native module exports the eight functions of the plug-in and the
# component text function, and nothing else of its own.
set -u
so=$1
exports=$(nm -D --defined-only "$so" | awk '$2 ~ /^[TW]$/ {print $3}' | grep -v '^_' | grep -vE '^(_init|_fini)$' | sort)
wanted=$(printf '%s\n' SerialKiv_DetectBoards SerialKiv_GetComponentInfo SerialKiv_ImportAdvancedSettings \
  SerialKiv_IsSecondBoardGreater SerialKiv_IsSecondPortGreater SerialKiv_PortFindBoard SerialKiv_PortGetInfo \
  cwzCreateResourceExpert cwzGetResourceExpertsAsComponents | sort)
if [ "$exports" != "$wanted" ]; then
  echo "FAIL: exports are:"; echo "$exports"; echo "wanted:"; echo "$wanted"; exit 1
fi
echo "libserialkiv.so: $(wc -l <<<"$exports") exports"
