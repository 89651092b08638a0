# SPDX-License-Identifier: MIT
"""Checks a guest's console: each run's quorin-watch record holds exactly the states the port
driver made, in order, through the way the run is for; PPCLRIRQ counted every strobe with an
interrupt and none without; strobed under a watch, too short to sample, the watch's record
counts every pulse with an interrupt, and says Pin 10 is sampled only without. Prints, for each
way, quorin-watch --period 0's samples a second beside a bare loop's reads a second in the guest
(one way twice: as root, and started set-user-id by a user, its port reader process sampling).

Usage: check_guest_log.py CONSOLE IRQ   (IRQ: 7 or none, as parport_pc was loaded)
"""
import json
import re
import sys

# The runs guest_init.sh makes: tag -> the port and the way quorin-watch's header must name.
WATCH_RUNS = {
    "dev-port": ("LPT1", "/dev/port"),
    "ioperm": ("LPT1", "ioperm"),
    "ppdev-device": ("/dev/parport0", "/dev/parport0"),
    "ppdev-search": ("LPT1", "/dev/parport0"),
}
# The strobe counts, strobed through ppdev and past it (the driver claims the port for either).
INTERRUPT_RUNS = ("interrupts-ppdev", "interrupts-outb")
# quorin-watch holding /dev/parport0 while the driver strobes past it.
PULSE_RUN = "pulses-under-watch"
# The rate of reads with and without a count after each.
COST_RUN = "read-cost"
# quorin-watch --period 0 after a bare loop on the same way: tag -> the way's name in the rows, the
# port and the way the watch's header must name, and whether a port reader process sampled (a
# set-user-id start: its header says so where it tells why Pin 10 is sampled only).
RATE_RUNS = {
    "rate-dev-port": ("/dev/port", "LPT1", "/dev/port", False),
    "rate-setuid": ("set-user-id, /dev/port", "LPT1", "/dev/port", True),
    "rate-ioperm": ("ioperm", "LPT1", "ioperm", False),
    "rate-ppdev": ("ppdev", "/dev/parport0", "/dev/parport0", False),
}
# The control register's interrupt enable bit (ackIntEn).
INTERRUPT_ENABLE = 0x10

LINE = re.compile(r"^quorin-guest (\S+) (\S+) ?(.*)$")


def read_console(path):
    """The driver's and /init's lines, by tag: a list of (kind, text) each."""
    runs = {}
    with open(path, errors="replace") as console:
        for raw in console:
            match = LINE.match(raw.rstrip("\r\n"))
            if match:
                tag, kind, text = match.groups()
                runs.setdefault(tag, []).append((kind, text))
    return runs


def check_watch_run(lines, port, via):
    """The problems of one run of quorin-watch, as sentences; none when it holds."""
    problems = [f"the driver says: {text}" for kind, text in lines if kind == "error"]
    made = [int(text, 16) for kind, text in lines if kind == "made"]
    exits = [text for kind, text in lines if kind == "watch-exit"]
    if exits != ["0"]:
        problems.append(f"quorin-watch ended with {', '.join(exits) or 'nothing said'}, not 0")
    try:
        record = [json.loads(text) for kind, text in lines if kind == "record"]
    except json.JSONDecodeError as error:
        return problems + [f"a record line is not JSON: {error}"]
    if len(made) < 2:
        problems.append(f"the driver made {len(made)} states: no change to watch")
    kinds = [line.get("kind") for line in record]
    if kinds[:2] != ["header", "state"] or kinds[-1:] != ["summary"]:
        return problems + [f"the record is not header, state, changes, summary: {kinds}"]
    header, summary = record[0], record[-1]
    if (header.get("port"), header.get("via")) != (port, via):
        problems.append(f"quorin-watch read {header.get('port')} via {header.get('via')}, "
                        f"not {port} via {via}")
    # Pulses counted by interrupt come between the states (the driver's moves strobe); a gap (an
    # emulated machine leaves many) changes no state.
    seen = [int(line["register"], 16) for line in record[1:-1]
            if line.get("kind") in ("state", "change")]
    if seen != made:
        problems.append("the record's states are not the ones made: made "
                        f"{' '.join(f'0x{s:02x}' for s in made)}, recorded "
                        f"{' '.join(f'0x{s:02x}' for s in seen)}")
    if summary.get("failed_reads") != 0:
        problems.append(f"{summary.get('failed_reads')} reads failed")
    return problems


def check_interrupt_run(lines, irq):
    """The problems of one strobe count, as sentences; none when it holds."""
    problems = [f"the driver says: {text}" for kind, text in lines if kind == "error"]
    counts = [text for kind, text in lines if kind == "interrupts"]
    match = re.match(r"^(\d+) of (\d+) strobes", counts[0]) if len(counts) == 1 else None
    if not match:
        return problems + [f"no count of interrupts: {counts}"]
    counted, strobes = int(match.group(1)), int(match.group(2))
    want = strobes if irq == "7" else 0
    if strobes == 0 or counted != want:
        problems.append(f"PPCLRIRQ counted {counted} interrupts for {strobes} strobes with "
                        f"irq={irq}, not {want}")
    return problems


def check_pulse_run(lines, irq):
    """The problems of the run that strobes under a watch, as sentences (none when it holds),
    and what it found."""
    problems = [f"the driver says: {text}" for kind, text in lines if kind == "error"]
    exits = [text for kind, text in lines if kind == "watch-exit"]
    if exits != ["0"]:
        problems.append(f"quorin-watch ended with {', '.join(exits) or 'nothing said'}, not 0")
    said = [text for kind, text in lines if kind == "strobed"]
    match = re.match(r"^(\d+), control 0x([0-9a-f]{2})$", said[0]) if len(said) == 1 else None
    if not match:
        return problems + [f"no strobes said: {said}"], ""
    strobes, control = int(match.group(1)), int(match.group(2), 16)
    # ppdev's claim enables the port's interrupt itself; without a line parport_pc keeps the
    # bit clear. quorin-watch writes nothing to the port either way.
    if bool(control & INTERRUPT_ENABLE) != (irq == "7"):
        problems.append(f"the control register under quorin-watch's claim is 0x{control:02x}: "
                        f"its interrupt enable bit is {'clear' if irq == '7' else 'set'} with "
                        f"irq={irq}")
    try:
        record = [json.loads(text) for kind, text in lines if kind == "record"]
    except json.JSONDecodeError as error:
        return problems + [f"a record line is not JSON: {error}"], ""
    kinds = [line.get("kind") for line in record]
    if kinds[:2] != ["header", "state"] or kinds[-1:] != ["summary"]:
        return problems + [f"the record is not header, state, ..., summary: {kinds}"], ""
    header = record[0]
    states = [line for line in record if line.get("kind") in ("state", "change")]
    if len(states) != 1:
        problems.append(f"quorin-watch saw {len(states) - 1} changes of pulses too short to "
                        "sample")
    counted = sum(line.get("count", 0) for line in record if line.get("kind") == "pulses")
    if irq == "7":
        if header.get("pin10_interrupt") != 7:
            problems.append(f"the header counts Pin 10 on {header.get('pin10_interrupt')}, "
                            "not interrupt 7")
        if counted != strobes:
            problems.append(f"quorin-watch counted {counted} pulses of {strobes} strobes")
    else:
        if header.get("pin10_interrupt") is not None or \
                "no interrupt line" not in str(header.get("pin10_sampled_only")):
            problems.append("the header does not say Pin 10 is sampled only for want of an "
                            f"interrupt line: {header}")
        if counted != 0:
            problems.append(f"quorin-watch counted {counted} pulses without an interrupt")
    return problems, f"{counted} pulses counted of {strobes} strobed, control 0x{control:02x}"


def check_rate_run(lines, port, via, through_reader):
    """The problems of one rate run, as sentences (none when it holds), and its figures: the
    watch's summary and the bare loop's reads a second."""
    problems = [f"the driver says: {text}" for kind, text in lines if kind == "error"]
    exits = [text for kind, text in lines if kind == "watch-exit"]
    if exits != ["0"]:
        problems.append(f"quorin-watch ended with {', '.join(exits) or 'nothing said'}, not 0")
    # The bare loop's reads a second, with the clock read once every 4096 reads and after each.
    bare = {}
    for kind, text in lines:
        match = re.match(r"^(\d+) a second (bare|stamped) ", text) if kind == "reads" else None
        if match:
            bare[match.group(2)] = int(match.group(1))
    for loop in ("bare", "stamped"):
        if bare.get(loop, 0) <= 0:
            problems.append(f"no {loop} loop's reads a second: {bare}")
    try:
        record = [json.loads(text) for kind, text in lines if kind == "record"]
    except json.JSONDecodeError as error:
        return problems + [f"a record line is not JSON: {error}"], None
    kinds = [line.get("kind") for line in record]
    if kinds[:1] != ["header"] or kinds[-1:] != ["summary"]:
        return problems + [f"the record is not header, ..., summary: {kinds}"], None
    header, summary = record[0], record[-1]
    if (header.get("port"), header.get("via")) != (port, via):
        problems.append(f"quorin-watch read {header.get('port')} via {header.get('via')}, "
                        f"not {port} via {via}")
    if through_reader != ("port reader process" in str(header.get("pin10_sampled_only"))):
        problems.append(f"a port reader process sampled: {not through_reader}, not "
                        f"{through_reader} ({header.get('pin10_sampled_only')})")
    if header.get("period_ns") != 0:
        problems.append(f"quorin-watch sampled every {header.get('period_ns')} ns, not as fast "
                        "as the port answers")
    watch = summary.get("samples_per_second")
    if not isinstance(watch, (int, float)) or watch <= 0:
        problems.append(f"quorin-watch's summary gives {watch} samples a second")
    if summary.get("failed_reads") != 0:
        problems.append(f"{summary.get('failed_reads')} reads failed")
    return problems, (summary, bare)


def rate_rows(irq, clocksource, figures):
    """The rows of fast mode's rate beside the bare loop's, one a way, ready to copy."""
    rows = [f"fast mode under QEMU, parport_pc irq={irq}, clock source {clocksource}:",
            "| way | watch samples/s | bare reads/s | ratio | bare, stamped every read | ratio |",
            "|---|--:|--:|--:|--:|--:|"]
    for way, (summary, bare) in figures.items():
        watch = summary["samples_per_second"]
        rows.append(f"| {way} | {watch:.0f} | {bare['bare']} | {watch / bare['bare']:.2f} | "
                    f"{bare['stamped']} | {watch / bare['stamped']:.2f} |")
    return rows


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("7", "none"):
        print(__doc__, file=sys.stderr)
        return 2
    path, irq = sys.argv[1], sys.argv[2]
    runs = read_console(path)
    guest = runs.pop("-", [])
    problems = [f"the guest's /init says: {text}" for kind, text in guest if kind == "error"]
    said = dict(guest)
    port_irq = "7" if irq == "7" else "-1"
    if said.get("irq") != port_irq:
        problems.append(f"the kernel gave parport0 the interrupt {said.get('irq')}, "
                        f"not {port_irq}")
    if "end" not in said:
        problems.append("the guest's /init did not reach its end")
    fast_rates = {}
    for tag in list(WATCH_RUNS) + list(INTERRUPT_RUNS) + [PULSE_RUN, COST_RUN] + list(RATE_RUNS):
        lines = runs.get(tag)
        if lines is None:
            problems.append(f"{tag}: the guest has no run of that name")
            continue
        if tag in WATCH_RUNS:
            found = check_watch_run(lines, *WATCH_RUNS[tag])
            passed = f"{sum(kind == 'made' for kind, _ in lines)} states, recorded as made"
        elif tag == PULSE_RUN:
            found, passed = check_pulse_run(lines, irq)
        elif tag in RATE_RUNS:
            way, *expected = RATE_RUNS[tag]
            found, figures = check_rate_run(lines, *expected)
            passed = ""
            if not found:
                fast_rates[way] = figures
                summary, bare = figures
                passed = (f"{summary['samples_per_second']} samples a second beside "
                          f"{bare['bare']} bare reads, {bare['stamped']} stamped; interval median {summary.get('interval_median_us')} us, "
                          f"99th percentile {summary.get('interval_p99_us')} us, largest "
                          f"{summary.get('interval_max_us')} us, {summary.get('gaps')} gaps")
        elif tag == COST_RUN:
            rates = [text for kind, text in lines if kind == "reads"]
            found = [f"the driver says: {text}" for kind, text in lines if kind == "error"]
            found += [] if rates else ["no rate of reads"]
            passed = " ".join(rates)
        else:
            found = check_interrupt_run(lines, irq)
            passed = " ".join(text for kind, text in lines if kind == "interrupts")
        problems += [f"{tag}: {problem}" for problem in found]
        if not found:
            print(f"ok: {tag}: {passed}")
    print(f"guest: /init at {said.get('boot')} s of uptime, its end at {said.get('end')} s")
    if fast_rates:
        print("\n".join(rate_rows(irq, said.get('clocksource'), fast_rates)))
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
