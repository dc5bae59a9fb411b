#!/usr/bin/env python3
"""Draws the main window's toolbar and menu icons and the "FatCow" icon theme
as PNG files (standard library only): simple signed-distance shapes, filled
and outlined, at 32 x 32 (file icons) and 16 / 32 (theme icons).

Run from this folder: python3 make_mainwindow_icons.py
"""
import math
import os
import struct
import zlib


def write_png(path, size, pixel):
    rows = []
    for y in range(size):
        row = bytearray(b"\x00")
        for x in range(size):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
        out.write(chunk(b"IEND", b""))


# Shapes in unit coordinates (0..1, y down): each returns a signed distance
# (negative inside).
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(x0, y0, x1, y1):
    def d(x, y):
        dx = max(x0 - x, x - x1)
        dy = max(y0 - y, y - y1)
        return max(dx, dy) if dx <= 0 or dy <= 0 else math.hypot(max(dx, 0), max(dy, 0))
    return d


def polygon(points):
    def d(x, y):
        inside = False
        best = 1e9
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(x - ax - t * vx, y - ay - t * vy))
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w


def render(size, layers):
    """layers: list of (shape, fill rgb); each gets a dark outline."""
    def pixel(px, py):
        x, y = (px + 0.5) / size, (py + 0.5) / size
        edge = 1.2 / size
        out = (0, 0, 0, 0)
        for shape, fill in layers:
            d = shape(x, y)
            if d < 0:
                colour = fill if d < -edge else tuple(int(c * 0.45) for c in fill)
                out = colour + (255,)
            elif d < edge * 0.5:
                out = tuple(int(c * 0.45) for c in fill) + (255,)
        return out
    return pixel


BLUE, GREEN, RED, YELLOW = (70, 130, 220), (80, 180, 90), (220, 80, 70), (240, 200, 60)
GRAY, WHITE, ORANGE = (150, 150, 160), (235, 235, 240), (240, 150, 50)

FILE_ICONS = {
    "empty": [(ring(0.5, 0.5, 0.3, 0.05), GRAY)],
    "knot": [(ring(0.38, 0.5, 0.22, 0.06), BLUE), (ring(0.62, 0.5, 0.22, 0.06), ORANGE)],
    "cube": [(polygon([(0.5, 0.1), (0.9, 0.3), (0.9, 0.72), (0.5, 0.92), (0.1, 0.72), (0.1, 0.3)]), BLUE),
             (polygon([(0.5, 0.1), (0.9, 0.3), (0.5, 0.5), (0.1, 0.3)]), (130, 180, 240))],
    "sphere": [(circle(0.5, 0.5, 0.4), RED), (circle(0.38, 0.36, 0.1), (250, 170, 160))],
    "plane": [(polygon([(0.25, 0.3), (0.95, 0.3), (0.75, 0.75), (0.05, 0.75)]), GREEN)],
    "cylinder": [(union(box(0.2, 0.25, 0.8, 0.78), circle(0.5, 0.78, 0.3 * 0.999)), YELLOW),
                 (circle(0.5, 0.25, 0.3), (250, 230, 140))],
    "cone": [(polygon([(0.5, 0.08), (0.88, 0.82), (0.12, 0.82)]), ORANGE)],
    "teapot": [(union(circle(0.48, 0.58, 0.3), box(0.2, 0.3, 0.76, 0.4),
                      polygon([(0.72, 0.55), (0.97, 0.3), (0.97, 0.38), (0.78, 0.7)])), WHITE),
               (ring(0.16, 0.56, 0.12, 0.04), WHITE), (circle(0.48, 0.26, 0.06), GRAY)],
}

THEME_ICONS = {
    "picture_add": [(box(0.08, 0.15, 0.8, 0.75), (120, 170, 230)),
                    (polygon([(0.12, 0.7), (0.35, 0.42), (0.55, 0.7)]), GREEN),
                    (union(box(0.64, 0.55, 0.74, 0.95), box(0.5, 0.7, 0.88, 0.8)), GREEN)],
    "folder": [(union(box(0.08, 0.3, 0.92, 0.85), box(0.08, 0.2, 0.45, 0.32)), YELLOW)],
    "diskette": [(box(0.1, 0.1, 0.9, 0.9), BLUE), (box(0.25, 0.1, 0.75, 0.38), WHITE),
                 (box(0.25, 0.6, 0.75, 0.9), GRAY)],
    "camera-video": [(box(0.05, 0.3, 0.68, 0.75), GRAY),
                     (polygon([(0.68, 0.52), (0.95, 0.3), (0.95, 0.75)]), GRAY)],
    "cursor": [(polygon([(0.2, 0.08), (0.2, 0.82), (0.38, 0.64), (0.52, 0.92), (0.64, 0.86),
                         (0.5, 0.58), (0.75, 0.58)]), WHITE)],
    "transform_move": [(union(box(0.45, 0.15, 0.55, 0.85), box(0.15, 0.45, 0.85, 0.55),
                              polygon([(0.5, 0.02), (0.65, 0.2), (0.35, 0.2)]),
                              polygon([(0.5, 0.98), (0.65, 0.8), (0.35, 0.8)]),
                              polygon([(0.02, 0.5), (0.2, 0.35), (0.2, 0.65)]),
                              polygon([(0.98, 0.5), (0.8, 0.35), (0.8, 0.65)])), BLUE)],
    "transform_rotate": [(ring(0.5, 0.5, 0.32, 0.07), GREEN),
                         (polygon([(0.82, 0.32), (0.98, 0.55), (0.66, 0.55)]), GREEN)],
    "transform_scale": [(box(0.1, 0.45, 0.55, 0.9), GRAY), (box(0.35, 0.1, 0.9, 0.65), ORANGE)],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = os.path.join(here, "..", "images")
    for name, layers in FILE_ICONS.items():
        write_png(os.path.join(images, "icons", name + ".png"), 32, render(32, layers))
    for name, layers in THEME_ICONS.items():
        for size in (16, 32):
            path = os.path.join(images, "FatCow", "%dx%d" % (size, size), name + ".png")
            write_png(path, size, render(size, layers))


if __name__ == "__main__":
    main()
