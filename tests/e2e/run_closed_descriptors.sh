#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin under Xvfb on the simulated port, started with descriptors 0, 1 and 2 closed,
# each alone and all three together, so that neither the port nor the X connection may take
# their numbers: the window appears, each of them holds /dev/null, the boxes follow the port, a
# port failure while it runs is told on stderr where stderr is open and hangs nothing, and the
# window destroyed (xdotool windowclose) ends quorin with status 0.
#
# Usage: run_closed_descriptors.sh QUORIN SIMPORT
# Exit 77: no Xvfb or no private mount namespace.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 QUORIN SIMPORT" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init closed-descriptors "$1" "$2"
require_environment xdotool import compare identify setsid truncate
start_xvfb

readonly failure_line="cannot read the parallel port status"
references=""
for fds in 0 1 2 "0 1 2"; do
    # The program is started by a shell that closes the descriptors, then becomes quorin.
    # shellcheck disable=SC2016  # the inner shell's
    launch=("$(command -v bash)" -c 'for fd in $1; do eval "exec $fd>&-"; done; shift; exec "$@"'
        closer "$fds" "$quorin")
    start_quorin "closed-${fds// /-}"
    [ -n "$references" ] || { take_references && references=taken; }
    expect_value 0x58
    # Each closed one holds /dev/null, not the port, an eventfd or the X connection.
    for fd in $fds; do
        held=$(readlink "/proc/$quorin_pid/fd/$fd")
        [ "$held" = /dev/null ] || fail "closed $fds: quorin's descriptor $fd is '$held', not /dev/null"
    done

    # Every read fails while the file is cut short; quorin-simport grows it back when it writes.
    truncate -s 256 "$port" || fail "truncate $port"
    sleep 1
    alive "$quorin_pid" || fail "closed $fds: quorin ended when the port failed"
    case " $fds " in
        *" 2 "*) ;;
        *) grep -q "$failure_line" "$work/$run.err" ||
            fail "closed $fds: the port failure was not told on stderr" ;;
    esac
    expect_value 0x90

    timeout 10 xdotool windowclose "$win" || fail "xdotool could not destroy the window"
    await_exit "$group_pid" 10 "quorin after its window was destroyed (closed $fds)"
    group_pid="" quorin_pid=""
    [ "$exit_status" -eq 0 ] || fail "closed $fds: exit status $exit_status, expected 0"
    note "closed $fds: the window came, followed the port through a failure, and its end ended quorin with 0"
done
note PASS
