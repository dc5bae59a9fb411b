#!/usr/bin/env python3
"""Draws the asset browser's icons, one per asset kind, as 16 x 16 PNG files (standard library
only).

Run from this folder: python3 make_asset_icons.py  (writes ../images/icons/texture.png,
mesh.png, material.png, shader.png and unknown.png).
"""
import math
import os
import struct
import zlib

SIZE = 16
CLEAR = (0, 0, 0, 0)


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


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def texture_icon():
    """A framed picture holding a checker pattern."""
    pixels = blank()
    for y in range(1, 15):
        for x in range(1, 15):
            if x in (1, 14) or y in (1, 14):
                pixels[y][x] = (90, 90, 100, 255)
            elif ((x - 2) // 3 + (y - 2) // 3) % 2 == 0:
                pixels[y][x] = (230, 70, 200, 255)
            else:
                pixels[y][x] = (250, 250, 250, 255)
    return pixels


def line(pixels, a, b, colour):
    """Plots the segment from a to b (pixel centres) by dense sampling."""
    steps = 4 * SIZE
    for i in range(steps + 1):
        t = i / steps
        x = round(a[0] + (b[0] - a[0]) * t)
        y = round(a[1] + (b[1] - a[1]) * t)
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = colour


def mesh_icon():
    """A wireframe cube seen slightly from above."""
    pixels = blank()
    front = [(1, 5), (10, 5), (10, 14), (1, 14)]
    back = [(5, 1), (14, 1), (14, 10), (5, 10)]
    edge = (40, 110, 200, 255)
    hidden = (150, 180, 220, 255)
    for i in range(4):
        line(pixels, back[i], back[(i + 1) % 4], hidden)
    for i in range(4):
        line(pixels, front[i], back[i], edge)
        line(pixels, front[i], front[(i + 1) % 4], edge)
    return pixels


def material_icon():
    """A red sphere lit from the top left, with a highlight."""
    pixels = blank()
    centre = 7.5
    radius = 7.0
    light = (-0.5, -0.6, 0.62)
    norm = math.sqrt(sum(c * c for c in light))
    light = tuple(c / norm for c in light)
    for y in range(SIZE):
        for x in range(SIZE):
            dx = (x - centre) / radius
            dy = (y - centre) / radius
            d2 = dx * dx + dy * dy
            if d2 > 1.0:
                continue
            dz = math.sqrt(1.0 - d2)
            lambert = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
            specular = lambert ** 24
            r = min(255, int(40 + 200 * lambert + 255 * specular))
            g = min(255, int(10 + 30 * lambert + 255 * specular))
            b = min(255, int(10 + 30 * lambert + 255 * specular))
            pixels[y][x] = (r, g, b, 255)
    return pixels


def shader_icon():
    """A page with a folded corner and lines of code in two colours."""
    pixels = blank()
    paper = (250, 250, 245, 255)
    border = (110, 110, 120, 255)
    for y in range(1, 15):
        for x in range(2, 14):
            if x - 9 > y - 1:  # the folded-away corner
                continue
            edge = x in (2, 13) or y in (1, 14) or x - 9 == y - 1
            pixels[y][x] = border if edge else paper
    code = [(4, 4, 7, (60, 150, 60, 255)), (6, 4, 10, (200, 120, 30, 255)),
            (8, 6, 11, (60, 90, 200, 255)), (10, 6, 9, (60, 90, 200, 255)),
            (12, 4, 8, (200, 120, 30, 255))]
    for y, x0, x1, colour in code:
        for x in range(x0, x1 + 1):
            pixels[y][x] = colour
    return pixels


def unknown_icon():
    """A gray disc holding a white question mark."""
    pixels = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.2 ** 2:
                pixels[y][x] = (130, 130, 140, 255)
    mark = [
        "..####..",
        ".##..##.",
        ".....##.",
        "....##..",
        "...##...",
        "...##...",
        "........",
        "...##...",
    ]
    for j, row in enumerate(mark):
        for i, cell in enumerate(row):
            if cell == "#":
                pixels[4 + j][4 + i] = (255, 255, 255, 255)
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "images", "icons")
    os.makedirs(target, exist_ok=True)
    icons = {
        "texture.png": texture_icon,
        "mesh.png": mesh_icon,
        "material.png": material_icon,
        "shader.png": shader_icon,
        "unknown.png": unknown_icon,
    }
    for name, draw in icons.items():
        write_png(os.path.join(target, name), draw())


if __name__ == "__main__":
    main()
