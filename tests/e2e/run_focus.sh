#!/bin/bash
# SPDX-License-Identifier: MIT
# Focus frames, whole check box indicators and the windows as assistive technology reads them, on
# the real quorin under Xvfb.
#
# Usage: run_focus.sh QUORIN SIMPORT [--atspi]
# Without --atspi, from screenshots: each of the five boxes' indicators must be a whole square
# (top and bottom edge rows inside the box's template area), cleared and checked; Tab must draw a
# focus frame on the control it moves the focus to and take it off the one it leaves, in the
# monitor and on the About box's OK button; then again under a window manager (openbox).
# With --atspi, over AT-SPI on a private D-Bus session: the monitor and the About box are dialogs
# named by their titles, the boxes check boxes named "Pin 10"... whose checked state follows the
# register. Exit 77: no Xvfb or namespaces; with --atspi also no D-Bus, AT-SPI or python3-dbus.
set -u

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --atspi ]; }; then
    echo "usage: $0 QUORIN SIMPORT [--atspi]" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init focus "$1" "$2"
mode=${3:-screen}
wm_pid="" bus_pid=""
trap 'stop "$wm_pid"; stop "$bus_pid"; lib_cleanup' EXIT

# --- Indicators ---------------------------------------------------------------------------------
# The indicator is the square at the left of a box's area. Reads the area's first h+1 columns
# (a whole indicator is at most as wide as the area is high) as grey levels: a row of the frame's
# top or bottom edge is dark nearly all the way across the square, a row in between only at its
# two sides. Prints "top bottom side" in pixels of the area, or nothing without two edge rows.
indicator_edges() { # image crop
    convert "$1[$2]" +repage -colorspace gray -depth 8 -compress none pgm:- 2>/dev/null |
        awk 'NR == 1 { next }
             { for (i = 1; i <= NF; i++) v[n++] = $i }
             END {
                 w = v[0]; h = v[1]; limit = h + 1 < w ? h + 1 : w; most = 0
                 for (y = 0; y < h; y++) {
                     dark[y] = 0
                     for (x = 0; x < limit; x++) if (v[3 + y * w + x] < 224) dark[y]++
                     if (dark[y] > most) most = dark[y]
                 }
                 if (most < 6) exit
                 top = -1
                 for (y = 0; y < h; y++) if (dark[y] >= most - 1) { if (top < 0) top = y; bottom = y }
                 if (top >= 0 && bottom > top) print top, bottom, most
             }'
}

# Every box's indicator has both edges, and is as high as it is wide (give or take the corners).
expect_whole_indicators() { # screenshot what
    local i edges top bottom side
    for i in 0 1 2 3 4; do
        edges=$(indicator_edges "$1" "${boxes[i]}")
        [ -n "$edges" ] ||
            fail "$2: ${pins[i]}'s indicator has no bottom (or top) edge row in its area ${boxes[i]}"
        read -r top bottom side <<<"$edges"
        (((bottom - top + 1) >= side - 1 && (bottom - top + 1) <= side + 1)) ||
            fail "$2: ${pins[i]}'s indicator is cut: edges at rows $top and $bottom, $side px wide"
    done
    note "$2: the five indicators are whole (${boxes[*]})"
}

# --- Focus frames -------------------------------------------------------------------------------
# Pixels changed between two screenshots, outside the areas named.
outside_areas() { # a b area...
    local total d area
    total=$(differ "$1" "$2")
    for area in "${@:3}"; do
        d=$(differ "$1[$area]" "$2[$area]")
        total=$((total - d))
    done
    echo "$total"
}
# Presses Tab in a window and waits until area $3 changes from screenshot $2; leaves $4.
tab_until_changed() { # window before area after
    keys_to "$1" Tab
    local deadline=$((SECONDS + 10))
    shoot "$1" "$4"
    until [ "$(differ "$2[$3]" "$4[$3]")" -gt 0 ]; do
        ((SECONDS < deadline)) || fail "Tab drew no focus frame in $3 within 10 s"
        sleep 0.1
        shoot "$1" "$4"
    done
    settled_shot "$1" "$4"
}

# The Close button is the monitor's first tab stop and so has the focus at the start; the boxes
# follow it in tab order. Tab twice: the frame goes to Pin 10, then from Pin 10 to Pin 11.
expect_frames_follow_tab() { # what
    local changed stray
    settled_shot "$win" "$work/before.png"
    tab_until_changed "$win" "$work/before.png" "${boxes[0]}" "$work/tab1.png"
    changed=$(differ "$work/before.png[${boxes[0]}]" "$work/tab1.png[${boxes[0]}]")
    stray=$(outside_areas "$work/before.png" "$work/tab1.png" "${boxes[0]}")
    [ "$stray" -eq 0 ] || fail "$1: Tab to Pin 10 changed $stray pixels outside its area ${boxes[0]}"
    tab_until_changed "$win" "$work/tab1.png" "${boxes[1]}" "$work/tab2.png"
    [ "$(differ "$work/before.png[${boxes[0]}]" "$work/tab2.png[${boxes[0]}]")" -eq 0 ] ||
        fail "$1: the focus frame stays on Pin 10 after Tab moved the focus to Pin 11"
    stray=$(outside_areas "$work/before.png" "$work/tab2.png" "${boxes[1]}")
    [ "$stray" -eq 0 ] || fail "$1: Tab to Pin 11 changed $stray pixels outside its area ${boxes[1]}"
    note "$1: Tab draws a focus frame on Pin 10 ($changed pixels), Tab again moves it to Pin 11"
}

# The About box's one tab stop is OK, which has the focus from the start: Tab keeps it there,
# and only now shows where it is.
expect_frame_on_ok() {
    local aw ah bx by ok_x ok_y ok_area stray
    open_about
    settled_shot "$about" "$work/about.png"
    read -r _ _ aw ah <<<"$(geometry "$about")"
    bx=$(base_for "$aw" 235 4) || fail "no font base makes the About box's $aw px 235 dialog units"
    by=$(base_for "$ah" 55 8) || fail "no font base makes the About box's $ah px 55 dialog units"
    ok_x=$(muldiv 178 "$bx" 4) ok_y=$(muldiv 7 "$by" 8)
    ok_area="$(($(muldiv 228 "$bx" 4) - ok_x))x$(($(muldiv 21 "$by" 8) - ok_y))+$ok_x+$ok_y"
    tab_until_changed "$about" "$work/about.png" "$ok_area" "$work/about-tab.png"
    stray=$(outside_areas "$work/about.png" "$work/about-tab.png" "$ok_area")
    [ "$stray" -eq 0 ] || fail "Tab in the About box changed $stray pixels outside OK ($ok_area)"
    note "About box: Tab shows a focus frame on OK ($ok_area)"
    close_about_with Escape
}

# A window manager that gives the focus on mapping; quorin's windows are then its clients.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 0.5
    alive "$wm_pid" || fail "openbox ended at start-up: $(tail -n 5 "$work/openbox.log")"
    note "openbox is the window manager"
}

# --- Over AT-SPI --------------------------------------------------------------------------------
# Prints the accessible tree of the application named quorin, one "role|name|checked" line per
# object, indented two spaces a level; nothing while it is not registered yet.
write_tree_reader() {
    cat >"$work/tree.py" <<'PYTHON'
import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
CHECKED = 1 << 4  # ATSPI_STATE_CHECKED, in the first word of the state set

bus = dbus.SessionBus()
address = bus.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
a11y = dbus.bus.BusConnection(str(address))

def show(name, path, depth):
    obj = a11y.get_object(name, path, introspect=False)
    label = obj.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties")
    role = obj.GetRoleName(dbus_interface=ACCESSIBLE)
    checked = "checked" if obj.GetState(dbus_interface=ACCESSIBLE)[0] & CHECKED else ""
    print("  " * depth + f"{role}|{label}|{checked}")
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        show(str(child_name), str(child_path), depth + 1)

root = a11y.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                       introspect=False)
for name, path in root.GetChildren(dbus_interface=ACCESSIBLE):
    app = a11y.get_object(str(name), str(path), introspect=False)
    if app.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties") == "quorin":
        show(str(name), str(path), 0)
PYTHON
}

# The monitor's part of the tree for register value $1, as the reader prints it.
monitor_tree() { # 0xNN
    local i mark checks
    checks=$(expected_boxes "$1")
    echo "  dialog|quorin|"
    echo "    push button|Close|"
    for i in 0 1 2 3 4; do
        mark=""
        [ "${checks:i:1}" = 1 ] && mark=checked
        echo "    check box|${pins[i]}|$mark"
    done
    echo "    label|LPT1|"
    echo "    label|Status Port: 0x379|"
}

# Waits (bounded) until the tree holds the lines of $2 in order, each once; $1 names it.
await_tree() { # what expected-lines
    local deadline=$((SECONDS + 15)) tree
    while :; do
        tree=$("$python" "$work/tree.py" 2>"$work/tree.err") || tree=""
        [ -n "$tree" ] && [ "$(grep -Fxf <(printf '%s\n' "$2") <<<"$tree")" = "$2" ] && return 0
        ((SECONDS < deadline)) ||
            fail "$1: over AT-SPI, expected"$'\n'"$2"$'\n'"got"$'\n'"${tree:-nothing ($(tail -n 1 "$work/tree.err"))}"
        sleep 0.2
    done
}

run_over_atspi() {
    python=/usr/bin/python3
    command -v dbus-daemon >/dev/null 2>&1 || skip "no dbus-daemon (scripts/install-deps --tests)"
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "no AT-SPI bus launcher (at-spi2-core)"
    "$python" -c 'import dbus' 2>/dev/null || skip "no python3-dbus for $python"
    local session
    session=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
        fail "no private D-Bus session"
    export DBUS_SESSION_BUS_ADDRESS=${session%%$'\n'*}
    bus_pid=${session##*$'\n'}
    # As a screen reader does: Qt reads this at start-up and then exposes its windows.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
        variant:boolean:true >/dev/null || fail "could not turn accessibility on (org.a11y.Bus)"
    write_tree_reader
    start_quorin atspi "set 0x48"
    await_tree "register 0x48" "$(printf 'application|quorin|\n%s' "$(monitor_tree 0x48)")"
    note "over AT-SPI: the monitor is a dialog \"quorin\"; at 0x48 Pin 10 and Pin 15 are checked"
    set_register 0xB0
    await_tree "register 0xB0" "$(monitor_tree 0xB0)"
    note "over AT-SPI: at 0xB0 Pin 11, 12 and 13 are checked"
    open_about
    await_tree "the About box" "$(printf '  dialog|About quorin|\n    push button|OK|')"
    note "over AT-SPI: the About box is a dialog \"About quorin\" with its OK button"
    close_about_with Escape
    close_monitor_with Escape
}

# --- The runs -----------------------------------------------------------------------------------
if [ "$mode" = --atspi ]; then
    require_environment xdotool setsid
    start_xvfb
    run_over_atspi
    note "PASS"
    exit 0
fi

require_environment xdotool import compare identify convert setsid openbox
start_xvfb
start_quorin focus
take_references
expect_whole_indicators "$work/ref-clear.png" "at 0x00"
expect_whole_indicators "$work/ref-set.png" "at 0xF8"
set_register 0x00
await_boxes 0x00
expect_frames_follow_tab "no window manager"
expect_frame_on_ok
close_monitor_with Escape

start_window_manager
start_quorin focus-wm
expect_frames_follow_tab "under openbox"
close_monitor_with Escape

note "PASS"
