#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin-watch, quorin-simport and icon-maker started with descriptors 0, 1 and 2 closed, each
# alone and all three together: whatever they open afterwards must not take those numbers.
# quorin-watch on the simulated port leaves the port file as it was and ends with its usual
# status for an output that goes nowhere (0); quorin-simport's walk and replay leave a port file
# byte for byte as a run with the descriptors open does; icon-maker, held while it reads its
# picture from a FIFO, has /dev/null on each of them, and writes the same picture. Where
# /dev/null cannot be opened, each ends with status 1 before it writes anything. A privileged
# start of quorin-watch (file capabilities, as nobody) with its output closed ends 0 as well.
# (The window, quorin itself, is tested so under Xvfb: tests/e2e/run_closed_descriptors.sh.)
#
# Usage: closed_descriptors_test.sh DEMO WATCH SIMPORT ICON_MAKER PICTURE
# Exit 77: no way to a private mount namespace (for the simulated port).
set -u
[ $# -eq 5 ] || { echo "usage: $0 DEMO WATCH SIMPORT ICON_MAKER PICTURE" >&2; exit 2; }
demo=$1 watch=$2 simport=$3 icon_maker=$4 picture=$5
unshare --user --map-root-user --mount true 2>/dev/null || [ "$(id -u)" -eq 0 ] ||
    { echo "SKIP: no mount namespace here for the simulated port" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-closed-fds.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Runs a command with the descriptors $1 names ("0", "0 1 2", ...) closed.
# shellcheck disable=SC2016  # the inner shell's
closer=("$(command -v bash)" -c 'for fd in $1; do eval "exec $fd>&-"; done; shift; exec "$@"' closer)
closed() { "${closer[@]}" "$@"; }

cat >"$work/record.jsonl" <<'REC'
{"kind":"header","program":"made by hand","period_ms":1}
{"kind":"state","seconds":1.000000,"register":"0x00"}
{"kind":"change","seconds":1.002000,"register":"0x40"}
{"kind":"change","seconds":1.004000,"register":"0x18"}
REC
# The port files that runs with every descriptor open leave, to compare with.
{ "$simport" "$work/walked" set 0x00 && "$simport" "$work/walked" walk 1 --count 6; } >/dev/null ||
    fail "walk with the descriptors open"
{ "$simport" "$work/replayed" set 0x00 &&
    "$simport" "$work/replayed" replay "$work/record.jsonl"; } >/dev/null ||
    fail "replay with the descriptors open"
"$icon_maker" --png "$work/expected.png" "$picture" || fail "icon-maker with the descriptors open"

for fds in 0 1 2 "0 1 2"; do
    what="closed: $fds"

    # --- quorin-watch on the simulated port ---
    "$simport" "$work/port" set 0x58 >/dev/null
    cp "$work/port" "$work/port.before"
    status=0
    "$demo" --simport "$simport" --file "$work/port" --pattern 'set 0x58' \
        "${closer[@]}" "$fds" "$watch" --duration 0.2 >"$work/watch.out" 2>"$work/watch.err" || status=$?
    [ "$status" -eq 0 ] || fail "$what: quorin-watch ended with $status: $(head -c 300 "$work/watch.err")"
    cmp -s "$work/port" "$work/port.before" || fail "$what: quorin-watch wrote into the port file"
    case " $fds " in
        *" 1 "*) ;;
        *) grep -q '0x58 .*(at start)' "$work/watch.out" ||
            fail "$what: quorin-watch's output lacks the state at start: $(head -c 300 "$work/watch.out")" ;;
    esac

    # --- quorin-simport: walk and replay ---
    for run in walked replayed; do
        "$simport" "$work/$run.now" set 0x00 >/dev/null
        if [ "$run" = walked ]; then
            closed "$fds" "$simport" "$work/$run.now" walk 1 --count 6 >"$work/simport.out" 2>&1
        else
            closed "$fds" "$simport" "$work/$run.now" replay "$work/record.jsonl" \
                >"$work/simport.out" 2>&1
        fi
        status=$?
        [ "$status" -eq 0 ] || fail "$what: quorin-simport $run: status $status: $(head -c 300 "$work/simport.out")"
        cmp -s "$work/$run.now" "$work/$run" ||
            fail "$what: quorin-simport $run: the port file is not what a run with the descriptors open leaves: $(head -c 120 "$work/$run.now" | tr -c '[:print:]' .)"
        "$simport" --check "$work/$run.now" set 0x00 >/dev/null 2>&1 ||
            fail "$what: quorin-simport $run: no longer a port file it accepts"
    done

    # --- icon-maker, its picture a FIFO: held while it reads, once it has opened it ---
    rm -f "$work/picture.fifo" "$work/out.png"
    mkfifo "$work/picture.fifo"
    "${closer[@]}" "$fds" "$icon_maker" --png "$work/out.png" "$work/picture.fifo" &
    maker=$!
    # Opening the FIFO for writing waits until icon-maker has opened it for reading.
    # shellcheck disable=SC2016  # the inner shell's
    timeout 10 bash -c 'exec 3>"$1" || exit 1
        for fd in $4; do
            held=$(readlink "/proc/$2/fd/$fd")
            [ "$held" = /dev/null ] || echo "descriptor $fd is '\''$held'\'', not /dev/null"
        done
        cat "$3" >&3' feeder "$work/picture.fifo" "$maker" "$picture" "$fds" >"$work/feeder.out" ||
        fail "$what: icon-maker never read its picture"
    [ ! -s "$work/feeder.out" ] || fail "$what: icon-maker: $(cat "$work/feeder.out")"
    status=0
    wait "$maker" || status=$?
    [ "$status" -eq 0 ] || fail "$what: icon-maker ended with $status"
    cmp -s "$work/out.png" "$work/expected.png" || fail "$what: icon-maker wrote another picture"
done

# --- Without /dev/null (an empty /dev in a mount namespace), with stdout closed: status 1
# without a word, nothing written. (quorin-watch would end so either way: its header cannot be
# written to a port opened read-only.) ---
if [ "$(id -u)" -eq 0 ]; then
    bare=(unshare --mount --propagation private --)
else
    bare=(unshare --user --map-root-user --mount --)
fi
"$simport" "$work/port" set 0x58 >/dev/null
cp "$work/port" "$work/port.before"
rm -f "$work/out.png"
for program in simport icon-maker; do
    case $program in
        simport) run=("$simport" "$work/port" walk 1 --count 6) ;;
        icon-maker) run=("$icon_maker" --png "$work/out.png" "$picture") ;;
    esac
    status=0
    # shellcheck disable=SC2016  # the inner shell's
    "${bare[@]}" sh -c 'mount -t tmpfs quorin-bare-dev /dev && exec "$@"' bare \
        "${closer[@]}" 1 "${run[@]}" >"$work/bare.out" 2>&1 || status=$?
    if [ "$status" -ne 1 ] || [ -s "$work/bare.out" ]; then
        fail "no /dev/null: $program ended with $status, not 1 without a word: $(head -c 300 "$work/bare.out")"
    fi
done
cmp -s "$work/port" "$work/port.before" || fail "no /dev/null: quorin-simport wrote the port file"
[ ! -e "$work/out.png" ] || fail "no /dev/null: icon-maker wrote its picture"

# --- A privileged start (file capabilities, as nobody) with its output closed ends as an ordinary
# one does: the C library's stand-in on descriptor 1 (/dev/null read-only) is no write error. ---
if [ "$(id -u)" -eq 0 ] && command -v setcap >/dev/null && command -v setpriv >/dev/null &&
    ! findmnt -no OPTIONS -T "$work" | grep -qw nosuid; then
    chmod 0755 "$work"
    mkdir -m 0755 "$work/caps"
    cp "$watch" "$work/caps/quorin-watch" &&
        setcap cap_sys_rawio+ep "$work/caps/quorin-watch" || fail "no copy with file capabilities"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    for fds in 1 "0 1"; do
        for copy in "$watch" "$work/caps/quorin-watch"; do
            for answer in --help --version; do
                status=0
                "${as_nobody[@]}" "${closer[@]}" "$fds" "$copy" "$answer" 2>"$work/priv.err" || status=$?
                [ "$status" -eq 0 ] && [ ! -s "$work/priv.err" ] ||
                    fail "closed: $fds: $copy $answer as nobody ended with $status: $(head -c 300 "$work/priv.err")"
            done
        done
    done
else
    echo "note: not root, no setcap or setpriv, or a nosuid mount: no privileged start tried" >&2
fi

[ "$failed" -eq 0 ] && echo "closed standard descriptors: quorin-watch, quorin-simport, icon-maker ok"
exit "$failed"
