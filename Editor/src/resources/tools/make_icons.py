#!/usr/bin/env python3
"""Draws the editor's small icons as PNG files (standard library only).

Run from this folder: python3 make_icons.py  (writes ../images/icons/*.png).
"""
import os
import struct
import zlib

SIZE = 16


def write_png(path, pixels):
    """pixels: SIZE rows of SIZE (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def edit_icon():
    """A pencil lying from the bottom left to the top right."""
    clear = (0, 0, 0, 0)
    pixels = [[clear] * SIZE for _ in range(SIZE)]
    for i in range(SIZE):
        for j in range(SIZE):
            # Distance across the pencil's axis (the diagonal x + y = SIZE - 1) and along it.
            across = (i + j) - (SIZE - 1)
            along = j - i
            if abs(across) > 2 or along < -13 or along > 13:
                continue
            if along < -10:
                colour = (60, 60, 60, 255)        # lead
            elif along < -6:
                colour = (230, 200, 150, 255)     # wood
            elif along > 9:
                colour = (220, 110, 120, 255)     # eraser
            elif along > 7:
                colour = (170, 170, 180, 255)     # ferrule
            else:
                colour = (240, 190, 40, 255) if across != 2 else (200, 150, 20, 255)
            pixels[i][j] = colour
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "images", "icons")
    os.makedirs(target, exist_ok=True)
    write_png(os.path.join(target, "edit.png"), edit_icon())


if __name__ == "__main__":
    main()
