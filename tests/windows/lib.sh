# SPDX-License-Identifier: MIT
# What the Windows end-to-end, installer and tick-measuring scripts share: failures counted,
# notes, waiting for the quorin.exe they started ($quorin_pid) to end, the emulator's paths made
# absolute, the quorin-watch.exe scripts' arguments, and the tick figures of a reads log.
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

# The programs run from their own folders: every path of the emulator command ($emulator, an
# array) that names a file is made absolute.
absolute_emulator() {
    local i
    for i in "${!emulator[@]}"; do
        [ -e "${emulator[$i]}" ] && emulator[i]=$(realpath "${emulator[$i]}")
    done
}

# The arguments of the quorin-watch.exe scripts, WATCH_EXE PORT_DLL WORK_DIR EMULATOR..., into
# watch_exe and port_dll (absolute), work and the array emulator (its paths absolute); status 2
# when some are missing.
watch_script_arguments() {
    if [ $# -lt 4 ]; then
        echo "usage: $0 WATCH_EXE PORT_DLL WORK_DIR EMULATOR..." >&2
        exit 2
    fi
    watch_exe=$(realpath "$1")
    port_dll=$(realpath "$2")
    work=$3
    shift 3
    emulator=("$@")
    absolute_emulator
}

# Ticks a second, the interval median and 99th percentile in microseconds, from a reads log,
# over the span from `skip` seconds after the first read to half a second before the last.
tick_figures() {
    awk -v skip="$2" '
        { t[NR] = $1 }
        END {
            from = skip * 1000000; to = t[NR] - 500000
            for (i = 2; i <= NR; i++) if (t[i - 1] >= from && t[i] <= to) print t[i] - t[i - 1]
        }' "$1" | sort -n | awk '
        { d[NR] = $1; span += $1 }
        END {
            if (NR < 2) { print "0 0 0"; exit }
            printf "%.1f %d %d\n", NR / (span / 1000000), d[int((NR + 1) / 2)], d[int(NR * 0.99)]
        }'
}
