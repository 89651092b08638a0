#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin without a display, with a display that is not there, and when its X server
# goes away: each time one line on stderr, exit status 1, no core dump, no Qt abort.
#
# Usage: run_display.sh QUORIN SIMPORT
# Runs on the simulated port (scripts/demo), so the display is what stops quorin, not the port.
# As root it also runs a set-user-id-root copy as nobody, whose port reader must end with it.
# Exit 77: no Xvfb or no private mount namespace.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 QUORIN SIMPORT" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init display "$1" "$2"

require_environment xdotool import compare identify setpriv setsid
"$simport" "$port" set 0x00 >/dev/null || fail "quorin-simport could not write $port"
launch=("$quorin")

# A set-user-id-root copy started as nobody reads the port through a reader process of its own.
privileged=()
if [ "$(id -u)" -eq 0 ] && ! findmnt -no OPTIONS -T "$work" | grep -qw nosuid; then
    chmod 0755 "$work"
    mkdir -m 0755 "$work/setuid"
    if ! cp "$quorin" "$work/setuid/quorin" || ! chmod 4755 "$work/setuid/quorin"; then
        fail "no set-user-id copy"
    fi
    install -d -m 0700 -o 65534 -g 65534 "$work/home" "$work/runtime-nobody"
    privileged=("$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups --
        env "HOME=$work/home" "XDG_RUNTIME_DIR=$work/runtime-nobody" "$work/setuid/quorin")
else
    note "privileged runs: skipped (not root, or $work is on a nosuid mount)"
fi

now_ns() { date +%s%N; }

# Nothing of the run is left a second after it ended: no port reader, no Qt helper. setsid ran
# scripts/demo in its own place, so the session is numbered after it.
# A zombie has ended: who reaps an orphan (init of a container) is not ours to test.
running_in_session() { # session
    local pid
    for pid in $(pgrep -s "$1"); do
        if alive "$pid"; then echo "$pid"; fi
    done
}
all_gone() { # session
    local deadline=$(($(now_ns) + 1000000000)) left
    while left=$(running_in_session "$1") && [ -n "$left" ]; do
        (($(now_ns) < deadline)) ||
            fail "$run: still running a second after quorin ended: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
        sleep 0.02
    done
}

# Ended with status 1, not by a signal (an abort, a core), and said exactly one line, which
# matches the pattern; $1 is the run's name, $2 its status.
expect_one_line() { # run status pattern
    local lines
    [ "$2" -eq 1 ] || fail "$1: exit status $2, expected 1 ($(head -c 300 "$work/$1.err"))"
    lines=$(wc -l <"$work/$1.err")
    [ "$lines" -eq 1 ] || fail "$1: $lines lines on stderr, expected one: $(cat "$work/$1.err")"
    grep -q -- "$3" "$work/$1.err" || fail "$1: stderr does not say '$3': $(cat "$work/$1.err")"
    note "$1: status 1, one line: $(cat "$work/$1.err")"
}

# quorin started where it has no display to open; ENV... are env(1) arguments.
start_without_display() { # run env...
    run=$1
    setsid env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_SESSION_TYPE \
        -u QT_QPA_PLATFORM "${@:2}" "$demo" --simport "$simport" --file "$port" \
        --pattern "set 0x00" "${launch[@]}" >"$work/$run.out" 2>"$work/$run.err" &
    group_pid=$!
    await_exit "$group_pid" 20 "quorin ($run)"
    all_gone "$group_pid"
    group_pid=""
}

# A display number that no server holds (no socket, no lock file).
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

for who in ordinary privileged; do
    if [ "$who" = privileged ]; then
        [ "${#privileged[@]}" -gt 0 ] || continue
        launch=("${privileged[@]}")
    fi
    start_without_display "$who-unset"
    expect_one_line "$run" "$exit_status" 'neither DISPLAY nor WAYLAND_DISPLAY is set'
    start_without_display "$who-absent" "DISPLAY=:$free"
    expect_one_line "$run" "$exit_status" "cannot open the X display \":$free\" (DISPLAY)"
done
launch=("$quorin")
# A platform plugin that is not installed: Qt's own fatal message becomes our line.
start_without_display missing-plugin QT_QPA_PLATFORM=quorin-no-such-plugin
expect_one_line "$run" "$exit_status" 'Qt could start none of its platforms (quorin-no-such-plugin;'

# No port either: the refusal goes to stderr only, and no message box is tried on the display
# that is not there (Qt would abort in the box's process, with lines of its own). A namespace
# whose /dev is empty and which cannot gain CAP_SYS_RAWIO refuses every way to the port.
run=refused-absent
setsid env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM "DISPLAY=:$free" \
    "${namespace[@]}" sh -c 'mount -t tmpfs -o mode=0755 quorin-display-empty /dev && exec "$@"' \
    display-refusal setpriv --bounding-set=-sys_rawio --inh-caps=-sys_rawio -- "$quorin" \
    >"$work/$run.out" 2>"$work/$run.err" &
group_pid=$!
await_exit "$group_pid" 20 "quorin ($run)"
group_pid=""
[ "$exit_status" -eq 1 ] || fail "$run: exit status $exit_status, expected 1"
grep -q "cannot read the parallel port" "$work/$run.err" || fail "$run: no refusal on stderr"
! grep -q "qt\.qpa\|platform plugin\|Abort" "$work/$run.err" ||
    fail "$run: a message box was tried on a display that is not there: $(cat "$work/$run.err")"
note "$run: the port refusal on stderr only, status 1"

# --- The X server goes away while quorin runs -------------------------------------------------
reader_of() { # pid: its one child, the port reader
    local stat
    for stat in /proc/[0-9]*/stat; do
        awk -v parent="$1" '{ sub(/^.*\) /, ""); if ($2 == parent) { split(FILENAME, p, "/"); print p[3] } }' \
            "$stat" 2>/dev/null
    done
}

# On glib's main loop (Qt's usual one) and on Qt's own dispatcher, whose wake-ups differ.
for who in ordinary no-glib privileged; do
    case $who in
        no-glib) export QT_NO_GLIB=1 ;;
        privileged)
            [ "${#privileged[@]}" -gt 0 ] || continue
            launch=("${privileged[@]}")
            ;;
    esac
    if [ "$who" = ordinary ]; then
        # An Xvfb that ends when its last client leaves: quorin's look at the display before Qt
        # starts must not be that client. Without -noreset, as xvfb-run starts it, the server
        # would reset there instead and refuse Qt for a moment. No X client may come and go
        # here (xdotool would end this server): quorin has its X connection once Qt's xcb event
        # thread is there.
        start_xvfb -terminate
        run=$who-server-gone
        setsid "$demo" --simport "$simport" --file "$port" --pattern "walk 20" "$quorin" \
            >"$work/$run.out" 2>"$work/$run.err" &
        group_pid=$!
        deadline=$((SECONDS + 30))
        until quorin_pid=$(pgrep -s "$group_pid" -x quorin) &&
            grep -qx QXcbEventQueue /proc/"$quorin_pid"/task/*/comm 2>/dev/null; do
            alive "$group_pid" || fail "$run: quorin ended before it was connected: $(cat "$work/$run.err")"
            ((SECONDS < deadline)) || fail "$run: quorin was not connected to the X server within 30 s"
            sleep 0.05
        done
        sleep 0.5
        alive "$xvfb_pid" || fail "$run: Xvfb -terminate ended: a client that was not quorin's own left last"
    else
        start_xvfb
        start_quorin "$who-server-gone"
    fi
    reader=""
    if [ "$who" = privileged ]; then
        reader=$(reader_of "$quorin_pid")
        [ "$(wc -w <<<"$reader")" -eq 1 ] || fail "$run: quorin has children '$reader', not one reader"
    fi
    before=$(wc -l <"$work/$run.err")
    kill -KILL "$xvfb_pid"
    killed=$(now_ns)
    # Killed on purpose: bash's "Killed" note about it is noise.
    { wait "$xvfb_pid"; } 2>/dev/null
    xvfb_pid=""
    while alive "$group_pid"; do
        (($(now_ns) - killed < 1000000000)) ||
            fail "$run: quorin still runs a second after Xvfb was killed"
        sleep 0.01
    done
    took=$((($(now_ns) - killed) / 1000000))
    exit_status=0
    wait "$group_pid" || exit_status=$?
    all_gone "$group_pid"
    group_pid="" quorin_pid=""
    # The demo's walk tells its steps on the same stderr ("pin 10 high (status 0x40)"): they are
    # quorin-simport's, not quorin's.
    tail -n +"$((before + 1))" "$work/$run.err" |
        grep -vx 'pin [0-9]* high (status 0x[0-9A-F]*)' >"$work/$run.after" || true
    mv "$work/$run.after" "$work/$run.err"
    expect_one_line "$run" "$exit_status" 'X11 connection broke'
    if [ -n "$reader" ]; then
        alive "$reader" && fail "$run: the port reader $reader outlived quorin"
        note "$run: the port reader went with it"
    fi
    note "$run: ended ${took} ms after Xvfb was killed"
    rm -rf "$XDG_RUNTIME_DIR"
    unset QT_NO_GLIB
done
# --- Too few file descriptors -----------------------------------------------------------------
# A shell's ulimit -Sn 8 left the window black and frozen: quorin raises its soft limit towards
# the hard one (1024, or the hard limit if lower) before it opens anything, and works. Under the
# least hard limit it works with (64) it says so in one line, status 1, before the port or a
# display: here the display is one that is not there, whose line would come first otherwise.
with_limits() { # ulimit arguments for quorin alone
    launch=("$(command -v bash)" -c "ulimit $1 && exec \"\$@\"" descriptor-limits "$quorin")
}
start_xvfb
hard=$(ulimit -Hn)
want=1024
[ "$hard" = unlimited ] || ((hard >= want)) || want=$hard
with_limits "-Sn 8"
start_quorin soft-limit-8
soft=$(awk '/^Max open files/ { print $4 }' "/proc/$quorin_pid/limits")
[ "$soft" = "$want" ] || fail "$run: quorin's soft descriptor limit is $soft, expected $want"
take_references
for value in 0x78 0x07; do expect_value "$value"; done
close_monitor_with Escape
note "$run: soft limit raised to $soft; the boxes follow the register"
# The set-user-id copy has the port reader's two pipes on top.
if [ "$hard" = unlimited ] || ((hard >= 64)); then
    for who in ordinary privileged; do
        if [ "$who" = privileged ]; then
            [ "${#privileged[@]}" -gt 0 ] || continue
            launch=("$(command -v bash)" -c 'ulimit -n 64 && exec "$@"' descriptor-limits
                "${privileged[@]}")
        else
            with_limits "-n 64"
        fi
        start_quorin "$who-hard-limit-64"
        expect_value 0xF8
        close_monitor_with Escape
        note "$run: the least hard limit works"
    done
fi
stop "$xvfb_pid"
xvfb_pid=""
rm -rf "$XDG_RUNTIME_DIR"
with_limits "-n 63"
start_without_display hard-limit-63 "DISPLAY=:$free"
expect_one_line "$run" "$exit_status" \
    '^quorin: too few file descriptors: the hard limit (ulimit -Hn) is 63, quorin needs at least 64'
launch=("$quorin")
note "PASS"
