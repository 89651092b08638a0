#!/bin/bash
# SPDX-License-Identifier: MIT
# Privileged starts of the real quorin and quorin-watch on the simulated port, raced by another
# program of the same user that takes every descriptor it may (descriptor-thief: pidfd_open and
# pidfd_getfd on each new process). A copy with file capabilities and a set-user-id-root copy are
# started as nobody through setpriv (which leaves a file-capability start dumpable after exec),
# env, sh and runuser where it is installed; the thief must never get the port's descriptor.
# First an ordinary start, which holds the port openly, shows that the thief finds one.
#
# Usage: run_privileged_race.sh QUORIN WATCH SIMPORT THIEF
# Exit 77: not root, no setcap, no pidfd_getfd, no namespaces, or a nosuid mount.
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 QUORIN WATCH SIMPORT THIEF" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init privileged-race "$1" "$3"
watch=$2 thief=$4

# Starts of each program through each launcher, as they come and under strace, whose stop at
# every system call widens whatever window a start leaves: on a busy machine the thief took the
# port from the unguarded starts in some 1 of 10 plain starts and 8 of 10 traced ones.
readonly starts=4
readonly nobody=65534

[ "$(id -u)" -eq 0 ] || skip "needs root, to make set-user-id and file-capability copies"
command -v setcap >/dev/null 2>&1 || skip "setcap is not installed (libcap2-bin)"
require_environment setpriv findmnt strace
case ,$(findmnt -no OPTIONS -T "$work"), in
    *,nosuid,*) skip "$work is on a nosuid mount: set-user-id bits would not take effect" ;;
esac
[ -x "$watch" ] || fail "$watch is not an executable"
[ -x "$thief" ] || fail "$thief is not an executable"
as_nobody=("$(command -v setpriv)" "--reuid=$nobody" "--regid=$nobody" --clear-groups --)

chmod 0755 "$work"
cp "$thief" "$work/thief" || fail "no copy of the thief"
status=0
"${as_nobody[@]}" "$work/thief" --probe || status=$?
[ "$status" -ne 77 ] || skip "pidfd_getfd does not work on this kernel (Linux 5.6 or later has it)"
[ "$status" -eq 0 ] || fail "the thief's probe failed with status $status"

"$simport" "$port" set 0x58 >/dev/null || fail "quorin-simport could not create $port"
mkdir -m 0755 "$work/caps" "$work/setuid"
for program in "$quorin" "$watch"; do
    name=$(basename "$program")
    { cp "$program" "$work/caps/$name" &&
        setcap cap_sys_rawio,cap_dac_read_search+ep "$work/caps/$name"; } ||
        fail "no copy of $name with file capabilities"
    { cp "$program" "$work/setuid/$name" && chmod 4755 "$work/setuid/$name"; } ||
        fail "no set-user-id copy of $name"
done

# The thief watches, as nobody, until stop_thief; its findings follow its first line in
# $work/thief.out.
start_thief() {
    "${as_nobody[@]}" "$work/thief" "$port" >"$work/thief.out" 2>"$work/thief.err" &
    thief_pid=$!
    local deadline=$((SECONDS + 10))
    until [ "$(head -n 1 "$work/thief.out")" = watching ]; do
        alive "$thief_pid" || fail "the thief ended at start: $(cat "$work/thief.err")"
        ((SECONDS < deadline)) || fail "the thief did not start watching within 10 s"
        sleep 0.02
    done
}
# Status 0: the thief got nothing; 1: it got the port.
stop_thief() {
    kill -TERM "$thief_pid"
    local status=0
    wait "$thief_pid" || status=$?
    thief_pid=""
    [ "$status" -le 1 ] || fail "the thief failed (status $status): $(cat "$work/thief.err")"
    sed -i 1d "$work/thief.out"
    return "$status"
}
trap '[ -z "${thief_pid:-}" ] || kill "$thief_pid" 2>/dev/null; lib_cleanup' EXIT

# One start of a program on the simulated port, in the namespace scripts/demo makes: quorin
# without a display (it opens the port, starts its reader, then finds no display), quorin-watch
# for a moment. Each must have read the port: the test means nothing otherwise.
start_once() { # what program launcher...
    local what=$1 program=$2 status=0
    shift 2
    case $(basename "$program") in
        quorin)
            env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --simport "$simport" --file "$port" \
                --pattern 'set 0x58' "$@" "$program" >"$work/start.out" 2>"$work/start.err" ||
                status=$?
            { [ "$status" -eq 1 ] && grep -q 'display' "$work/start.err" &&
                ! grep -q 'cannot read the parallel port' "$work/start.err"; } ||
                fail "$what: not refused for the display alone (status $status): $(head -c 600 "$work/start.err")"
            ;;
        quorin-watch)
            "$demo" --simport "$simport" --file "$port" --pattern 'set 0x58' "$@" "$program" \
                --duration 0.05 >"$work/start.out" 2>"$work/start.err" || status=$?
            { [ "$status" -eq 0 ] && grep -q '0x58 .*(at start)' "$work/start.out"; } ||
                fail "$what: did not read the port (status $status): $(head -c 600 "$work/start.err")"
            ;;
    esac
}

# --- Control: the thief takes the port from an ordinary start, on a file its user may read -----
chmod 0644 "$port"
start_thief
"$demo" --simport "$simport" --file "$port" --pattern 'set 0x58' "${as_nobody[@]}" "$watch" \
    --duration 0.3 >"$work/start.out" 2>"$work/start.err" || fail "ordinary start: $(cat "$work/start.err")"
stop_thief && fail "the thief got nothing from an ordinary start that held the port: it proves nothing"
note "control: the thief took the port from an ordinary start ($(head -n 1 "$work/thief.out"))"
# From here the port file is root's alone: only a privileged start opens it.
chmod 0600 "$port"

launchers=(setpriv env sh)
if command -v runuser >/dev/null 2>&1; then
    launchers+=(runuser)
else
    note "runuser is not installed: its starts are not tried"
fi
leaks=0
for program in "$quorin" "$watch"; do
    name=$(basename "$program")
    for launcher in "${launchers[@]}" setuid; do
        # shellcheck disable=SC2016  # sh's "$0" "$@" are the inner shell's
        case $launcher in
            setpriv) launch=("${as_nobody[@]}") copy=$work/caps/$name ;;
            env) launch=("${as_nobody[@]}" env) copy=$work/caps/$name ;;
            sh) launch=("${as_nobody[@]}" sh -c '"$0" "$@"') copy=$work/caps/$name ;;
            runuser) launch=("$(command -v runuser)" -u nobody --) copy=$work/caps/$name ;;
            setuid) launch=("${as_nobody[@]}") copy=$work/setuid/$name ;;
        esac
        start_thief
        for ((i = 1; i <= starts; i++)); do
            start_once "$name through $launcher, start $i" "$copy" "${launch[@]}"
            # LeakSanitizer cannot work under ptrace: off for these in a sanitizer build.
            ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
                start_once "$name through $launcher under strace, start $i" "$copy" \
                "$(command -v strace)" -f -qq -o /dev/null -- "${launch[@]}"
        done
        group="$name through $launcher ($(basename "$(dirname "$copy")") copy)"
        if stop_thief; then
            note "$group: $((2 * starts)) starts, half under strace; no descriptor taken"
        else
            echo "$lib_name: FAIL: $group: the thief took the port in" \
                "$(wc -l <"$work/thief.out") of $((2 * starts)) starts:" >&2
            sed 's/^/  /' "$work/thief.out" >&2
            leaks=$((leaks + 1))
        fi
    done
done
[ "$leaks" -eq 0 ] || fail "$leaks of the groups of starts gave the port away"
note PASS
