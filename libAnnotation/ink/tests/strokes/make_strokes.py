#!/usr/bin/env python3
"""Writes the pen strokes the shape recogniser's tests read: one "x y" pair
per line in page units (y grows downward), sampled along an ideal shape with
a small seeded jitter, as a hand on a board would draw it. Run once; the
files are checked in, and the tests expect exactly these points."""

import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20240611)


def jitter(points, amount=0.6):
    return [(x + rng.uniform(-amount, amount), y + rng.uniform(-amount, amount)) for x, y in points]


def along(corners, step):
    """Points every `step` units along the polyline through the corners."""
    out = []
    for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
        n = max(1, int(math.hypot(x1 - x0, y1 - y0) / step))
        for i in range(n):
            t = i / n
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
    out.append(corners[-1])
    return out


def ellipse(cx, cy, rx, ry, start, sweep, step_degrees=4):
    n = int(abs(sweep) / step_degrees)
    return [(cx + rx * math.cos(math.radians(start + sweep * i / n)),
             cy + ry * math.sin(math.radians(start + sweep * i / n))) for i in range(n + 1)]


def write(name, points):
    with open(os.path.join(HERE, name + ".txt"), "w") as f:
        for x, y in points:
            f.write("%.2f %.2f\n" % (x, y))


# Closed strokes. The circle runs 16 degrees past its start, as a quick hand
# does; the others end about where they started.
write("circle_overshoot", jitter(ellipse(150, 150, 100, 100, 0, 376)))
write("ellipse", jitter(ellipse(200, 120, 160, 70, 90, 358)))
write("square", jitter(along([(50, 50), (200, 50), (200, 200), (50, 200), (50, 52)], 5)))
write("rectangle", jitter(along([(40, 60), (300, 60), (300, 170), (40, 170), (40, 62)], 5)))
# From the lower left corner up to the apex, down and back along the base.
write("triangle_from_corner", jitter(along([(40, 220), (140, 40), (240, 220), (42, 220)], 5)))
# From the apex down to the lower left corner, along a level base and up.
write("triangle_from_apex", jitter(along([(140, 40), (40, 220), (240, 220), (141, 42)], 5)))
blob = [(160 + (90 + 30 * math.sin(2 * t) + 20 * math.cos(5 * t)) * math.cos(t),
         150 + (90 + 30 * math.sin(2 * t) + 20 * math.cos(5 * t)) * math.sin(t) * 0.8)
        for t in [math.radians(a) for a in range(0, 361, 4)]]
write("blob", jitter(blob))

# Open strokes.
write("arc_convex_left_to_right", jitter(ellipse(150, 200, 100, 100, 180, 180)))
write("arc_convex_right_to_left", jitter(ellipse(150, 200, 100, 100, 0, -180)))
write("arc_concave", jitter(ellipse(150, 50, 100, 100, 180, -180)))
write("arc_left", jitter(ellipse(200, 150, 100, 100, 270, -180)))
write("arc_left_upwards", jitter(ellipse(200, 150, 100, 100, 90, 180)))
write("arc_right", jitter(ellipse(100, 150, 100, 100, 270, 180)))
# Fifteen wide, zigging every 10 units down the page.
write("zigzag", jitter([(0 if i % 2 == 0 else 15, 10 * i) for i in range(16)], 0.3))
