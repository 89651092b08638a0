#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Sets a quorin-watch --format jsonl record against the Pin 10 pulses quorin_pulse_driver drove.

usage: score_pulses.py RECORD TIMES

Prints NAME=VALUE lines: the high spells of Pin 10 the record holds (seen_pulses) and their widths
in microseconds from the samples that saw each edge; the driven pulses that no sample saw
(missed_pulses), and how many of those lie inside a gap the record itself declares
(missed_in_gaps): a miss outside every declared gap is one the record did not own up to.
"""
import json
import sys
from datetime import datetime

# The record's times carry microseconds, the driver's wall-clock offset is read once per pulse.
TOLERANCE_NS = 3_000


def wall_ns(text):
    stamp = datetime.fromisoformat(text)
    return int(stamp.timestamp()) * 1_000_000_000 + stamp.microsecond * 1_000


def main(record_path, times_path):
    rises, widths, gaps = [], [], []
    rose = None
    last = None
    with open(record_path, encoding="utf-8") as record:
        for text in record:
            line = json.loads(text)
            kind = line.get("kind")
            if kind == "gap":
                end = wall_ns(line["time"])
                length = round((line["seconds"] - line["previous_sample_seconds"]) * 1e9)
                gaps.append((end - length, end))
                continue
            if kind not in ("state", "change"):
                continue
            high = line["pins"]["10"]
            at = wall_ns(line["time"])
            if last == 0 and high == 1:
                rose = at
                rises.append(at)
            if last == 1 and high == 0 and rose is not None:
                widths.append((at - rose) / 1e3)
                rose = None
            last = high
    driven = []
    with open(times_path, encoding="utf-8") as times:
        for text in times:
            start, end = (int(word) for word in text.split())
            driven.append((start, end))
    missed = [(start, end) for start, end in driven
              if not any(start - TOLERANCE_NS <= at <= end + TOLERANCE_NS for at in rises)]
    in_gaps = sum(1 for start, end in missed
                  if any(g0 <= start + TOLERANCE_NS and end - TOLERANCE_NS <= g1 for g0, g1 in gaps))
    print(f"seen_pulses={len(widths)}")
    print(f"missed_pulses={len(missed)}")
    print(f"missed_in_gaps={in_gaps}")
    print(f"record_gaps={len(gaps)}")
    if widths:
        print(f"seen_width_us_shortest={min(widths):.2f}")
        print(f"seen_width_us_mean={sum(widths) / len(widths):.2f}")
        print(f"seen_width_us_longest={max(widths):.2f}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    main(sys.argv[1], sys.argv[2])
