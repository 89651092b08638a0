# SPDX-License-Identifier: MIT
# Shared by the scripts that run the real quorin under Xvfb on a simulated port (the end-to-end
# test, the port-fault test, scripts/soak): the X server, quorin through scripts/demo, its window,
# the five boxes read from screenshots, the About box, closing, and ticks traced from outside; and
# for the Wayland test, weston in that X server and quorin as its client.
#
# The sourcing bash script calls lib_init NAME QUORIN SIMPORT first. Afterwards $work is a private
# temporary directory (removed at exit), $port the simulated port file, and every process started
# here is stopped at exit. Exit status 77 (skip): no Xvfb, or no way to a private mount namespace.

# shellcheck shell=bash
readonly SKIP=77

lib_init() { # name quorin simport
    lib_name=$1 quorin=$2 simport=$3
    demo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/demo
    xvfb_pid="" weston_pid="" group_pid="" quorin_pid="" strace_pid="" run="" work=""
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
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps --tests installs it)"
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
    stop "${weston_pid:-}"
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
# With -terminate, the server ends when its last client leaves instead of staying (-noreset).
start_xvfb() { # [-terminate]
    # Emptied here: the server started before is named in it, and the redirection below empties
    # it only once the background job runs, which can be after the first look.
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "${1:--noreset}" 3>"$work/display" \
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
    note "Xvfb${1:+ $1} on $DISPLAY"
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
    read -r win_x win_y win_w win_h <<<"$(geometry "$win")"
    boxes_in_window
}
# The boxes' areas from the client area's size, $win_w x $win_h.
boxes_in_window() {
    local bx by i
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

# Waits until two screenshots 0.2 s apart are the same; leaves it in $2.
settled_shot() { # window file
    local deadline=$((SECONDS + 10))
    shoot "$1" "$2"
    while :; do
        sleep 0.2
        shoot "$1" "$work/again.png"
        [ "$(identify -format %k "$work/again.png")" -gt 2 ] &&
            [ "$(differ "$2" "$work/again.png")" -eq 0 ] && return 0
        ((SECONDS < deadline)) || fail "window $1 does not settle"
        cp "$work/again.png" "$2"
    done
}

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

# --- Weston (Wayland) ---------------------------------------------------------------------------
# quorin as a Wayland client of weston. Weston 10's headless backend has no seat (no wl_seat, so no
# key could reach a client), so weston runs on its X11 backend inside the Xvfb that start_xvfb
# started: keys sent there with XTEST reach weston's seat and the focused client. Weston renders with
# pixman; the debug protocol gives weston-screenshooter (whole-output pictures) and weston-debug's
# scene graph (each client window's title, process and position), the only view from outside.
# Call start_xvfb first. Skips (77) without weston or without Qt's Wayland platform plugin.
require_weston() {
    command -v weston >/dev/null 2>&1 || skip "weston is not installed (scripts/install-deps)"
    local plugins
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null) ||
        plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins
    compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null ||
        skip "Qt's Wayland platform plugin is not installed (qt6-wayland, scripts/install-deps)"
    local tool
    for tool in weston-screenshooter weston-debug convert; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps --tests installs it)"
    done
}

# A private socket in the private XDG_RUNTIME_DIR; quorin sees only Wayland (no DISPLAY).
start_weston() { # width height
    local socket=quorin-$lib_name-$$
    # No animations (a window fading in is neither its cleared nor its checked picture), a plain
    # background and no panel.
    cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
animation=none
close-animation=none
startup-animation=none
focus-animation=none
background-color=0xff303030
panel-position=none
INI
    weston --backend=x11-backend.so --use-pixman --width="$1" --height="$2" --socket="$socket" \
        --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
    weston_pid=$!
    local deadline=$((SECONDS + 20))
    # Weston's log names its X window ("x11 output WxH, window id N").
    until [ -S "$XDG_RUNTIME_DIR/$socket" ] &&
        weston_window=$(sed -n 's/.*x11 output .*, window id \([0-9][0-9]*\).*/\1/p' \
            "$work/weston.log") && [ -n "$weston_window" ]; do
        alive "$weston_pid" || fail "weston ended at start-up: $(tail -n 5 "$work/weston.log")"
        ((SECONDS < deadline)) || fail "weston showed no output within 20 s: $(tail -n 5 "$work/weston.log")"
        sleep 0.1
    done
    export WAYLAND_DISPLAY=$socket
    # The X focus goes to weston's window now, before any client has a window, and never moves
    # again. Weston's X11 backend takes an X focus change as its seat losing the keyboard (the
    # focused window is left, and kept to be entered again) and then gaining it, but weston 10
    # enters the kept window again only when the FocusIn and the KeymapNotify after it come in one
    # read: on a busy machine they come apart now and then, and every key after reaches nothing.
    # Here the seat has no window to lose yet.
    timeout 20 xdotool windowfocus --sync "$weston_window" ||
        fail "xdotool could not focus weston's window"
    mkdir -p "$work/shots"
    note "weston $(weston --version | awk '{ print $2 }') on $WAYLAND_DISPLAY (X11 backend in $DISPLAY, pixman)"
}

# Weston's scene graph: one line "TITLE<TAB>PID<TAB>X Y X2 Y2" for each top-level window, its
# whole surface (title bar and frame included), in output pixels.
toplevels() {
    weston-debug scene-graph 2>"$work/weston-debug.err" |
        awk '
            /^\tView [0-9]+ \(role xdg_toplevel/ {
                pid = $0; sub(/.*PID /, "", pid); sub(/,.*/, "", pid)
                title = $0; sub(/.*top-level window \047/, "", title); sub(/\047 of .*/, "", title)
                next
            }
            title != "" && /position: / {
                pos = $0; gsub(/[^0-9]+/, " ", pos); sub(/^ /, "", pos); sub(/ $/, "", pos)
                print title "\t" pid "\t" pos
                title = ""
            }'
}

# Waits for one top-level window named $1 of one process; sets $wl_pid, the window's frame
# ($frame_x $frame_y $frame_w $frame_h) and its client area of $client_w x $client_h pixels (the
# size the same window has under X without a window manager), both as the shoot geometry $wl_win
# (WxH+X+Y) and as $win_x $win_y $win_w $win_h. Weston shows only the whole surface: the client
# area is taken to sit at the bottom, as far from the frame's bottom as from its sides, the title
# bar above it, as every title bar we meet draws it (Qt's own and quorin's).
# shellcheck disable=SC2034  # $wl_win is for the sourcing script
await_toplevel() { # title seconds client_w client_h
    local deadline=$((SECONDS + $2)) found x y x2 y2 side
    while :; do
        found=$(toplevels | awk -F'\t' -v t="$1" '$1 == t')
        [ -n "$found" ] && break
        alive "$group_pid" || fail "quorin ended before showing a window \"$1\" ($run)"
        ((SECONDS < deadline)) || fail "no window \"$1\" on weston within $2 s ($run)"
        sleep 0.1
    done
    [ "$(wc -l <<<"$found")" -eq 1 ] || fail "more than one window \"$1\": $found"
    IFS=$'\t' read -r _ wl_pid frame <<<"$found"
    read -r x y x2 y2 <<<"$frame"
    frame_x=$x frame_y=$y frame_w=$((x2 - x)) frame_h=$((y2 - y))
    side=$(((frame_w - $3) / 2))
    ((side >= 0 && frame_w - $3 == 2 * side && frame_h - $4 >= 2 * side)) ||
        fail "the window \"$1\" is ${frame_w}x${frame_h}: no ${3}x${4} client area in a frame"
    win_w=$3 win_h=$4 win_x=$((frame_x + side)) win_y=$((frame_y + frame_h - side - $4))
    wl_win=${win_w}x${win_h}+${win_x}+${win_y}
}

# A picture of weston's whole output, cropped to $1 (WxH+X+Y) when given.
shoot_output() { # file [geometry]
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && weston-screenshooter) >"$work/shooter.err" 2>&1 ||
        fail "weston-screenshooter: $(cat "$work/shooter.err")"
    local shot
    shot=$(compgen -G "$work/shots/*.png") || fail "weston-screenshooter wrote no picture"
    if [ -n "${2:-}" ]; then
        convert "$shot" -crop "$2" +repage "$1" || fail "convert could not crop $shot to $2"
    else
        mv "$shot" "$1"
    fi
}

# Keys for weston's focused client, through weston's X window, which holds the X focus since
# start_weston: XTEST input, as weston's X11 backend takes no synthetic events.
wl_keys() { # key...
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$weston_window" ] ||
        fail "weston's window lost the X focus (to $(xdotool getwindowfocus 2>&1))"
    timeout 20 xdotool key "$@" || fail "xdotool could not send $*"
}

# The pointer on weston's output, also through weston's X window.
wl_pointer() { # xdotool pointer commands, with positions in output pixels
    timeout 20 xdotool "$@" || fail "xdotool could not do $*"
}

# The button shapes in the title bar of a window's frame (from await_toplevel) in picture $1, one
# line each with the x of its centre on the output: in the bar's right half, without its top rows
# and its edge (where the frame's rounded corners let the background through), the dark shapes
# (told apart by at least 8 columns without ink) at most 16 pixels wide that reach neither end.
# The title is centred, so it reaches the left end.
title_buttons() { # whole-output picture
    local bar_h=$((win_y - frame_y - 6)) half=$((frame_w / 2 - 3))
    local left=$((frame_x + frame_w - 3 - half))
    ((bar_h > 0)) || fail "the window has no title bar above its client area"
    convert "$1" -crop "${half}x${bar_h}+${left}+$((frame_y + 6))" +repage -colorspace gray \
        -threshold 50% -negate -scale "${half}x1!" -depth 8 txt:- 2>"$work/convert.err" \
        >"$work/title.txt" || fail "convert: $(cat "$work/convert.err")"
    awk -F'[(),:]' -v end=$((half - 1)) -v left="$left" '
        function close_shape() {
            if (n && first > 0 && last < end && last - first < 16) print left + int((first + last) / 2)
        }
        NR > 1 && ($4 + 0) > 0 {
            x = $1 + 0
            if (!n || x - last > 8) { close_shape(); n++; first = x }
            last = x
        }
        END { close_shape() }' "$work/title.txt"
}

# One run of quorin on weston through scripts/demo, as start_quorin does under X; sets $group_pid,
# $quorin_pid and the monitor's geometry (await_toplevel, the client area WIDTH x HEIGHT).
start_quorin_wayland() { # run width height [pattern]
    run=$1
    "$simport" "$port" set 0x00 >/dev/null || fail "quorin-simport could not write $port"
    setsid env -u DISPLAY QT_QPA_PLATFORM=wayland "$demo" --simport "$simport" --file "$port" \
        --pattern "${4:-set 0x00}" "$quorin" >"$work/$run.out" 2>"$work/$run.err" &
    group_pid=$!
    await_toplevel quorin 30 "$2" "$3"
    quorin_pid=$wl_pid
    [ "$(cat "/proc/$quorin_pid/comm" 2>/dev/null)" = quorin ] ||
        fail "the window \"quorin\" belongs to process $quorin_pid, not to quorin"
}
