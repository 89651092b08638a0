#!/bin/bash
# Focus frames and whole check box indicators on the real quorin under Xvfb, read from screenshots.
#
# Usage: run_focus.sh QUORIN SIMPORT
# Each of the five boxes' indicators must be a whole square (top and bottom edge rows inside the
# box's template area), cleared and checked; Tab must draw a focus frame on the control it moves
# the focus to and take it off the one it leaves, in the monitor and on the About box's OK button.
# Exit 77: no Xvfb or namespaces.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 QUORIN SIMPORT" >&2
    exit 2
fi
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
lib_init focus "$1" "$2"

require_environment xdotool import compare identify convert setsid
start_xvfb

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

start_quorin focus
take_references
expect_whole_indicators "$work/ref-clear.png" "at 0x00"
expect_whole_indicators "$work/ref-set.png" "at 0xF8"
set_register 0x00
await_boxes 0x00
settled_shot "$win" "$work/before.png"

# --- Focus frames -------------------------------------------------------------------------------
# The Close button is the monitor's first tab stop and so has the focus at the start; the boxes
# follow it in tab order. Pixels changed between two screenshots, outside the areas named.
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

tab_until_changed "$win" "$work/before.png" "${boxes[0]}" "$work/tab1.png"
changed=$(differ "$work/before.png[${boxes[0]}]" "$work/tab1.png[${boxes[0]}]")
stray=$(outside_areas "$work/before.png" "$work/tab1.png" "${boxes[0]}")
[ "$stray" -eq 0 ] || fail "Tab to Pin 10 changed $stray pixels outside its area ${boxes[0]}"
note "Tab: a focus frame on Pin 10 ($changed pixels)"

tab_until_changed "$win" "$work/tab1.png" "${boxes[1]}" "$work/tab2.png"
[ "$(differ "$work/before.png[${boxes[0]}]" "$work/tab2.png[${boxes[0]}]")" -eq 0 ] ||
    fail "the focus frame stays on Pin 10 after Tab moved the focus to Pin 11"
stray=$(outside_areas "$work/before.png" "$work/tab2.png" "${boxes[1]}")
[ "$stray" -eq 0 ] || fail "Tab to Pin 11 changed $stray pixels outside its area ${boxes[1]}"
note "Tab again: the frame moves from Pin 10 to Pin 11"

# The About box's one tab stop is OK, which has the focus from the start: Tab keeps it there,
# and only now shows where it is.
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
close_monitor_with Escape

note "PASS"
