#!/usr/bin/env bash
# Runs this build's tests once more with every Windows program in a 64-bit
# Wine prefix, as a 32-bit host runs on 64-bit Windows (WOW64): the same
# test programs and checks, through a ctest tree of their own that includes
# this build's tests, so that its logs stay apart. Left out: the checks
# that run no Windows program, and the signing check, whose runs under Wine
# (the binary-interface baseline, the sample recipes) are rerun by their own
# tests.
# Arguments: the build folder, its Wine runner.
set -euo pipefail
build=$1 wine=$2
fail() { echo "FAIL: $*"; exit 1; }
export SERIALKIV_WINEARCH=win64
prefix=$("$wine" --prefix)
"$wine" cmd /c exit 0 >/dev/null 2>&1 || fail "no 64-bit Wine prefix in $prefix"
[ -d "$prefix/drive_c/windows/syswow64" ] || fail "$prefix is not a 64-bit prefix"
tree=$build/wow64
mkdir -p "$tree"
echo "subdirs(\"$build\")" >"$tree/CTestTestfile.cmake"
exclude='^(dll_image|release_image.*|release_binary_scan.*|release_notices_check_reports_faults'
exclude+='|release_sbom_check_reports_faults|release_reproducible|release_signing|wow64_release_tests)$'
ctest --test-dir "$tree" -E "$exclude" -j4 --output-on-failure
echo "wow64: the release tests passed again in the 64-bit prefix $prefix"
