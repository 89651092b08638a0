# SPDX-License-Identifier: MIT
# What the Windows end-to-end and installer scripts share: failures counted, notes, and waiting
# for the quorin.exe they started ($quorin_pid) to end.
# shellcheck shell=bash

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "-- $*"; }

# Waits up to $1 seconds for quorin to end; its status in quorin_status, 124 when it did not.
await_exit() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$quorin_pid" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            kill "$quorin_pid" 2>/dev/null
            wait "$quorin_pid" 2>/dev/null
            quorin_status=124
            return
        fi
        sleep 0.1
    done
    wait "$quorin_pid"
    quorin_status=$?
}
