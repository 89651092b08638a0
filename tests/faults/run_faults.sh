#!/bin/bash
# SPDX-License-Identifier: MIT
# Port faults while the real quorin runs under Xvfb on the simulated port: the port file made
# unreadable, reads failing with EIO, the file truncated, removed, and truncated for good.
#
# Usage: run_faults.sh QUORIN SIMPORT
# Through every fault the boxes (read from screenshots) keep the last state, greyed while reads
# fail and drawn as normal from the first good read on, each run of failures is reported once on
# stderr, the About box still opens and closes, and Escape still ends quorin
# with status 0. Exit 77: no Xvfb or namespaces.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 QUORIN SIMPORT" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/../e2e/lib.sh"
lib_init faults "$1" "$2"
require_environment xdotool import compare identify setsid strace truncate stat
start_xvfb

readonly failure_line="cannot read the parallel port status"
reported() { grep -c "$failure_line" "$work/$run.err"; }

# Waits until the failures reported on stderr reach $1, then checks that no more follow while
# quorin goes on ticking on the broken port.
await_reports() { # count what
    local deadline=$((SECONDS + 10))
    until [ "$(reported)" -ge "$1" ]; do
        ((SECONDS < deadline)) || fail "$2: quorin reported $(reported) failures, expected $1"
        sleep 0.1
    done
    sleep 1
    [ "$(reported)" -eq "$1" ] ||
        fail "$2: $(reported) failure lines where $1 were due: a run of failures is told once"
}

# The boxes go on showing $1 for a while (some 700 ticks) whatever the register says now,
# greyed (as the greyed references show them) while reads fail.
boxes_stay() { # 0xNN what [greyed]
    local want seen i refs=()
    want=$(expected_boxes "$1")
    [ -z "${3:-}" ] || refs=("$work/grey-clear.png" "$work/grey-set.png")
    for i in 1 2 3 4 5; do
        sleep 0.3
        shoot "$win" "$work/now.png"
        seen=$(read_boxes "$work/now.png" "${refs[@]}")
        [ "$seen" = "$want" ] ||
            fail "$2: the boxes show $seen, not the last state $want ($1)${3:+, greyed}"
    done
}

# How many of the five boxes of screenshot $1 are drawn otherwise than in reference $2.
boxes_differing() { # screenshot reference
    local i n=0
    for i in 0 1 2 3 4; do
        [ "$(differ "$1[${boxes[i]}]" "$2[${boxes[i]}]")" -eq 0 ] || n=$((n + 1))
    done
    echo "$n"
}

# The boxes greyed while reads fail, at 0x00 and 0xF8: the port file truncated below the
# register makes every read fail, and quorin-simport grows it back when it next writes. Each
# box is drawn otherwise than normally, and as normally again after the first good read.
take_greyed_references() {
    local value name n deadline
    for value in 0x00 0xF8; do
        name=$([ "$value" = 0x00 ] && echo clear || echo set)
        expect_value "$value"
        truncate -s 256 "$port" || fail "truncate $port"
        reports=$((reports + 1))
        await_reports "$reports" "greyed at $value"
        shoot "$win" "$work/grey-$name.png"
        n=$(boxes_differing "$work/grey-$name.png" "$work/ref-$name.png")
        [ "$n" -eq 5 ] || fail "reads failing at $value: $((5 - n)) of the boxes are drawn as normal"
    done
    set_register 0xF8
    deadline=$((SECONDS + 10))
    while :; do
        shoot "$win" "$work/now.png"
        [ "$(boxes_differing "$work/now.png" "$work/ref-set.png")" -eq 0 ] && break
        ((SECONDS < deadline)) || fail "reads working again: the boxes are not drawn as normal"
        sleep 0.05
    done
    note "reads failing: the boxes greyed, keeping the last sample; drawn as normal again after"
}

# The window still takes input: the About box opens from the system menu and closes again.
responsive() { # what
    open_about
    close_about_with Escape
    note "$1: the About box opens and closes; the boxes keep $boxes_seen"
}

start_quorin faults
take_references
expect_value 0x58
reports=0
take_greyed_references

# --- Unreadable: permissions are checked when a file is opened, so the open port reads on ------
chmod 000 "$port" || fail "chmod 000 $port"
sleep 1
[ "$(reported)" -eq "$reports" ] || fail "mode 000: quorin reported a failure although its reads work"
chmod 644 "$port" || fail "chmod 644 $port"
expect_value 0x90
note "mode 000 while open: no failure, the boxes follow the register"

# --- Every read fails with EIO, injected from outside ------------------------------------------
# strace makes each pread64 fail without running it, as a port that went away would.
strace -f -p "$quorin_pid" -o "$work/inject.trace" -e trace=pread64 -e inject=pread64:error=EIO \
    2>"$work/inject.err" &
strace_pid=$!
sleep 1
if ! alive "$strace_pid"; then
    # Where ptrace is restricted (kernel.yama.ptrace_scope) the other faults still run.
    wait "$strace_pid" 2>/dev/null
    strace_pid=""
    note "SKIP reads failing with EIO: strace could not attach: $(head -n 1 "$work/inject.err")"
else
    reports=$((reports + 1))
    await_reports "$reports" "reads failing with EIO"
    grep "$failure_line" "$work/$run.err" | grep -q EIO ||
        fail "the EIO failure is reported as: $(grep "$failure_line" "$work/$run.err")"
    set_register 0x28
    boxes_stay 0x90 "reads failing with EIO" greyed
    boxes_seen=$(expected_boxes 0x90)
    responsive "reads failing with EIO"
    kill -INT "$strace_pid" 2>/dev/null
    wait "$strace_pid" 2>/dev/null
    strace_pid=""
fi
expect_value 0x28
note "reads working: boxes $boxes_seen"

# --- Truncated below the status register: every read finds the end of the file ----------------
truncate -s 256 "$port" || fail "truncate $port"
reports=$((reports + 1))
await_reports "$reports" "the port file truncated"
boxes_stay 0x28 "the port file truncated" greyed
responsive "the port file truncated"
# quorin-simport grows the file back to its full size before it writes.
expect_value 0xC0
note "the file restored: a new failure was told on its own line, then the boxes follow again"

# --- Removed: quorin's descriptor holds the file, which no name leads to any more --------------
inode=$(stat -c %d:%i "$port") || fail "stat $port"
rm -f "$port" || fail "rm $port"
set_register 0x70 # a new file under the old name, which quorin never opens
boxes_stay 0xC0 "the port file removed"
[ "$(reported)" -eq "$reports" ] || fail "the port file removed: a failure was reported, yet reads work"
responsive "the port file removed"

# --- The removed file truncated through quorin's own descriptor: the port is gone for good ------
held=""
for fd in "/proc/$quorin_pid/fd/"*; do
    [ "$(stat -L -c %d:%i "$fd" 2>/dev/null)" = "$inode" ] && held=$fd && break
done
[ -n "$held" ] || fail "quorin holds no descriptor of the removed port file"
truncate -s 0 "$held" || fail "truncate $held"
reports=$((reports + 1))
await_reports "$reports" "the removed port file truncated"
boxes_stay 0xC0 "the removed port file truncated" greyed
responsive "the removed port file truncated"

# --- Closing still ends it, with the port still failing -----------------------------------------
close_monitor_with Escape
grep "$failure_line" "$work/$run.err" | sed "s/^/faults: reported: /"
note "PASS"
