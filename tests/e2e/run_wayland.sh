#!/bin/bash
# SPDX-License-Identifier: MIT
# The real quorin end to end as a Wayland client: weston in its own Xvfb, a simulated port.
#
# Usage: run_wayland.sh QUORIN SIMPORT OUTPUT_DIR PLUGIN_DIR
# quorin runs with QT_QPA_PLATFORM=wayland and no DISPLAY. Checked from outside, through weston's
# scene graph and its screenshots (keys are sent once the probe plugin, from inside quorin, says
# that the window they are for has the keyboard focus): the window appears, its five boxes follow the register, the
# monitor's and the About box's title bars have a close button and no other (both are fixed-size
# windows without minimise or maximise boxes), Escape closes the About box and then the monitor
# with status 0. Leaves PNG screenshots in OUTPUT_DIR. Exit 77: no Xvfb, namespaces, weston or
# Qt's Wayland platform plugin.
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 QUORIN SIMPORT OUTPUT_DIR PLUGIN_DIR" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init wayland "$1" "$2"
out=$3
plugins=$4

require_environment xdotool import compare identify convert setsid
require_weston
[ -d "$plugins/generic" ] || fail "no generic/ in $plugins"
mkdir -p "$out" || fail "cannot create $out"
rm -f "$out"/*.png
start_xvfb

# --- Under X first: the client areas' sizes, which weston's scene graph does not show -----------
start_quorin x11
monitor_size=("$win_w" "$win_h")
open_about
about_size=("$about_w" "$about_h")
close_about_with Escape
close_monitor_with Escape
note "under X: the monitor's client area ${monitor_size[0]}x${monitor_size[1]}, the About box's ${about_size[0]}x${about_size[1]}"

start_weston 800 600
export QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=quorinprobe QUORIN_PROBE_ACTIVE=$work/active

# Keys for the window titled $1, once quorin's Qt has given it the keyboard focus: weston focuses
# a window as it maps it, but a key sent before quorin has taken that in would reach another.
keys_for() { # title key...
    local deadline=$((SECONDS + 10))
    until [ "$(cat "$QUORIN_PROBE_ACTIVE" 2>/dev/null)" = "$1" ]; do
        ((SECONDS < deadline)) || fail "the window \"$1\" had no keyboard focus within 10 s" \
            "(it was with \"$(cat "$QUORIN_PROBE_ACTIVE" 2>/dev/null)\")"
        sleep 0.05
    done
    wl_keys "${@:2}"
}

# lib.sh's box readers take their pictures through shoot WINDOW FILE; here the window is its
# client area on weston's output (WxH+X+Y).
shoot() { shoot_output "$2" "$1"; }

# The buttons in the title bar of the window await_toplevel found last, once it is drawn (bounded:
# a window just mapped may not be painted yet); keeps the picture.
expect_close_button_only() { # name
    local buttons deadline=$((SECONDS + 10))
    while :; do
        shoot_output "$work/output.png"
        buttons=$(title_buttons "$work/output.png" | wc -l)
        [ "$buttons" -eq 1 ] && break
        ((SECONDS < deadline)) ||
            fail "the $1's title bar shows $buttons buttons, expected the close button alone"
        sleep 0.1
    done
    convert "$work/output.png" -crop "${frame_w}x${frame_h}+${frame_x}+${frame_y}" +repage \
        "$out/$1-frame.png" || fail "convert could not keep the $1's picture"
    note "$1: ${frame_w}x${frame_h} frame, title bar $((win_y - frame_y)) px, close button only"
}

# --- The monitor: the boxes follow the register, its title bar ---------------------------------
rm -f "$QUORIN_PROBE_ACTIVE"
start_quorin_wayland wayland "${monitor_size[@]}"
win=$wl_win
boxes_in_window
take_references
cp "$work/ref-clear.png" "$out/monitor-0x00.png"
cp "$work/ref-set.png" "$out/monitor-0xF8.png"
for value in 0x40 0x58; do expect_value "$value" "monitor-$value"; done
expect_close_button_only monitor
monitor_geometry=$wl_win

# --- The About box from the system menu (Shift+F10, a), closed with Escape ---------------------
keys_for quorin shift+F10
deadline=$((SECONDS + 10))
until weston-debug scene-graph 2>/dev/null | grep -q "role xdg_popup, PID $quorin_pid"; do
    ((SECONDS < deadline)) || fail "Shift+F10 showed no system menu within 10 s"
    sleep 0.05
done
# The menu is quorin's popup: the keyboard stays with the monitor, and Qt gives the keys to the menu.
keys_for quorin a
await_toplevel "About quorin" 10 "${about_size[@]}"
expect_close_button_only about
keys_for "About quorin" Escape
deadline=$((SECONDS + 10))
while toplevels | grep -q '^About quorin'$'\t'; do
    ((SECONDS < deadline)) || fail "Escape did not close the About box within 10 s"
    sleep 0.1
done
await_toplevel quorin 5 "${monitor_size[@]}"
[ "$wl_win" = "$monitor_geometry" ] || fail "the monitor moved from $monitor_geometry to $wl_win"
expect_value 0xF8 monitor-after-about
note "About box: opened with Shift+F10, a; closed with Escape; the monitor stays"

# --- Escape ends quorin -------------------------------------------------------------------------
keys_for quorin Escape
await_exit "$group_pid" 10 "quorin after Escape"
group_pid="" quorin_pid=""
[ "$exit_status" -eq 0 ] || fail "quorin ended with status $exit_status after Escape, expected 0"
[ -z "$(toplevels)" ] || fail "a window is still shown after Escape: $(toplevels)"
note "Escape closed the monitor; exit status 0"

# --- The title bar with the pointer: system menu, move, close button ----------------------------
rm -f "$QUORIN_PROBE_ACTIVE"
start_quorin_wayland pointer "${monitor_size[@]}"
bar_x=$((frame_x + frame_w / 4)) bar_y=$(((frame_y + win_y) / 2))
menu_shown() { weston-debug scene-graph 2>/dev/null | grep -q "role xdg_popup, PID $quorin_pid"; }
# A window just mapped may not take a click yet: click again, a second apart (longer than a
# double click), until the menu shows.
deadline=$((SECONDS + 10))
until menu_shown; do
    ((SECONDS < deadline)) || fail "a right click on the title bar showed no system menu"
    # From elsewhere first: a pointer already at the spot makes no motion, and weston, which
    # hears of the pointer only through motion, would not know where it is.
    wl_pointer mousemove --window "$weston_window" 1 1 sleep 0.05 \
        mousemove --window "$weston_window" "$bar_x" "$bar_y" sleep 0.05 click 3
    for _ in $(seq 20); do
        menu_shown && break
        sleep 0.05
    done
done
# Escape closes the menu alone.
keys_for quorin Escape
deadline=$((SECONDS + 10))
while menu_shown; do
    ((SECONDS < deadline)) || fail "Escape did not close the system menu"
    sleep 0.05
done
alive "$group_pid" || fail "quorin ended with its system menu"
moved_from=$frame_x,$frame_y
wl_pointer mousemove --window "$weston_window" "$bar_x" "$bar_y" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    wl_pointer mousemove --window "$weston_window" $((bar_x + 8 * step)) $((bar_y + 4 * step))
    sleep 0.02
done
wl_pointer mouseup 1
deadline=$((SECONDS + 10))
while await_toplevel quorin 5 "${monitor_size[@]}" && [ "$frame_x,$frame_y" = "$moved_from" ]; do
    ((SECONDS < deadline)) || fail "dragging the title bar did not move the window"
    sleep 0.1
done
alive "$group_pid" || fail "quorin ended after the move"
# The close button, found again where the window is now.
shoot_output "$work/output.png"
close_x=$(title_buttons "$work/output.png" | tail -n 1)
[ -n "$close_x" ] || fail "no close button in the title bar after the move"
wl_pointer mousemove --window "$weston_window" "$close_x" $(((frame_y + win_y) / 2)) click 1
await_exit "$group_pid" 10 "quorin after its close button"
group_pid="" quorin_pid=""
[ "$exit_status" -eq 0 ] || fail "quorin ended with status $exit_status after its close button"
note "title bar: a right click opens the system menu, a drag moves the window from $moved_from" \
    "to $frame_x,$frame_y, the close button ends quorin with status 0"
run=""

note "PASS; screenshots in $out"
