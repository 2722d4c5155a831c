#!/usr/bin/env bash
# The stack protector's runtime of the shipped images under Wine: a program
# that stays within its array returns normally, and one that writes past it
# ends at once with STATUS_STACK_BUFFER_OVERRUN (0xC0000409, of which the
# process status keeps the low byte), before its next line and without any
# handler of its own running.
# Arguments: the Wine runner, stack_smash.exe.
set -uo pipefail
wine=$1 program=$2
fail() { echo "FAIL: $*"; exit 1; }
within=$("$wine" "$program" 2>&1) || fail "the program failed without an overflow: $within"
grep -qx "returned normally" <<<"${within//$'\r'/}" || fail "no normal return without an overflow: $within"
smashed=$("$wine" "$program" overflow 2>&1)
status=$?
[ "$status" -eq $((0xC0000409 & 0xFF)) ] || fail "status $status after the overflow, not that of STATUS_STACK_BUFFER_OVERRUN: $smashed"
grep -q "returned normally\|a handler of the program ran" <<<"$smashed" && fail "the process went on after the overflow: $smashed"
echo "stack smash: the process ended with STATUS_STACK_BUFFER_OVERRUN, no handler ran"
