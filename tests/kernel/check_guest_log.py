# SPDX-License-Identifier: MIT
"""Checks a guest's console: each run's quorin-watch record holds exactly the states the port
driver made, in order, through the way the run is for; PPCLRIRQ counted every strobe with an
interrupt and none without.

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
# The strobe counts: tag -> the way the driver strobed (it claims /dev/parport0 for the count).
INTERRUPT_RUNS = ("interrupts-ppdev", "interrupts-outb")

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


def check_watch_run(tag, lines, port, via):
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
        problems.append(f"the driver made {len(made)} states")
    kinds = [line.get("kind") for line in record]
    if kinds[:2] != ["header", "state"] or kinds[-1:] != ["summary"]:
        return problems + [f"the record is not header, state, changes, summary: {kinds}"]
    header, summary = record[0], record[-1]
    if (header.get("port"), header.get("via")) != (port, via):
        problems.append(f"quorin-watch read {header.get('port')} via {header.get('via')}, "
                        f"not {port} via {via}")
    seen = [int(line["register"], 16) for line in record[1:-1]]
    if seen != made:
        problems.append("the record's states are not the ones made: made "
                        f"{' '.join(f'0x{s:02x}' for s in made)}, recorded "
                        f"{' '.join(f'0x{s:02x}' for s in seen)}")
    if summary.get("failed_reads") != 0:
        problems.append(f"{summary.get('failed_reads')} reads failed")
    return problems


def check_interrupt_run(tag, lines, irq):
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


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("7", "none"):
        print(__doc__, file=sys.stderr)
        return 2
    path, irq = sys.argv[1], sys.argv[2]
    runs = read_console(path)
    guest = dict(runs.get("-", []))
    failed = False
    for kind, text in runs.get("-", []):
        if kind == "error":
            print(f"FAIL: the guest's /init says: {text}", file=sys.stderr)
            failed = True
    if guest.get("irq") != irq:
        print(f"FAIL: the guest loaded parport_pc with irq={guest.get('irq')}, not {irq}",
              file=sys.stderr)
        failed = True
    if "end" not in guest:
        print("FAIL: the guest's /init did not finish", file=sys.stderr)
        failed = True
    checks = [(tag, lambda lines, p=port, v=via, t=tag: check_watch_run(t, lines, p, v))
              for tag, (port, via) in WATCH_RUNS.items()]
    checks += [(tag, lambda lines, t=tag: check_interrupt_run(t, lines, irq))
               for tag in INTERRUPT_RUNS]
    for tag, check in checks:
        if tag not in runs:
            print(f"FAIL: {tag}: the guest has no run of that name", file=sys.stderr)
            failed = True
            continue
        problems = check(runs[tag])
        for problem in problems:
            print(f"FAIL: {tag}: {problem}", file=sys.stderr)
        failed = failed or bool(problems)
        if not problems:
            made = sum(1 for kind, _ in runs[tag] if kind == "made")
            what = (f"{made} states recorded as made" if tag in WATCH_RUNS else
                    next(text for kind, text in runs[tag] if kind == "interrupts"))
            print(f"ok: {tag}: {what}")
    print(f"guest: /init at {guest.get('boot')} s of uptime, its end at {guest.get('end')} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
