#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-simport replay on a record of about 300 MB, from a file and from a pipe: its peak memory
# stays within a quarter over a one-block record's in the same build, every step is written, and a
# malformed line at the very end is refused with its line number and status 2 (in a file before
# anything is written, in a pipe after the steps before it). A value change dump's declaration of
# 18 MB over many lines ($scope, $var, $timescale, an unknown one) is refused in one line naming
# where it began, within the same bound, and a $comment of 18 MB is read through. Every step is at
# one instant: the replay never waits. The records are written under SCRATCH and removed after.
# Usage: simport_huge_record_test.sh SIMPORT SCRATCH
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SIMPORT SCRATCH" >&2; exit 2; }
simport=$1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
timer=/usr/bin/time
[ -x "$timer" ] || { echo "FAIL: $timer is missing (scripts/install-deps --tests installs time)" >&2; exit 1; }
mkdir -p "$2" && work=$(mktemp -d "$2/simport-huge-record.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The peak may pass a one-block record's by a quarter of it at most, whatever the length: the
# one-block record already fills the piece read and the longest line (64 KiB each), and nothing
# else is kept from line to line. A share of that reference run, not a fixed figure, because the
# allocator differs by build: glibc's reuses what was freed at once, ASan's holds it in quarantine,
# so a declaration's 64 KiB of words, grown in steps, cost 0.2 MB over 3.4 MB in the default build
# and up to 1.2 MB over 11.5 MB under ASan. 16 bytes kept a step take the peak 52 % over there,
# 34 % under ASan; a declaration or comment held whole, tens of MB.
readonly share_num=5 share_den=4

# A block: one line of 60 kB (near the longest taken), then 20 lines as quorin-watch --levels
# writes them, registers 0x00 to 0x98. The record: a header, the state, then the blocks.
block='{"kind":"change","seconds":12.500000,"register":"0xF8","note":"'$(head -c 60000 /dev/zero | tr '\0' x)'"}'
for i in $(seq 0 19); do
    block+=$'\n'$(printf '{"kind":"change","time":"2026-01-02T03:04:05.500000Z","seconds":12.500000,"register":"0x%02X","pins":{"10":0,"11":1,"12":0,"13":1,"15":1},"levels":{"10":"L","11":"L","12":"L","13":"H","15":"H"},"changed":[10],"previous_ms":2.000,"previous_since_start":false}' $((i * 8)))
done
readonly blocks=4700 block_lines=21 last_register=98
record() {
    echo '{"kind":"header","program":"quorin-watch 1","port":"LPT1","period_ms":2}'
    echo '{"kind":"state","seconds":12.500000,"register":"0x00"}'
    yes "$block" | head -n $(($1 * block_lines))
}
readonly steps=$((1 + blocks * block_lines)) bad_line=$((3 + blocks * block_lines))
readonly bad='{"kind":"change","seconds":12.500000,"register":"0x1FF"}'
readonly says='a change without "register", a byte such as "0x58"'

# replay RECORD: its status, its peak memory (kB), and its out and err.
replay() {
    "$timer" -q -f %M -o "$work/peak" "$simport" "$work/port" replay "$1" >"$work/out" 2>"$work/err"
    status=$?
    peak=$(tail -n 1 "$work/peak")
}
register() { od -An -tx1 -j $((0x379)) -N1 "$work/port" | tr -d ' '; }
peaks=""
bounded() {
    peaks+=" $peak"
    ((peak * share_den <= base * share_num)) ||
        fail "$1: a peak of $peak kB, more than $share_num/$share_den of a one-block record's $base kB"
}

record 1 >"$work/small.jsonl"
"$simport" "$work/port" set 0x11
replay "$work/small.jsonl"
base=$peak
[ "$status" -eq 0 ] || fail "one block: status $status: $(cat "$work/err")"

# --- A file: checked whole, then replayed -------------------------------------------------------
record "$blocks" >"$work/record.jsonl"
size=$(stat -c %s "$work/record.jsonl")
replay "$work/record.jsonl"
[ "$status" -eq 0 ] || fail "file of $size bytes: status $status: $(cat "$work/err")"
grep -q "^replayed $steps of $steps steps; the latest write came " "$work/out" ||
    fail "file of $size bytes: $(cat "$work/out")"
[ "$(register)" = "$last_register" ] || fail "file: the last step left 0x$(register)"
bounded "file of $size bytes"

echo "$bad" >>"$work/record.jsonl"
"$simport" "$work/port" set 0x11
replay "$work/record.jsonl"
[ "$status" -eq 2 ] || fail "file ending in a bad line: status $status"
[ "$(cat "$work/err")" = "quorin-simport: $work/record.jsonl:$bad_line: $says" ] ||
    fail "file ending in a bad line: $(cat "$work/err")"
{ [ ! -s "$work/out" ] && [ "$(register)" = 11 ]; } || fail "file ending in a bad line: written"
bounded "file ending in a bad line"
rm -f "$work/record.jsonl"

# --- A pipe: checked as it is replayed ----------------------------------------------------------
replay /dev/stdin < <(
    record "$blocks"
    echo "$bad"
)
[ "$status" -eq 2 ] || fail "pipe ending in a bad line: status $status"
[ "$(cat "$work/err")" = "quorin-simport: /dev/stdin:$bad_line: $says" ] ||
    fail "pipe ending in a bad line: $(cat "$work/err")"
grep -q "^replayed $steps steps before the record's end; " "$work/out" ||
    fail "pipe ending in a bad line: $(cat "$work/out")"
[ "$(register)" = "$last_register" ] || fail "pipe: the last step left 0x$(register)"
bounded "pipe of $size bytes"

# --- A value change dump: declarations spanning many lines --------------------------------------
# Each 18 MB: 1.5 million lines of 12 bytes. Kept whole, the words of such a block took 515 MiB.
readonly vcd_lines=1500000
vcd_head() {
    printf '$date 2026-03-01 $end\n$version quorin-watch 1 $end\n%s\n' "$1"
}
for block in '$scope' '$var' '$timescale' '$attrbegin'; do
    { vcd_head "$block"; yes 'module LPT1' | head -n "$vcd_lines"; echo '$end'; } >"$work/block.vcd"
    "$simport" "$work/port" set 0x11
    replay "$work/block.vcd"
    # 65536 bytes of words at 7 and 5 bytes a line (a word's space counted): line 3 + 5462.
    refusal="quorin-simport: $work/block.vcd:5465: the $block begun on line 3 runs past 65536 bytes"
    [ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "$refusal" "$work/err" ||
        fail "$block of 18 MB: status $status: $(head -c 300 "$work/err")"
    [ "$(register)" = 11 ] || fail "$block of 18 MB: written"
    bounded "$block of 18 MB"
done
{
    vcd_head '$timescale 1 us $end'
    printf '$scope module LPT1 $end\n'
    for wire in '! pin10_nAck' '" pin11_nBusy' '# pin12_PError' '$ pin13_Select' '% pin15_nFault'; do
        printf '$var wire 1 %s $end\n' "$wire"
    done
    printf '$upscope $end\n$enddefinitions $end\n#0\n1! 0" 0# 1$ 1%%\n$comment\n'
    yes 'a long note' | head -n "$vcd_lines"
    printf '$end\n#10\n0!\n'
} >"$work/comment.vcd"
replay "$work/comment.vcd"
[ "$status" -eq 0 ] && grep -q '^replayed 2 of 2 steps' "$work/out" ||
    fail "a comment of 18 MB: status $status: $(cat "$work/out" "$work/err")"
[ "$(register)" = 18 ] || fail "a comment of 18 MB: the last step left 0x$(register)"
bounded "a comment of 18 MB"
rm -f "$work/block.vcd" "$work/comment.vcd"

echo "$size bytes, $steps steps: peaks of$peaks kB, against $base kB for one block"
exit "$failed"
