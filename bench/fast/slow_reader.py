#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads standard input at a fixed rate into a file, as a slow terminal or network pipe would.

usage: slow_reader.py BYTES_PER_SECOND OUTPUT

Reads at most BYTES_PER_SECOND / 100 bytes every 10 ms until the end of its input, so that the
writer's pipe fills whenever it writes faster.
"""
import os
import sys
import time


def main(rate, path):
    piece = max(1, rate // 100)
    due = time.monotonic()
    with open(path, "wb") as out:
        while True:
            chunk = os.read(0, piece)
            if not chunk:
                return
            out.write(chunk)
            due += 0.01 * len(chunk) / piece
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            else:
                due = time.monotonic()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    main(int(sys.argv[1]), sys.argv[2])
