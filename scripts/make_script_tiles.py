#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the two tile strips the drawing routines stamp from: src/room/tiles/QoBlocksImage.png
# (111 block tiles of 16 x 16 side by side) and src/room/tiles/QoScriptIconsImage.png (28 icon tiles
# of 24 x 24 side by side, transparent around the shape). Run from the repository root; the
# pictures are committed, so a build never runs this.
import colorsys
import math
import struct
import zlib


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def rgb(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    return (round(r * 255), round(g * 255), round(b * 255))


def block(b, x, y):
    """Block b (1..111): 37 hues in three styles (bevel, framed, striped), opaque."""
    hue, style = divmod(b - 1, 3)
    base = rgb(hue / 37.0, 0.75, 0.85)
    light = tuple(min(255, c + 70) for c in base)
    dark = tuple(c // 2 for c in base)
    if x == 0 or y == 0:
        c = light
    elif x == 15 or y == 15:
        c = dark
    elif style == 1 and 4 <= x <= 11 and 4 <= y <= 11:
        c = light if (x in (4, 11) or y in (4, 11)) else dark
    elif style == 2 and (x + y) % 4 < 2:
        c = dark
    else:
        c = base
    return c + (255,)


def near_segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= width


def in_polygon(px, py, points):
    inside = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


STAR = [(10.5 * math.cos(math.pi * k / 5 - math.pi / 2) * (1 if k % 2 == 0 else 0.45),
         10.5 * math.sin(math.pi * k / 5 - math.pi / 2) * (1 if k % 2 == 0 else 0.45)) for k in range(10)]


def icon_shape(i, x, y):
    """Icon i (1..28) on a 24 x 24 tile: whether (x, y) is inside its shape."""
    cx, cy = x - 11.5, y - 11.5
    r = math.hypot(cx, cy)
    kind = (i - 1) % 14
    if kind == 0:   # disc
        return r <= 10
    if kind == 1:   # ring
        return 6 <= r <= 10
    if kind == 2:   # square
        return abs(cx) <= 9 and abs(cy) <= 9
    if kind == 3:   # diamond
        return abs(cx) + abs(cy) <= 11
    if kind == 4:   # triangle up
        return cy <= 9 and abs(cx) <= (cy + 11) / 2
    if kind == 5:   # triangle down
        return cy >= -9 and abs(cx) <= (11 - cy) / 2
    if kind == 6:   # arrow right
        return (abs(cy) <= 3 and -10 <= cx <= 2) or (cx >= 2 and abs(cy) <= 10 - (cx - 2) * 1.2)
    if kind == 7:   # arrow left
        return (abs(cy) <= 3 and -2 <= cx <= 10) or (cx <= -2 and abs(cy) <= 10 - (-cx - 2) * 1.2)
    if kind == 8:   # plus
        return (abs(cx) <= 3 and abs(cy) <= 10) or (abs(cy) <= 3 and abs(cx) <= 10)
    if kind == 9:   # cross
        return (abs(cx - cy) <= 4 or abs(cx + cy) <= 4) and r <= 11
    if kind == 10:  # star
        return in_polygon(cx, cy, STAR)
    if kind == 11:  # heart
        hx, hy = cx / 10.0, -(cy - 1) / 10.0
        return (hx * hx + hy * hy - 1) ** 3 - hx * hx * hy ** 3 <= 0
    if kind == 12:  # check mark
        return near_segment(cx, cy, -8, 0, -3, 6, 2.2) or near_segment(cx, cy, -3, 6, 9, -7, 2.2)
    return abs(cx) <= 10 and abs(cy) <= 10 and (int(x // 4) + int(y // 4)) % 2 == 0  # chequer


def icon(i, x, y):
    if not icon_shape(i, x, y):
        return (0, 0, 0, 0)
    c = rgb(((i - 1) * 5 % 28) / 28.0, 0.8, 0.95 if i <= 14 else 0.6)
    edge = not all(icon_shape(i, x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return (tuple(v // 3 for v in c) if edge else c) + (255,)


def strip(path, count, side, tile):
    rows = [[tile(t // side + 1, t % side, y) for t in range(count * side)] for y in range(side)]
    png(path, count * side, side, rows)


strip("src/room/tiles/QoBlocksImage.png", 111, 16, block)
strip("src/room/tiles/QoScriptIconsImage.png", 28, 24, icon)
