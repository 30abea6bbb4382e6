#!/usr/bin/env python3
"""Draws the tool magazine's pictures.

    tools.py OUTDIR          OUTDIR/media/tools/: the cutting-direction faces ctl.bmp and
                             ctr.bmp, one 20x24 icon per tool type (type<n>.bmp), the 20x20
                             insert pictures of the angle tables and their 96x96 forms under
                             insert_big/
    tools.py --stations DIR  DIR/station_ready.bmp, station.bmp, station_spare.bmp (16x16)
The names match ToolList.ini. Everything is drawn here; the output is the same on every run.
"""
import math
import os
import sys

from assets import bmp24, replace as write  # the same BMP form and atomic write

WHITE = (255, 255, 255)
STEEL = (120, 128, 140)
DARK = (50, 55, 62)
GOLD = (214, 170, 40)
INSERT = (70, 70, 78)
EDGE = (20, 20, 24)


class Canvas:
    """Shapes in a unit square (0..1 both ways, y down), sampled 3x3 per pixel."""

    def __init__(self, w, h, bg=WHITE):
        self.w, self.h, self.bg = w, h, bg
        self.shapes = []

    def poly(self, pts, colour):
        self.shapes.append(("p", pts, colour))

    def circle(self, cx, cy, r, colour):
        self.shapes.append(("c", (cx, cy, r), colour))

    def rect(self, x0, y0, x1, y1, colour):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)

    def colour_at(self, u, v):
        c = self.bg
        for kind, geo, colour in self.shapes:
            if kind == "p" and inside(geo, u, v):
                c = colour
            elif kind == "c" and (u - geo[0]) ** 2 + (v - geo[1]) ** 2 <= geo[2] ** 2:
                c = colour
        return c

    def bmp(self):
        def pixel(x, y):
            acc = [0, 0, 0]
            for i in range(3):
                for j in range(3):
                    c = self.colour_at((x + (i + 0.5) / 3) / self.w, (y + (j + 0.5) / 3) / self.h)
                    for k in range(3):
                        acc[k] += c[k]
            return tuple(int(a / 9 + 0.5) for a in acc)

        return bmp24(self.w, self.h, pixel)


def inside(pts, x, y):
    n = len(pts)
    result = False
    j = n - 1
    for i in range(n):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def insert_shape(c, angle, cx=0.5, cy=0.5, size=0.36, colour=INSERT):
    """A turning insert seen from above: rhombus of the given nose angle, triangle, square, round."""
    if angle == 60:
        pts = [(cx + size * math.cos(math.radians(a)), cy + size * math.sin(math.radians(a)))
               for a in (90, 210, 330)]
    elif angle == 90:
        pts = [(cx - size * 0.75, cy - size * 0.75), (cx + size * 0.75, cy - size * 0.75),
               (cx + size * 0.75, cy + size * 0.75), (cx - size * 0.75, cy + size * 0.75)]
    elif angle == 0:
        c.circle(cx, cy, size * 0.8, colour)
        c.circle(cx, cy, size * 0.25, GOLD)
        return
    else:
        h = math.radians(angle / 2)
        a = size
        b = size * math.tan(h)
        pts = [(cx - a, cy), (cx, cy - b), (cx + a, cy), (cx, cy + b)]
    c.poly(pts, colour)
    c.circle(cx, cy, size * 0.18, GOLD)


def insert_picture(angle, w, variant):
    c = Canvas(w, w)
    if variant == "i":
        c.rect(0.45, 0.42, 1.0, 0.58, STEEL)  # a boring bar behind the insert
        insert_shape(c, angle, 0.32, 0.5, 0.26)
    elif variant == "n":
        c.rect(0.40, 0.0, 0.60, 0.45, STEEL)  # a neutral holder straight above
        insert_shape(c, angle, 0.5, 0.62, 0.3)
    else:
        insert_shape(c, angle)
    return c.bmp()


def drill_picture(point, w):
    c = Canvas(w, w)
    half = math.radians(point / 2)
    tip = 0.12
    body = 0.18
    cone = body / math.tan(half)
    c.rect(0.5 - body, tip + cone, 0.5 + body, 0.95, STEEL)
    c.poly([(0.5, tip), (0.5 + body, tip + cone), (0.5 - body, tip + cone)], DARK)
    for k in range(3):  # the flutes
        y = tip + cone + 0.12 + k * 0.22
        c.poly([(0.5 - body, y), (0.5 + body, y - 0.08), (0.5 + body, y - 0.02), (0.5 - body, y + 0.06)], DARK)
    return c.bmp()


def type_icon(t):
    """20x24 icons: a holder and the cutting part that tells the tool family apart."""
    c = Canvas(20, 24)
    if t in (4, 10, 13, 14, 15):  # drills, taps, reamers, chamfer and centre drills: axial
        c.rect(0.35, 0.05, 0.65, 0.55, STEEL)
        tipcol = {4: DARK, 10: (90, 60, 30), 13: GOLD, 14: (40, 90, 140), 15: (140, 40, 40)}[t]
        c.rect(0.38, 0.55, 0.62, 0.85, tipcol)
        c.poly([(0.38, 0.85), (0.62, 0.85), (0.5, 0.98 if t != 13 else 0.9)], tipcol)
        if t == 10:
            for k in range(4):
                c.rect(0.34, 0.58 + k * 0.07, 0.66, 0.61 + k * 0.07, DARK)
    elif t in (17, 22, 23):  # milling cutters
        c.rect(0.38, 0.02, 0.62, 0.45, STEEL)
        c.rect(0.3, 0.45, 0.7, 0.85, DARK)
        if t == 17:
            c.circle(0.5, 0.85, 0.2, DARK)
        elif t == 23:
            c.circle(0.36, 0.85, 0.06, DARK)
            c.circle(0.64, 0.85, 0.06, DARK)
            c.rect(0.36, 0.85, 0.64, 0.91, DARK)
        else:
            c.rect(0.3, 0.85, 0.7, 0.92, DARK)
        for k in range(3):
            c.poly([(0.3, 0.5 + k * 0.12), (0.7, 0.44 + k * 0.12), (0.7, 0.48 + k * 0.12), (0.3, 0.54 + k * 0.12)], GOLD)
    elif t == 18:  # tool setter: a bar with a ball
        c.rect(0.4, 0.05, 0.6, 0.75, STEEL)
        c.circle(0.5, 0.8, 0.15, (200, 40, 40))
    elif t in (1, 5, 6, 16, 20):  # inner tools: a bar reaching into a bore
        c.rect(0.15, 0.1, 0.35, 0.9, STEEL)
        c.rect(0.35, 0.72, 0.8, 0.86, STEEL)
        tipcol = {1: INSERT, 5: (40, 90, 140), 6: GOLD, 16: DARK, 20: (140, 40, 40)}[t]
        if t == 20:
            c.circle(0.82, 0.79, 0.12, tipcol)
        else:
            c.poly([(0.8, 0.7), (0.95, 0.79), (0.8, 0.88)], tipcol)
    else:  # outer tools: a square shank with an insert at the front corner
        c.rect(0.3, 0.0, 0.7, 0.7, STEEL)
        tipcol = {0: INSERT, 2: (40, 90, 140), 3: GOLD, 7: (140, 40, 40), 8: INSERT, 9: (40, 90, 140),
                  11: (90, 60, 30), 12: (60, 120, 60), 19: (20, 20, 20), 21: INSERT}.get(t, INSERT)
        if t in (2, 9):  # grooving and parting blades: narrow and long
            c.rect(0.42, 0.7, 0.58, 0.98, tipcol)
        elif t == 3:
            c.poly([(0.35, 0.7), (0.65, 0.7), (0.5, 0.97)], tipcol)
        elif t == 7:
            c.circle(0.5, 0.8, 0.18, tipcol)
        elif t == 21:
            c.poly([(0.3, 0.7), (0.7, 0.7), (0.72, 0.95)], tipcol)
        else:
            c.poly([(0.3, 0.7), (0.7, 0.7), (0.3, 0.97)], tipcol)
    return c.bmp()


def direction_face(left):
    c = Canvas(32, 32)
    c.rect(0.1, 0.42, 0.9, 0.58, DARK)
    if left:
        c.poly([(0.05, 0.5), (0.4, 0.2), (0.4, 0.8)], (40, 110, 190))
    else:
        c.poly([(0.95, 0.5), (0.6, 0.2), (0.6, 0.8)], (40, 110, 190))
    return c.bmp()


# The angle tables of ToolList.ini: entries are angles (0: a round insert).
PLAIN = [35, 55, 60, 80, 90]
INNER = PLAIN  # the large pictures of every insert group take the plain entry names by position
NEUTRAL = PLAIN
DRILL = [118, 135, 140]


def main(out):
    tools = os.path.join(out, "media", "tools")
    big = os.path.join(tools, "insert_big")
    write(os.path.join(tools, "ctl.bmp"), direction_face(True))
    write(os.path.join(tools, "ctr.bmp"), direction_face(False))
    for t in range(24):
        write(os.path.join(tools, "type%d.bmp" % t), type_icon(t))
    for a in PLAIN:
        write(os.path.join(tools, "%d.bmp" % a), insert_picture(a, 20, ""))
        write(os.path.join(big, "%d.bmp" % a), insert_picture(a, 96, ""))
    for a in INNER:
        write(os.path.join(tools, "%di.bmp" % a), insert_picture(a, 20, "i"))
        write(os.path.join(big, "%di.bmp" % a), insert_picture(a, 96, "i"))
    for a in NEUTRAL:
        write(os.path.join(tools, "%dn.bmp" % a), insert_picture(a, 20, "n"))
        write(os.path.join(big, "%dn.bmp" % a), insert_picture(a, 96, "n"))
    for p in DRILL:
        write(os.path.join(tools, "drill%d.bmp" % p), drill_picture(p, 20))
        write(os.path.join(big, "drill%d.bmp" % p), drill_picture(p, 96))


def stations(out):
    def icon(colour, ring):
        c = Canvas(16, 16)
        c.circle(0.5, 0.5, 0.45, ring)
        c.circle(0.5, 0.5, 0.3, colour)
        return c.bmp()

    write(os.path.join(out, "station_ready.bmp"), icon((40, 180, 60), DARK))
    write(os.path.join(out, "station.bmp"), icon((200, 200, 205), DARK))
    write(os.path.join(out, "station_spare.bmp"), icon((200, 60, 50), DARK))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--stations":
        stations(sys.argv[2])
    elif len(sys.argv) == 2:
        main(sys.argv[1])
    else:
        sys.exit(__doc__)
