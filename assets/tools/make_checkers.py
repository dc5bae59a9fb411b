#!/usr/bin/env python3
"""Generates assets/checkers.png: a 256 x 256 RGB checker board of 8 x 8
squares, light and dark gray, the top-left square light."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshkit as mk  # noqa: E402

SIZE = 256
SQUARES = 8
LIGHT = (230, 230, 230)
DARK = (60, 60, 60)


def main():
    step = SIZE // SQUARES
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            row += bytes(LIGHT if ((x // step) + (y // step)) % 2 == 0 else DARK)
        rows.append(row)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "checkers.png")
    mk.write_png(out, SIZE, SIZE, rows)


if __name__ == "__main__":
    main()
