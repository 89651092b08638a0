#!/bin/bash
# SPDX-License-Identifier: MIT
# quorin.exe end to end under Wine, on the display the caller set (with_display.sh), with the
# test port DLL beside it, driven and read from outside through window_probe.exe.
#
# Usage: run_e2e.sh QUORIN_EXE PORT_DLL PROBE_EXE WORK_DIR EMULATOR...
# 1. The five boxes follow 0x40, 0x80, 0x78, 0x07, 0xF8 in pin order; the window has its icons
#    (read with xprop); About opens from the window's system menu (Alt+Space, then "a") and the
#    boxes keep following; Enter closes About; About opens from the core's popup (Shift+F10,
#    "a") and Escape closes it; Escape then ends quorin with status 0.
#    Read back natively as another program would (window_probe natives): each window has the
#    class QuorinWindow and its template's style and extended style (with WS_CLIPSIBLINGS and
#    WS_EX_WINDOWEDGE, which the system gives every such window), each control its template's
#    style (check boxes of the plain type, only the core toggles) and id (-1 for the statics);
#    while About runs the monitor is natively disabled, and enabled again after Enter, Escape
#    and About's close command; the monitor's close command meanwhile changes nothing.
# 2. Left alone for 4 s, the ticks counted by the DLL come more than 110 times a second (or
#    QUORIN_MIN_TICK_RATE): the 2 ms timer is not SetTimer's, which the system clamps to 10 ms,
#    100 a second at most however long it runs (a clamped timer here counts 95 to 100); Enter
#    ends it with status 0. The figures are printed. The rate itself, 500 a second (493 to 503
#    under Wine here), is the benchmark's (measure_ticks.sh): on two cores kept busy by other work
#    a wake-up waits for the scheduler, and the same program counted 184 a second there beside two
#    busy loops, 117 beside eight.
#    Then Alt+F4 ends another run with status 0, and WM_QUIT posted while About runs ends
#    another with status 0.
# 3. Without the DLL: the message box that says why, no monitor, status 1 once it is dismissed.
# 4. /base 0xe010, the DLL serving its status port 0xe011: the boxes follow, and every read the
#    DLL logged was of 0xe011 (and of 0x379 in the runs without /base). The labels name the port,
#    each holding its whole text (window_probe labels: its width against its text's in the
#    template's font); LPT1's are where the template puts them. Words quorin.exe does not know
#    change nothing: the monitor on LPT1, no box, one line on stderr; between known options too
#    (/x /BASE:0xDDDC -y), whose register's label is widened to hold "Status Port: 0xDDDD".
# 5. A decimal /base: the message box that says so (decimal is never read), status 2, the
#    refusal naming the option as it was written (-base).
# 6. The DLL's driver not open: the message that says so and to start once as administrator;
#    with memory integrity on in the registry (HKLM, the test's own Wine prefix), the message
#    that Windows refuses the driver and what the choices are, and no administrator advice.
# 7. A DLL whose Inp32 faults: at its first call the box naming the fault (status 1); later the
#    monitor stays with its boxes greyed, one line on stderr, and Escape ends it (status 0).
set -u
if [ $# -lt 5 ]; then
    echo "usage: $0 QUORIN_EXE PORT_DLL PROBE_EXE WORK_DIR EMULATOR..." >&2
    exit 2
fi
quorin_exe=$1
port_dll=$2
probe_exe=$3
work=$4
shift 4
emulator=("$@")
quorin_exe=$(realpath "$quorin_exe")
port_dll=$(realpath "$port_dll")
probe_exe=$(realpath "$probe_exe")
min_rate=${QUORIN_MIN_TICK_RATE:-110}

# shellcheck source=tests/windows/lib.sh
. "$(dirname "$0")/lib.sh"
absolute_emulator

probe() { "${emulator[@]}" "$probe_exe" "$@"; }

rm -rf "$work"
mkdir -p "$work/with-dll" "$work/without-dll" || exit 1
cp "$quorin_exe" "$port_dll" "$work/with-dll/" || exit 1
cp "$quorin_exe" "$work/without-dll/" || exit 1

# The byte the DLL serves: written whole, then moved into place, so no read sees half a file.
write_byte() {
    printf '%s\n' "$1" >"$work/with-dll/port_byte.tmp" &&
        mv -f "$work/with-dll/port_byte.tmp" "$work/with-dll/port_byte.txt"
}

# "Pin 10=1 Pin 11=0 ..." for a register value: each box shows its bit, in pin order.
expected_checks() {
    local value=$(($1)) line="" pin mask
    for pin_mask in "10:0x40" "11:0x80" "12:0x20" "13:0x10" "15:0x08"; do
        pin=${pin_mask%%:*}
        mask=$((${pin_mask#*:}))
        line+="${line:+ }Pin $pin=$(((value & mask) != 0 ? 1 : 0))"
    done
    echo "$line"
}

# Waits up to 3 s for the monitor's boxes to show `value`.
expect_value() {
    local value=$1 want got deadline
    write_byte "$value"
    want=$(expected_checks "$value")
    deadline=$((SECONDS + 3))
    while true; do
        got=$(probe checks quorin 2>/dev/null | tr -d '\r')
        [ "$got" = "$want" ] && break
        if ((SECONDS >= deadline)); then
            fail "$value: the boxes show \"$got\", not \"$want\""
            return 1
        fi
        sleep 0.05
    done
    note "$value: $got"
}

# The monitor and About as window_probe natives reads them; the monitor while enabled.
monitor_natives="QuorinWindow style=0x94C800C0 ex=0x00040101 id=0 enabled=1 quorin
Button style=0x50010001 ex=0x00000000 id=1 enabled=1 Close
Button style=0x50010002 ex=0x00000000 id=1000 enabled=1 Pin 10
Button style=0x50010002 ex=0x00000000 id=1001 enabled=1 Pin 11
Button style=0x50010002 ex=0x00000000 id=1002 enabled=1 Pin 12
Button style=0x50010002 ex=0x00000000 id=1003 enabled=1 Pin 13
Button style=0x50010002 ex=0x00000000 id=1004 enabled=1 Pin 15
Static style=0x50020001 ex=0x00000000 id=-1 enabled=1 LPT1
Static style=0x50020000 ex=0x00000000 id=-1 enabled=1 Status Port: 0x379"
about_natives="QuorinWindow style=0x94C800C0 ex=0x00000101 id=0 enabled=1 About quorin
Static style=0x50000003 ex=0x00000000 id=-1 enabled=1
Static style=0x50020080 ex=0x00000000 id=-1 enabled=1 quorin Version 1.0
Static style=0x50020000 ex=0x00000000 id=-1 enabled=1 Copyright (C) 2026 quorin authors
Button style=0x50030001 ex=0x00000000 id=1 enabled=1 OK"
monitor_enabled=$(head -n 1 <<<"$monitor_natives")
# While About runs: WS_DISABLED, and IsWindowEnabled 0.
monitor_disabled="QuorinWindow style=0x9CC800C0 ex=0x00040101 id=0 enabled=0 quorin"

# Compares what window_probe natives reads off `caption` (its first `lines` lines) with `want`.
expect_natives() {
    local caption=$1 lines=$2 want=$3 label=$4 got
    got=$(probe natives "$caption" | tr -d '\r' | head -n "$lines")
    if [ "$got" = "$want" ]; then
        note "natives, $label: $(head -n 1 <<<"$got")"
    else
        fail "natives, $label: read
$got
  not
$want"
    fi
}

# The monitor's two labels as window_probe labels reads them: `name` and `status`, each holding its
# whole text on one line in the template's font, inside the window; the window is 131 dialog units
# of that font wide, so that font is the one it was laid out in. With `template`, each label also
# where the template puts it.
expect_labels() {
    local name=$1 status=$2 template=${3:-} got
    got=$(probe labels quorin "MS Sans Serif" 8 | tr -d '\r')
    if [ "$(cut -f 1 <<<"$got")" != "$name"$'\n'"$status" ]; then
        fail "the labels read \"$(cut -f 1 <<<"$got" | tr '\n' ',')\", not \"$name,$status,\""
        return
    fi
    awk -F'\t' -v template="$template" '
        function muldiv(a, b, c) { return int((a * b + int(c / 2)) / c) }
        {
            split($2, f, /[ =]/)
            for (i = 1; i < length(f); i += 2) v[f[i]] = f[i + 1]
            if (muldiv(131, v["base"], 4) != v["window-width"]) {
                print "the window is not 131 units of the measuring font wide: " $0; bad = 1
            }
            whole = v["needs"] > 0 && v["needs"] <= v["width"] && v["x"] >= 0 &&
                    v["x"] + v["width"] <= v["window-width"]
            if (!whole) { print "a label does not hold its whole text: " $0; bad = 1 }
            if (template != "") {
                x = NR == 1 ? 48 : 33; cx = NR == 1 ? 35 : 64
                if (v["x"] != muldiv(x, v["base"], 4) || v["width"] != muldiv(cx, v["base"], 4)) {
                    print "not where the template puts it (" x ", " cx " units): " $0; bad = 1
                }
            }
        }
        END { exit bad }' <<<"$got" >"$work/labels.check" || fail "$(cat "$work/labels.check")"
    note "labels: $(tr '\t\n' '  ' <<<"$got")"
}

# Starts quorin from `dir` in the background, with the arguments after `run`; its pid in
# quorin_pid.
start_quorin() {
    local dir=$1 run=$2
    shift 2
    (cd "$dir" && QUORIN_FAKE_PORT_LOG="$work/$run.reads" \
        exec "${emulator[@]}" "$dir/quorin.exe" "$@" >"$work/$run.out" 2>"$work/$run.err") &
    quorin_pid=$!
}

# Every port the DLL logged in a run was `port`.
expect_reads_at() {
    local log=$1 port=$2 others
    if [ ! -s "$log" ]; then
        fail "$(basename "$log"): the DLL logged no reads"
        return
    fi
    # The DLL writes its log in text mode: each line ends in CR LF.
    others=$(tr -d '\r' <"$log" | awk -v p="$port" '$2 != p { print $2 }' | sort -u | tr '\n' ' ')
    if [ -n "$others" ]; then
        fail "$(basename "$log"): reads of $others besides $port"
        return
    fi
    note "$(basename "$log"): $(wc -l <"$log") reads, all of $port"
}

# Starts a run that must end in a message box captioned `box`: the box's text, dismissed with
# Enter, then the exit status checked against `status`.
expect_box() {
    local box=$1 status=$2 run=$3
    shift 3
    start_quorin "$work/with-dll" "$run" "$@"
    if probe wait "$box" 60; then
        probe wait quorin 0 2>/dev/null && fail "$run: the monitor showed"
        probe keys "$box" enter
    else
        fail "$run: no message box \"$box\""
    fi
    await_exit 10
    [ "$quorin_status" -eq "$status" ] || fail "$run: exit status $quorin_status, not $status"
    note "$run: exit status $quorin_status"
}

# The run's stderr holds `text`.
expect_said() {
    grep -qF -- "$2" "$work/$1.err" || fail "$1: stderr does not say \"$2\""
}

# --- 1: the boxes, the icons, About from the system menu, Escape ---------------------------------
write_byte 0x00
start_quorin "$work/with-dll" follow
if ! probe wait quorin 60; then
    fail "no monitor window within 60 s"
    cat "$work/follow.err" >&2
else
    for value in 0x40 0x80 0x78 0x07 0xF8; do expect_value "$value"; done
    # The icons as the desktop gets them: Wine gives the X window the big and the small one.
    icons=$(xprop -name quorin _NET_WM_ICON 2>/dev/null | grep -a -o 'Icon ([0-9x ]*)' | tr '\n' ' ')
    [ "$icons" = "Icon (32 x 32) Icon (16 x 16) " ] || fail "the monitor's icons: \"$icons\""
    note "icons: $icons"
    expect_natives quorin 9 "$monitor_natives" "monitor"
    expect_labels LPT1 "Status Port: 0x379" template

    probe keys quorin alt+space a
    if probe wait "About quorin" 5; then
        note "About: opened from the system menu with Alt+Space, a"
        expect_natives "About quorin" 5 "$about_natives" "About"
        expect_natives quorin 1 "$monitor_disabled" "monitor under About"
        for value in 0x40 0x78; do expect_value "$value"; done
        probe keys "About quorin" enter
        probe gone "About quorin" 5 || fail "Enter did not close About"
        expect_natives quorin 1 "$monitor_enabled" "monitor after Enter on About"
    else
        fail "Alt+Space, a did not open About"
    fi
    expect_value 0xF8

    # The core's own popup of the system menu (Shift+F10), its choice by mnemonic too.
    probe keys quorin shift+f10 a
    if probe wait "About quorin" 5; then
        note "About: opened from the popup system menu with Shift+F10, a"
        expect_value 0x07
        probe keys "About quorin" escape
        probe gone "About quorin" 5 || fail "Escape did not close About"
        expect_natives quorin 1 "$monitor_enabled" "monitor after Escape on About"
    else
        fail "Shift+F10, a did not open About"
    fi

    # The close boxes' command: the monitor's is refused while About runs, About's ends it.
    probe keys quorin alt+space a
    if probe wait "About quorin" 5; then
        probe close quorin
        sleep 0.5
        probe wait quorin 0 && probe wait "About quorin" 0 ||
            fail "the monitor's close command under About changed something"
        expect_natives quorin 1 "$monitor_disabled" "monitor after its close command"
        probe close "About quorin"
        probe gone "About quorin" 5 || fail "its close command did not close About"
        expect_natives quorin 1 "$monitor_enabled" "monitor after About's close command"
    else
        fail "Alt+Space, a did not open About (close commands)"
    fi
    probe keys quorin escape
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "Escape: exit status $quorin_status, not 0"
note "Escape: exit status $quorin_status"

# --- 2: the tick rate, Enter ---------------------------------------------------------------------
start_quorin "$work/with-dll" ticks
if probe wait quorin 60; then
    sleep 4
    probe keys quorin enter
else
    fail "no monitor window within 60 s (tick run)"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "Enter: exit status $quorin_status, not 0"
note "Enter: exit status $quorin_status"
if [ -s "$work/ticks.reads" ]; then
    read -r rate median p99 <<<"$(tick_figures "$work/ticks.reads" 1)"
    note "ticks: $rate a second, interval median $median us, 99th percentile $p99 us"
    awk -v r="$rate" -v m="$min_rate" 'BEGIN { exit !(r > m) }' ||
        fail "ticks: $rate a second, not more than $min_rate: the 2 ms timer ticks as a clamped one"
else
    fail "the DLL logged no reads"
fi

# --- 2b: Alt+F4, which the window turns into SC_CLOSE, as the close box does ---------------------
start_quorin "$work/with-dll" alt-f4
if probe wait quorin 60; then
    probe keys quorin alt+f4
else
    fail "no monitor window within 60 s (Alt+F4 run)"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "Alt+F4: exit status $quorin_status, not 0"
note "Alt+F4: exit status $quorin_status"

# --- 2c: WM_QUIT while About runs: both runs end, as a dialog's own loop ends on it -------------
start_quorin "$work/with-dll" quit
if probe wait quorin 60 && probe keys quorin alt+space a && probe wait "About quorin" 5; then
    probe quit "About quorin"
else
    fail "no About within 60 s (WM_QUIT run)"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "WM_QUIT: exit status $quorin_status, not 0"
note "WM_QUIT under About: exit status $quorin_status"

# --- 3: no port DLL ------------------------------------------------------------------------------
box="quorin cannot read the parallel port"
start_quorin "$work/without-dll" refused
if probe wait "$box" 60; then
    probe wait quorin 0 2>/dev/null && fail "the monitor showed without a port"
    note "no DLL: $(probe texts "$box" | tr -d '\r' | grep -i static | head -n 3 | tr '\n' ' ')"
    probe keys "$box" enter
else
    fail "no message box without the DLL"
fi
await_exit 10
[ "$quorin_status" -eq 1 ] || fail "without the DLL: exit status $quorin_status, not 1"
note "no DLL: exit status $quorin_status"
dll_name=$(basename "$port_dll")
grep -q "$dll_name" "$work/refused.err" || fail "stderr does not name $dll_name"
expect_said refused "not found, neither beside the program nor in the system folder"
expect_said refused "Windows lists no parallel (LPT) port, so LPT1 was looked for at 0x378"
expect_reads_at "$work/follow.reads" 0x379

# --- 4: /base 0xe010 ------------------------------------------------------------------------------
write_byte 0x00
QUORIN_FAKE_STATUS_PORT=0xe011 start_quorin "$work/with-dll" base /base 0xe010
if probe wait quorin 60; then
    for value in 0x40 0x78; do expect_value "$value"; done
    # The labels name the port read: a base Windows does not list, by its number.
    labels=$(probe natives quorin | tr -d '\r' | tail -n 2)
    want="Static style=0x50020001 ex=0x00000000 id=-1 enabled=1 0xE010
Static style=0x50020000 ex=0x00000000 id=-1 enabled=1 Status Port: 0xE011"
    [ "$labels" = "$want" ] || fail "/base 0xe010: the labels read
$labels
  not
$want"
    expect_labels 0xE010 "Status Port: 0xE011"
    probe keys quorin escape
else
    fail "no monitor window within 60 s (/base 0xe010)"
    cat "$work/base.err" >&2
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "/base 0xe010: exit status $quorin_status, not 0"
expect_reads_at "$work/base.reads" 0xe011

# --- 4b: words quorin.exe does not know: the monitor, no box, one line on stderr ------------------
start_quorin "$work/with-dll" ignored /some-word file.txt
if probe wait quorin 60; then
    probe wait "quorin: wrong command line" 0 2>/dev/null && fail "a box for words to ignore"
    expect_labels LPT1 "Status Port: 0x379" template
    probe keys quorin escape
else
    fail "no monitor window within 60 s (/some-word file.txt)"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "/some-word file.txt: exit status $quorin_status, not 0"
expect_said ignored "quorin: ignored '/some-word' and 'file.txt', not options of quorin (quorin.exe /? lists them)"

# Between known spellings, at a base whose register's label is wider than its template's.
write_byte 0x00
QUORIN_FAKE_STATUS_PORT=0xdddd start_quorin "$work/with-dll" between /x /BASE:0xDDDC -y
if probe wait quorin 60; then
    expect_value 0x78
    expect_labels 0xDDDC "Status Port: 0xDDDD"
    probe keys quorin escape
else
    fail "no monitor window within 60 s (/x /BASE:0xDDDC -y)"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "/x /BASE:0xDDDC -y: exit status $quorin_status, not 0"
expect_said between "quorin: ignored '/x' and '-y'"
expect_reads_at "$work/between.reads" 0xdddd

# --- 5: a malformed /base -------------------------------------------------------------------------
expect_box "quorin: wrong command line" 2 malformed -base 888
expect_said malformed "quorin: -base takes a base address in hex with 0x, even, from 0x100"
expect_said malformed "not '888': decimal is not read"
expect_said malformed "Usage: quorin.exe [/base 0xNNNN]"
# The usage (what /? shows) has no line wider than 79 columns, so that none wraps in an
# 80-column console.
wide=$(tr -d '\r' <"$work/malformed.err" | sed -n '/^Usage: /,$p' | awk 'length > 79')
[ -z "$wide" ] || fail "the usage has lines over 79 columns:"$'\n'"$wide"

# --- 6: the driver not open, then refused by memory integrity ------------------------------------
box="quorin cannot read the parallel port"
QUORIN_FAKE_PORT_CLOSED=1 expect_box "$box" 1 closed
expect_said closed "its driver is not open (IsInpOutDriverOpen returned FALSE)"
expect_said closed "start quorin once as administrator"
hvci='HKLM\SYSTEM\CurrentControlSet\Control\DeviceGuard\Scenarios\HypervisorEnforcedCodeIntegrity'
if "${emulator[@]}" reg add "$hvci" /v Enabled /t REG_DWORD /d 1 /f >/dev/null 2>&1; then
    QUORIN_FAKE_PORT_CLOSED=1 expect_box "$box" 1 hvci
    "${emulator[@]}" reg delete "$hvci" /v Enabled /f >/dev/null 2>&1 ||
        fail "the memory integrity value could not be removed again"
    expect_said hvci "Memory integrity (Windows Security > Device security > Core isolation) is on"
    expect_said hvci "turn memory integrity off"
    grep -qF "start quorin once as administrator" "$work/hvci.err" &&
        fail "hvci: administrator is advised where it cannot help"
else
    fail "reg add of the memory integrity value failed"
fi

# --- 7: a DLL whose Inp32 faults (it executes the IN itself, refused in user mode) ---------------
# At its first call: the box that names the fault, status 1, never an unhandled exception.
QUORIN_FAKE_PORT_FAULT=in expect_box "$box" 1 faulted
expect_said faulted "Inp32(0x379) failed: exception 0xC0000096 (privileged instruction)"
expect_said faulted "faulted instead of reading through a driver"
# Later: the monitor stays, its boxes greyed while reads fail, one line on stderr; Escape ends it.
write_byte 0x78
QUORIN_FAKE_PORT_FAULT=in QUORIN_FAKE_PORT_FAULT_FROM=50 start_quorin "$work/with-dll" fault-later
if probe wait quorin 60; then
    deadline=$((SECONDS + 10))
    until probe texts quorin | tr -d '\r' | grep -qx 'Button|Pin 10|disabled'; do
        ((SECONDS < deadline)) || { fail "the boxes are not greyed while Inp32 faults"; break; }
        sleep 0.2
    done
    probe keys quorin escape
else
    fail "no monitor window within 60 s (Inp32 faulting later)"
fi
await_exit 10
[ "$quorin_status" -eq 0 ] || fail "Inp32 faulting later: exit status $quorin_status, not 0"
expect_said fault-later "quorin: cannot read the parallel port status: $dll_name Inp32(0x379): exception 0xC0000096"
note "Inp32 faulting: refused at its first call; later, the monitor greys its boxes and goes on"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all passed"
