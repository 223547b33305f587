#!/usr/bin/env python3
"""Draws the manager's tool-button icons: icons/<Theme>/<Name>_<edge>.png for the six commands,
the themes Dark and Light and the edges 16, 20, 24, 30, 36 and 48. Plain Python, no packages:
each glyph is a set of strokes in a unit square, sampled 4 x 4 times per pixel."""

import math
import os
import struct
import sys
import zlib

EDGES = (16, 20, 24, 30, 36, 48)
# Glyph colours per theme: the dark theme draws light strokes, the light theme dark ones.
THEMES = {
    "Dark": {"ink": (222, 222, 222), "Add": (120, 210, 120), "Reload": (110, 170, 240),
             "Remove": (235, 110, 100), "Reset": (240, 180, 90), "Duplicate": (190, 150, 235),
             "Merge": (90, 200, 200)},
    "Light": {"ink": (60, 60, 60), "Add": (40, 140, 40), "Reload": (30, 100, 200),
              "Remove": (200, 50, 40), "Reset": (200, 120, 20), "Duplicate": (120, 70, 190),
              "Merge": (20, 130, 130)},
}
WIDTH = 0.11  # stroke width in the unit square


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def arc_distance(px, py, cx, cy, r, start, end):
    """Distance to an arc from angle start to end (degrees, counter-clockwise, y up)."""
    angle = math.degrees(math.atan2(cy - py, px - cx)) % 360
    span = (end - start) % 360
    if (angle - start) % 360 <= span:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
            for a in (start, end)]
    return min(math.hypot(px - x, py - y) for x, y in ends)


def in_triangle(px, py, a, b, c):
    def side(p1, p2):
        return (px - p2[0]) * (p1[1] - p2[1]) - (p1[0] - p2[0]) * (py - p2[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def arrow_head(cx, cy, r, angle, clockwise):
    """A triangle at the end of an arc, pointing along it."""
    a = math.radians(angle)
    x, y = cx + r * math.cos(a), cy - r * math.sin(a)
    tx, ty = -math.sin(a), -math.cos(a)  # counter-clockwise tangent (y down)
    if clockwise:
        tx, ty = -tx, -ty
    nx, ny = math.cos(a), -math.sin(a)
    s = 0.16
    return ((x + tx * s, y + ty * s), (x + nx * s * 0.9, y + ny * s * 0.9),
            (x - nx * s * 0.9, y - ny * s * 0.9))


def glyph(name):
    """Answers f(x, y) -> 'ink', 'accent' or None for a point of the unit square (y down)."""
    def strokes(segments, kind):
        return lambda x, y: kind if any(
            segment_distance(x, y, *s) <= WIDTH / 2 for s in segments) else None

    if name == "Add":
        return strokes([(0.5, 0.18, 0.5, 0.82), (0.18, 0.5, 0.82, 0.5)], "accent")
    if name == "Remove":
        return strokes([(0.22, 0.22, 0.78, 0.78), (0.78, 0.22, 0.22, 0.78)], "accent")
    if name in ("Reload", "Reset"):
        # Reload: a clockwise circle arrow ending at the upper right; Reset: a counter-clockwise
        # one ending at the upper left.
        if name == "Reload":
            arc, head = (40, 300), arrow_head(0.5, 0.53, 0.28, 20, True)
        else:
            arc, head = (240, 140), arrow_head(0.5, 0.53, 0.28, 160, False)

        def f(x, y):
            if arc_distance(x, y, 0.5, 0.53, 0.28, *arc) <= WIDTH / 2 or in_triangle(x, y, *head):
                return "accent"
            return None
        return f
    if name == "Duplicate":
        back = [(0.16, 0.16, 0.62, 0.16), (0.62, 0.16, 0.62, 0.36), (0.16, 0.16, 0.16, 0.62),
                (0.16, 0.62, 0.36, 0.62)]
        front = [(0.38, 0.38, 0.84, 0.38), (0.84, 0.38, 0.84, 0.84), (0.84, 0.84, 0.38, 0.84),
                 (0.38, 0.84, 0.38, 0.38)]
        b, fr = strokes(back, "ink"), strokes(front, "accent")
        return lambda x, y: fr(x, y) or b(x, y)
    if name == "Merge":
        lines = strokes([(0.22, 0.16, 0.5, 0.5), (0.78, 0.16, 0.5, 0.5), (0.5, 0.5, 0.5, 0.7)],
                        "accent")
        bar = strokes([(0.2, 0.86, 0.8, 0.86)], "ink")
        head = ((0.5, 0.8), (0.36, 0.62), (0.64, 0.62))
        return lambda x, y: bar(x, y) or ("accent" if in_triangle(x, y, *head) else lines(x, y))
    raise ValueError(name)


def render(name, theme, edge):
    f = glyph(name)
    colours = {"ink": THEMES[theme]["ink"], "accent": THEMES[theme][name]}
    rows = []
    n = 4
    for py in range(edge):
        row = bytearray([0])  # filter: none
        for px in range(edge):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    kind = f((px + (sx + 0.5) / n) / edge, (py + (sy + 0.5) / n) / edge)
                    if kind:
                        c = colours[kind]
                        acc = [acc[i] + c[i] for i in range(3)]
                        hits += 1
            if hits:
                row += bytes([acc[0] // hits, acc[1] // hits, acc[2] // hits, 255 * hits // (n * n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(edge, edge, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                              "icons")
    for theme in THEMES:
        os.makedirs(os.path.join(root, theme), exist_ok=True)
        for name in ("Add", "Reload", "Remove", "Reset", "Duplicate", "Merge"):
            for edge in EDGES:
                path = os.path.join(root, theme, "%s_%d.png" % (name, edge))
                with open(path, "wb") as out:
                    out.write(render(name, theme, edge))


if __name__ == "__main__":
    main()
