#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin started with more privilege than its user, under Xvfb on the simulated port: a
# set-user-id-root copy and a copy with file capabilities, each started as nobody.
#
# Usage: run_privileged.sh QUORIN SIMPORT PLUGIN_DIR
# PLUGIN_DIR holds generic/, with a Qt plugin that says on stderr when it is loaded. An ordinary
# start loads it when the environment names it; a privileged one must not. In a privileged start
# the window process holds no descriptor of the port; its one child, the port reader, holds it,
# has no capability, is not dumpable, is in seccomp filter mode, and is gone within a second of
# the window process (closed, or killed). A FIFO, a socket or a directory at /dev/port is
# refused at once with status 1. Exit 77: not root, no Xvfb, no namespaces, or a nosuid mount.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 QUORIN SIMPORT PLUGIN_DIR" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init privileged "$1" "$2"
plugins=$3

[ "$(id -u)" -eq 0 ] || skip "needs root, to make set-user-id and file-capability copies"
require_environment xdotool import compare identify setpriv setsid setcap findmnt
case ,$(findmnt -no OPTIONS -T "$work"), in
    *,nosuid,*) skip "$work is on a nosuid mount: set-user-id bits would not take effect" ;;
esac
[ -d "$plugins/generic" ] || fail "no generic/ in $plugins"
start_xvfb

readonly nobody=65534
readonly loaded_line="quorin-probe-plugin: loaded"
export QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=quorinprobe

# The copies, the port file and the user's home are reachable by nobody; the port file is
# readable by root alone, so only a privileged start can open it.
chmod 0755 "$work"
"$simport" "$port" set 0x00 >/dev/null || fail "quorin-simport could not create $port"
chmod 0600 "$port"
port_inode=$(stat -c %d:%i "$port") || fail "stat $port"
mkdir -m 0755 "$work/setuid" "$work/caps"
cp "$quorin" "$work/setuid/quorin" && chmod 4755 "$work/setuid/quorin" ||
    fail "no set-user-id copy"
cp "$quorin" "$work/caps/quorin" && setcap cap_sys_rawio,cap_dac_read_search+ep "$work/caps/quorin" ||
    fail "no copy with file capabilities"
install -d -m 0700 -o "$nobody" -g "$nobody" "$work/home" "$work/runtime-nobody"

field() { # pid name: a line of /proc/PID/status, tabs as spaces
    awk -v name="$2:" '$1 == name { $1 = ""; sub(/^ /, ""); print }' "/proc/$1/status" 2>/dev/null
}
holds_port() { # pid
    local fd
    for fd in "/proc/$1/fd/"*; do
        [ "$(stat -L -c %d:%i "$fd" 2>/dev/null)" = "$port_inode" ] && return 0
    done
    return 1
}
children_of() { # pid
    local stat
    for stat in /proc/[0-9]*/stat; do
        awk -v parent="$1" '{ sub(/^.*\) /, ""); if ($2 == parent) { split(FILENAME, p, "/"); print p[3] } }' \
            "$stat" 2>/dev/null
    done
}
gone_within_a_second() { # pid what
    local deadline=$(($(date +%s%N) + 1000000000))
    while alive "$1"; do
        (($(date +%s%N) < deadline)) || fail "$2: the port reader $1 is still there a second later"
        sleep 0.02
    done
}

# --- Control: an ordinary start loads the plugin the environment names, and is one process -----
launch=("$quorin")
start_quorin ordinary
take_references
expect_value 0x58
grep -q "$loaded_line" "$work/$run.err" ||
    fail "an ordinary start did not load the probe plugin: the test could not see a privileged one do it"
[ -z "$(children_of "$quorin_pid")" ] || fail "an ordinary start has a child process"
holds_port "$quorin_pid" || fail "an ordinary start holds no descriptor of the port"
note "ordinary start: one process, holds the port, loaded the plugin the environment named"
close_monitor_with Escape

# --- The privileged copies, started as nobody -------------------------------------------------
for kind in setuid caps; do
    launch=("$(command -v setpriv)" "--reuid=$nobody" "--regid=$nobody" --clear-groups --
        env "HOME=$work/home" "XDG_RUNTIME_DIR=$work/runtime-nobody" "$work/$kind/quorin")
    start_quorin "$kind"
    take_references
    expect_value 0x58
    expect_value 0x90

    [ "$(field "$quorin_pid" Uid)" = "$nobody $nobody $nobody $nobody" ] ||
        fail "$kind: the window process's user ids are $(field "$quorin_pid" Uid)"
    holds_port "$quorin_pid" && fail "$kind: the window process holds a descriptor of the port"
    ! grep -q "$loaded_line" "$work/$run.err" ||
        fail "$kind: the privileged start loaded the plugin the environment named"

    readers=$(children_of "$quorin_pid")
    [ "$(wc -w <<<"$readers")" -eq 1 ] || fail "$kind: the window process has children '$readers', not one"
    reader=$readers
    [ "$(cat "/proc/$reader/comm")" = quorin ] || fail "$kind: the child $reader is not quorin's reader"
    holds_port "$reader" || fail "$kind: the port reader holds no descriptor of the port"
    for set in CapEff CapPrm CapInh CapAmb; do
        [ "$(field "$reader" "$set")" = 0000000000000000 ] ||
            fail "$kind: the port reader's $set is $(field "$reader" "$set")"
    done
    [ "$(field "$reader" Uid)" = "$nobody $nobody $nobody $nobody" ] ||
        fail "$kind: the port reader's user ids are $(field "$reader" Uid)"
    [ "$(field "$reader" NoNewPrivs)" = 1 ] || fail "$kind: the port reader may gain privileges"
    [ "$(field "$reader" Seccomp)" = 2 ] ||
        fail "$kind: the port reader is in seccomp mode $(field "$reader" Seccomp), not 2 (filter)"
    # The kernel gives a non-dumpable process's /proc entries (all but the directory) to root.
    [ "$(stat -c %u "/proc/$reader/status")" = 0 ] || fail "$kind: the port reader is dumpable"
    note "$kind: the window process runs as nobody and holds no port; its reader holds it," \
        "with no capability, not dumpable, under a seccomp filter; the plugin was not loaded"

    if [ "$kind" = setuid ]; then
        close_monitor_with Escape
        gone_within_a_second "$reader" "closed with Escape"
        note "$kind: closed, and the port reader went with it"
    else
        kill -KILL "$quorin_pid"
        gone_within_a_second "$reader" "the window process killed"
        await_exit "$group_pid" 10 "quorin killed"
        group_pid="" quorin_pid=""
        note "$kind: the window process killed, and the port reader went with it"
    fi
done

# --- Not the port at /dev/port: refused at once -------------------------------------------------
# A namespace whose /dev holds only the node, without CAP_SYS_RAWIO (so that ioperm, on a machine
# that has it, is refused too), and without a display, so that quorin only writes to stderr.
run=nodes
socket_node=/tmp/.X11-unix/X${DISPLAY#:}
for kind in fifo socket directory; do
    case $kind in
        fifo) make='mkfifo /dev/port' says='/dev/port: is a FIFO (named pipe), not' ;;
        socket) make=': >/dev/port && mount --bind "$1" /dev/port'
            says='/dev/port: open failed: No such device or address (ENXIO)' ;;
        directory) make='mkdir /dev/port' says='/dev/port: is a directory, not' ;;
    esac
    inner="mount -t tmpfs -o mode=0755 quorin-nodes /dev && $make && shift && exec \"\$@\""
    started=$(date +%s%N)
    status=0
    timeout 10 env -u DISPLAY "${namespace[@]}" sh -c "$inner" nodes "$socket_node" \
        setpriv --bounding-set=-sys_rawio --inh-caps=-sys_rawio -- "$quorin" \
        >"$work/$kind.out" 2>"$work/$kind.err" || status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    [ "$status" -eq 1 ] || fail "a $kind at /dev/port: status $status, not 1: $(head -n 5 "$work/$kind.err")"
    grep -qF "$says" "$work/$kind.err" ||
        fail "a $kind at /dev/port: the refusal does not say '$says': $(head -n 5 "$work/$kind.err")"
    ((took < 1000)) || fail "a $kind at /dev/port: refused only after $took ms"
    note "a $kind at /dev/port: refused with status 1 in $took ms"
done
run=""

note PASS
