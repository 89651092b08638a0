# Shared by the scripts that run the real quorin under Xvfb on a simulated port (the end-to-end
# test, the port-fault test, scripts/soak): the X server, quorin through scripts/demo, its window,
# the five boxes read from screenshots, the About box, closing, and ticks traced from outside.
#
# The sourcing bash script calls lib_init NAME QUORIN SIMPORT first. Afterwards $work is a private
# temporary directory (removed at exit), $port the simulated port file, and every process started
# here is stopped at exit. Exit status 77 (skip): no Xvfb, or no way to a private mount namespace.

# shellcheck shell=bash
readonly SKIP=77

lib_init() { # name quorin simport
    lib_name=$1 quorin=$2 simport=$3
    demo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/demo
    xvfb_pid="" group_pid="" quorin_pid="" strace_pid="" run="" work=""
    trap lib_cleanup EXIT
    trap 'exit 1' USR1
    trap 'exit 130' INT
    trap 'exit 143' TERM
    work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-$lib_name.XXXXXX") || fail "no temporary directory"
    port=$work/port
}

note() { echo "$lib_name: $*"; }
skip() {
    echo "$lib_name: SKIP: $*"
    exit "$SKIP"
}
fail() {
    # Inside $(...) the first failure speaks and ends the whole run through the USR1 trap.
    if [ "$BASHPID" != "$$" ]; then
        [ -e "$work/failed" ] || { : >"$work/failed" && echo "$lib_name: FAIL: $*" >&2; }
        kill -USR1 "$$"
        exit 1
    fi
    echo "$lib_name: FAIL: $*" >&2
    if [ -n "${run:-}" ] && [ -s "$work/$run.err" ]; then
        echo "--- quorin's stderr ($run):" >&2
        tail -n 20 "$work/$run.err" >&2
    fi
    exit 1
}

# Only a missing X server or a missing way to a private mount namespace skips; a missing tool
# that scripts/install-deps provides is a failure. Sets $namespace, the command that makes one.
# shellcheck disable=SC2034  # $namespace is for the sourcing script
require_environment() { # tool...
    command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (scripts/install-deps)"
    if unshare --user --map-root-user --mount true 2>/dev/null; then
        namespace=(unshare --user --map-root-user --mount --)
    elif [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
        namespace=(unshare --mount --propagation private --)
    else
        skip "no unprivileged user namespaces and not root: no private mount namespace for /dev/port"
    fi
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
    done
    [ -x "$quorin" ] || fail "$quorin is not an executable"
    [ -x "$simport" ] || fail "$simport is not an executable"
    [ -x "$demo" ] || fail "$demo is missing"
}

# quorin runs in a process group of its own with whatever started it (setsid), so that one
# signal reaches it too: scripts/demo holds a signal back while its program runs.
stop() { # pid [group: the whole process group it leads]
    [ -n "$1" ] || return 0
    if [ "${2:-}" = group ]; then
        kill -- "-$1" 2>/dev/null || true
    else
        kill "$1" 2>/dev/null || true
    fi
    wait "$1" 2>/dev/null || true
}
lib_cleanup() {
    stop "$strace_pid"
    stop "$group_pid" group
    stop "$xvfb_pid"
    [ -z "$work" ] || rm -rf "$work"
}

# A child that has ended stays a zombie until it is waited for, and kill -0 still finds it.
alive() {
    local stat
    { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Waits up to $2 seconds for child $1 to end; its exit status lands in $exit_status.
await_exit() {
    local deadline=$((SECONDS + $2))
    while alive "$1"; do
        ((SECONDS < deadline)) || fail "$3 did not end within $2 s"
        sleep 0.1
    done
    exit_status=0
    wait "$1" || exit_status=$?
}

# --- The X server -------------------------------------------------------------------------------
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local deadline=$((SECONDS + 20))
    until grep -q '[0-9]' "$work/display" 2>/dev/null; do
        alive "$xvfb_pid" || fail "Xvfb ended at start-up: $(tail -n 5 "$work/xvfb.log")"
        ((SECONDS < deadline)) || fail "Xvfb named no display within 20 s"
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
    export QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY
    note "Xvfb on $DISPLAY"
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# "X Y WIDTH HEIGHT" of a window, in pixels.
geometry() {
    xdotool getwindowgeometry --shell "$1" |
        awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

# Keys go to the focused window (there is no window manager); --sync waits for the focus.
keys_to() { # window key...
    timeout 20 xdotool windowfocus --sync "$1" key "${@:2}" ||
        fail "xdotool could not send ${*:2} to window $1"
}

# --- One run of quorin through scripts/demo -----------------------------------------------------
# Sets $win (the monitor window), $quorin_pid and the geometry of the five boxes. The simulated
# port starts at 0x00; PATTERN (quorin-simport's words, default "set 0x00") then drives it.
# The command run in the namespace is $quorin, or the array $launch where the sourcing script
# sets one (a wrapper such as setpriv in front of it).
start_quorin() { # run [pattern]
    run=$1
    "$simport" "$port" set 0x00 >/dev/null || fail "quorin-simport could not write $port"
    setsid "$demo" --simport "$simport" --file "$port" --pattern "${2:-set 0x00}" \
        "${launch[@]:-$quorin}" >"$work/$run.out" 2>"$work/$run.err" &
    group_pid=$!
    local deadline=$((SECONDS + 30)) windows
    until windows=$(visible '^quorin$') && [ -n "$windows" ]; do
        alive "$group_pid" || fail "quorin ended before showing its window ($run)"
        ((SECONDS < deadline)) || fail "no visible window \"quorin\" within 30 s ($run)"
        sleep 0.1
    done
    [ "$(wc -l <<<"$windows")" -eq 1 ] || fail "more than one visible window \"quorin\": $windows"
    win=$windows
    quorin_pid=$(xdotool getwindowpid "$win") || fail "the window names no process"
    [ "$(cat "/proc/$quorin_pid/comm" 2>/dev/null)" = quorin ] ||
        fail "the window \"quorin\" belongs to process $quorin_pid, not to quorin"
    locate_boxes
}

# The dialog manager makes pixels from dialog units with the font's base units, rounded as a
# MulDiv does; the window (no frame without a window manager) is the 131x86-unit client area.
muldiv() { echo $((($1 * $2 + $3 / 2) / $3)); }
base_for() { # size_px units divisor
    local b
    for ((b = 1; b <= 64; b++)); do
        if [ "$(muldiv "$2" "$b" "$3")" -eq "$1" ]; then
            echo "$b"
            return 0
        fi
    done
    return 1
}
locate_boxes() {
    local bx by i
    read -r win_x win_y win_w win_h <<<"$(geometry "$win")"
    local size="the window is ${win_w}x${win_h} px"
    bx=$(base_for "$win_w" 131 4) || fail "$size: no font base makes that 131 dialog units wide"
    by=$(base_for "$win_h" 86 8) || fail "$size: no font base makes that 86 dialog units high"
    boxes=()
    for i in 0 1 2 3 4; do
        local x y w h
        x=$(muldiv 7 "$bx" 4)
        w=$(($(muldiv 48 "$bx" 4) - x))
        y=$(muldiv $((7 + 10 * i)) "$by" 8)
        h=$(($(muldiv $((15 + 10 * i)) "$by" 8) - y))
        boxes+=("${w}x${h}+${x}+${y}")
    done
}

shoot() { import -silent -window "$1" "$2" 2>"$work/import.err" || fail "import: $(cat "$work/import.err")"; }

# Pixels that differ between two images (or crops of them, written image.png[WxH+X+Y]).
differ() {
    local result rc=0
    result=$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1) || rc=$?
    [ "$rc" -le 1 ] || fail "compare $1 $2: $result"
    printf '%.0f' "$result"
}
brightness() { identify -format '%[fx:mean]' "$1" || fail "identify $1"; }

readonly pins=("Pin 10" "Pin 11" "Pin 12" "Pin 13" "Pin 15")
readonly bits=(6 7 5 4 3)
expected_boxes() { # value -> e.g. 10111, one digit per box in the order of $pins
    local i s=""
    for i in 0 1 2 3 4; do s+=$((($1 >> bits[i]) & 1)); done
    echo "$s"
}

# What the boxes of a screenshot show, by which reference each is clearly closer to (? if none);
# the references are those of the boxes as they are normally drawn unless named.
read_boxes() { # screenshot [cleared-reference set-reference]
    local i crop cleared set s=""
    for i in 0 1 2 3 4; do
        crop=${boxes[i]}
        cleared=$(differ "$1[$crop]" "${2:-$work/ref-clear.png}[$crop]")
        set=$(differ "$1[$crop]" "${3:-$work/ref-set.png}[$crop]")
        if ((cleared * 3 < set)); then
            s+=0
        elif ((set * 3 < cleared)); then
            s+=1
        else
            s+="?"
        fi
    done
    echo "$s"
}

set_register() { "$simport" "$port" set "$1" >/dev/null || fail "quorin-simport set $1"; }

# Waits (bounded: the screen lags a frame or two, more on a busy machine) until the boxes show
# the register value $1; the last screenshot is $work/now.png.
await_boxes() { # 0xNN
    local want seen deadline=$((SECONDS + 10))
    want=$(expected_boxes "$1")
    while :; do
        shoot "$win" "$work/now.png"
        seen=$(read_boxes "$work/now.png")
        [ "$seen" = "$want" ] && break
        ((SECONDS < deadline)) ||
            fail "register $1: the boxes (${pins[*]}) show $seen, expected $want"
        sleep 0.05
    done
    boxes_seen=$seen
}

# Sets the register and waits until the boxes show it; with a name, keeps the screenshot in $out
# (which the sourcing script sets).
expect_value() { # 0xNN [saved screenshot name]
    set_register "$1"
    await_boxes "$1"
    # shellcheck disable=SC2154
    [ -z "${2:-}" ] || cp "$work/now.png" "$out/$2.png"
    note "register $1: boxes $boxes_seen"
}

# Screenshots of 0x00 and 0xF8, taken once each is steady; every box must differ between them,
# with a check mark (darker), and nothing outside the template's box areas may change.
take_references() {
    local deadline=$((SECONDS + 10)) i total=0 d changed
    set_register 0x00
    shoot "$win" "$work/ref-clear.png"
    while :; do
        sleep 0.2
        shoot "$win" "$work/again.png"
        # Painted (more than a colour or two) and the same as 0.2 s before.
        [ "$(identify -format %k "$work/again.png")" -gt 2 ] &&
            [ "$(differ "$work/ref-clear.png" "$work/again.png")" -eq 0 ] && break
        ((SECONDS < deadline)) || fail "the window at 0x00 does not settle"
        cp "$work/again.png" "$work/ref-clear.png"
    done
    set_register 0xF8
    deadline=$((SECONDS + 10))
    shoot "$win" "$work/ref-set.png"
    while :; do
        sleep 0.2
        shoot "$win" "$work/again.png"
        changed=0
        for i in 0 1 2 3 4; do
            [ "$(differ "$work/again.png[${boxes[i]}]" "$work/ref-clear.png[${boxes[i]}]")" -gt 0 ] &&
                changed=$((changed + 1))
        done
        [ "$changed" -eq 5 ] && [ "$(differ "$work/ref-set.png" "$work/again.png")" -eq 0 ] && break
        ((SECONDS < deadline)) ||
            fail "at 0xF8 only $changed of the 5 boxes look different from 0x00"
        cp "$work/again.png" "$work/ref-set.png"
    done
    for i in 0 1 2 3 4; do
        d=$(differ "$work/ref-clear.png[${boxes[i]}]" "$work/ref-set.png[${boxes[i]}]")
        total=$((total + d))
        awk -v c="$(brightness "$work/ref-clear.png[${boxes[i]}]")" \
            -v s="$(brightness "$work/ref-set.png[${boxes[i]}]")" 'BEGIN { exit !(s < c) }' ||
            fail "${pins[i]} at 0xF8 is no darker than at 0x00: no check mark where the bit is 1"
    done
    d=$(differ "$work/ref-clear.png" "$work/ref-set.png")
    [ "$d" -eq "$total" ] ||
        fail "$((d - total)) pixels change outside the boxes' template areas (${boxes[*]})"
    note "boxes at ${boxes[*]} in a ${win_w}x${win_h} window; references taken"
}

# Opens the About box from the system menu (Shift+F10, a) and moves it aside, so that the
# monitor's boxes stay in view; sets $about.
open_about() {
    keys_to "$win" shift+F10
    local deadline=$((SECONDS + 10))
    # The context menu is a second visible window of the process; the mnemonic waits for it.
    until [ "$(xdotool search --onlyvisible --pid "$quorin_pid" 2>/dev/null | wc -l)" -ge 2 ]; do
        ((SECONDS < deadline)) || fail "Shift+F10 showed no system menu within 10 s"
        sleep 0.05
    done
    xdotool key a || fail "xdotool could not send a"
    deadline=$((SECONDS + 10))
    until about=$(visible '^About quorin$') && [ -n "$about" ]; do
        ((SECONDS < deadline)) || fail "the About box did not appear within 10 s of Shift+F10, a"
        sleep 0.1
    done
    # Without a window manager both windows open centred.
    timeout 20 xdotool windowmove --sync "$about" 0 0 || fail "xdotool could not move the About box"
    read -r about_x about_y about_w about_h <<<"$(geometry "$about")"
    ((about_x + about_w <= win_x || about_y + about_h <= win_y)) ||
        fail "the About box (${about_w}x${about_h} at $about_x,$about_y) still covers the monitor"
}

# Closes the About box with a key; the monitor must stay.
close_about_with() { # xdotool key
    keys_to "$about" "$1"
    local deadline=$((SECONDS + 10))
    while [ -n "$(visible '^About quorin$')" ]; do
        ((SECONDS < deadline)) || fail "$1 did not close the About box within 10 s"
        sleep 0.1
    done
    alive "$quorin_pid" || fail "quorin ended with the About box"
    [ "$(visible '^quorin$')" = "$win" ] || fail "the monitor is gone with the About box"
}

close_monitor_with() { # xdotool key
    keys_to "$win" "$1"
    await_exit "$group_pid" 10 "quorin after $1"
    group_pid="" quorin_pid=""
    [ "$exit_status" -eq 0 ] || fail "quorin ended with status $exit_status after $1, expected 0"
    [ -z "$(visible '^quorin$')" ] || fail "a window \"quorin\" is still shown after $1"
    note "$1 closed the monitor; exit status 0"
}

# pread64 of offset 0x379 is one tick; strace timestamps them from outside the program for $1
# seconds. Prints "RATE READS SECONDS" (ticks a second, reads traced, time they spanned), or
# nothing when strace is missing or traced no read.
trace_ticks() { # seconds
    command -v strace >/dev/null 2>&1 || return 0
    strace -f -ttt -e trace=pread64 -o "$work/ticks.trace" -p "$quorin_pid" 2>"$work/strace.err" &
    strace_pid=$!
    sleep "$1"
    kill -INT "$strace_pid" 2>/dev/null
    wait "$strace_pid" 2>/dev/null
    strace_pid=""
    awk '/pread64\(.*, 1, 889\) += 1/ {
             for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+\.[0-9]+$/) { t = $i; break }
             if (n++ == 0) first = t
         }
         END { if (n >= 2) printf "%.0f %d %.2f\n", (n - 1) / (t - first), n, t - first }' \
        "$work/ticks.trace"
}
