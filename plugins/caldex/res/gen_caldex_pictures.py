#!/usr/bin/env python3
"""Draws the Caldex panel pictures:

    gen_caldex_pictures.py OUT_DIR PIC_DIR

OUT_DIR (resources of the plug-in): caldex_panel.png (PNG 1223, the panel face behind the
keys, as large as dialog 1015: 571 x 452 dialog units at 1.5 x 1.625 pixels each); the key faces
caldex_key.png (1224, keyboard and operator keys), caldex_fkey.png (1225, the function keys) and
caldex_softkey.png (1226, the soft-key row); the bitmap keys caldex_btn_*.bmp (1204 to 1211) and
the knob positions caldex_knob_*.bmp (5021 to 5053: rapid 4, feed 21, spindle 8 stops; the
pointer shows the stop's angle, so each one looks different).
PIC_DIR (the program folder's media\\pic): the key face icons (PNG with alpha) and "rtsp", the
spindle knob's label (the rapid and feed labels "rtrp" and "rtfd" come with the Vantor pictures;
one generator per file).
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from pngwrite import png  # noqa: E402

PANEL_W, PANEL_H = 857, 735
BODY = (0x1A, 0x22, 0x21)
PLATE = (0x40, 0x51, 0x61)
BEZEL = (20, 22, 26)
RIM = (110, 114, 122)
KEYBED = (58, 66, 76)


def du(x, y):
    return int(x * 1.5), int(y * 1.625)


def rgb_png(w, h, px):
    return png(w, h, [bytes(c for p in row for c in p) for row in px], colour_type=2)


def rgba_png(w, h, px):
    return png(w, h, [bytes(c for p in row for c in p) for row in px], colour_type=6)


def bmp(width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = b""
    for y in range(height - 1, -1, -1):
        line = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width)))
        data += line + b"\0" * (row - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def panel():
    px = [[BODY] * PANEL_W for _ in range(PANEL_H)]

    def rect(x, y, w, h, colour):
        for j in range(max(0, y), min(PANEL_H, y + h)):
            r = px[j]
            for i in range(max(0, x), min(PANEL_W, x + w)):
                r[i] = colour

    rect(0, 0, PANEL_W, 3, RIM)
    rect(0, PANEL_H - 3, PANEL_W, 3, RIM)
    rect(0, 0, 3, PANEL_H, RIM)
    rect(PANEL_W - 3, 0, 3, PANEL_H, RIM)
    # Bezel around the screen (72, 49, 462 x 326) and the soft-key row below it.
    rect(58, 35, 490, 390, BEZEL)
    rect(72, 49, 462, 326, (8, 10, 12))
    # Keyboard plate right of the screen, operator plate below.
    x0, y0 = du(362, 18)
    rect(x0, y0, PANEL_W - x0 - 10, du(0, 214)[1] - y0, KEYBED)
    y1 = du(0, 258)[1]
    rect(10, y1, PANEL_W - 20, PANEL_H - y1 - 10, PLATE)
    return rgb_png(PANEL_W, PANEL_H, px)


def key_face(w, h, top, bottom, edge):
    """A key face: vertical gradient with a darker edge; alpha 255."""
    px = []
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        row = []
        for x in range(w):
            if x == 0 or y == 0 or x == w - 1 or y == h - 1:
                row.append(edge + (255,))
            else:
                row.append(c + (255,))
        px.append(row)
    return rgba_png(w, h, px)


def button(face, pressed):
    w, h = 63, 27

    def pixel(x, y):
        if x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
            return (30, 30, 34)
        shade = -30 if pressed else 0
        return tuple(max(0, min(255, v + shade)) for v in face)
    return bmp(w, h, pixel)


def knob(w, h, angles, index, pivot):
    """A knob dial around its pivot (dx left of and dy below the picture's centre): a dark dial,
    a tick at every stop's angle and a white pointer at stop index."""
    dx, dy = pivot
    cx, cy = w / 2.0 - dx, h / 2.0 + dy
    r = min(cx, w - cx, cy, h - cy) - 2
    ang = math.radians(angles[index])
    ticks = [math.radians(a) for a in angles]

    def pixel(x, y):
        ex, ey = x + 0.5 - cx, cy - (y + 0.5)
        d = math.hypot(ex, ey)
        if d > r + 1:
            return PLATE
        if d > r - 4:
            a = math.atan2(ey, ex)
            for t in ticks:
                if abs(math.atan2(math.sin(a - t), math.cos(a - t))) < 0.06:
                    return (240, 200, 60)
            return (70, 74, 80)
        px_, py_ = math.cos(ang), math.sin(ang)
        along = ex * px_ + ey * py_
        across = abs(-ex * py_ + ey * px_)
        if 0 <= along <= r - 6 and across <= 2.2:
            return (250, 250, 250)
        return (34, 36, 40) if d > r * 0.45 else (50, 52, 58)
    return bmp(w, h, pixel)


# Stop angles (degrees counter-clockwise from the right) and pivots of the three knobs; the panel
# selects a stop from the angle of a click around the same pivot.
RAPID_ANGLES = [135, 105, 75, 45]
FEED_ANGLES = [-120 - 15 * i for i in range(21)]
SPINDLE_ANGLES = [-165 - 30 * i for i in range(8)]


# Icons: small RGBA pictures on a transparent ground.
CLEAR = (0, 0, 0, 0)
INK = (240, 240, 240, 255)


def canvas(w=18, h=13):
    return [[CLEAR] * w for _ in range(h)]


def put(c, x, y, colour=INK):
    if 0 <= y < len(c) and 0 <= x < len(c[0]):
        c[y][x] = colour


def fill(c, x, y, w, h, colour=INK):
    for j in range(y, y + h):
        for i in range(x, x + w):
            put(c, i, j, colour)


def triangle(c, direction, cx, cy, size, colour=INK):
    for k in range(size):
        for t in range(-k // 2 - 1, k // 2 + 2):
            if direction == "up":
                put(c, cx + t, cy - size // 2 + k, colour)
            elif direction == "down":
                put(c, cx + t, cy + size // 2 - k, colour)
            elif direction == "left":
                put(c, cx - size // 2 + k, cy + t, colour)
            else:
                put(c, cx + size // 2 - k, cy + t, colour)


def ring(c, cx, cy, r, colour=INK):
    for j in range(len(c)):
        for i in range(len(c[0])):
            d = math.hypot(i - cx, j - cy)
            if r - 1.0 <= d <= r + 0.3:
                put(c, i, j, colour)


def disc(c, cx, cy, r, colour=INK):
    for j in range(len(c)):
        for i in range(len(c[0])):
            if math.hypot(i - cx, j - cy) <= r:
                put(c, i, j, colour)


def icons():
    out = {}
    for name in ("up", "down", "left", "right"):
        c = canvas()
        triangle(c, name, 9, 6, 9)
        out[name] = c
    c = canvas(); triangle(c, "up", 9, 4, 7); fill(c, 4, 9, 11, 2); out["pageup"] = c
    c = canvas(); triangle(c, "down", 9, 8, 7); fill(c, 4, 1, 11, 2); out["pagedown"] = c
    # "UP" (SHIFT) and "up" name one file on Windows: the SHIFT key shows the up arrow too.
    c = canvas(); ring(c, 9, 6, 5, (255, 120, 80, 255)); fill(c, 8, 0, 3, 6, (255, 120, 80, 255)); out["RESET"] = c
    c = canvas(); fill(c, 4, 2, 9, 10); fill(c, 5, 3, 7, 8, CLEAR); fill(c, 6, 5, 5, 1); fill(c, 6, 7, 5, 1); out["edit"] = c
    c = canvas(); triangle(c, "right", 9, 6, 10); out["Auto"] = c
    c = canvas(); fill(c, 3, 5, 12, 3); triangle(c, "right", 14, 6, 6); out["jog"] = c
    c = canvas(); triangle(c, "up", 9, 3, 7); fill(c, 5, 6, 9, 6); fill(c, 8, 9, 3, 3, CLEAR); out["home"] = c
    c = canvas(); fill(c, 3, 2, 12, 9); fill(c, 4, 3, 10, 7, CLEAR); fill(c, 5, 5, 8, 1); out["mdi"] = c
    c = canvas(); ring(c, 9, 6, 5); disc(c, 9, 6, 1.5); out["hnd"] = c
    c = canvas(); fill(c, 3, 6, 12, 1); fill(c, 8, 2, 2, 9, CLEAR); fill(c, 6, 2, 1, 9); out["skip"] = c
    c = canvas(); fill(c, 4, 2, 10, 2); fill(c, 4, 9, 10, 2); fill(c, 8, 4, 2, 5); out["sbk"] = c
    c = canvas(); ring(c, 9, 6, 5); fill(c, 6, 6, 7, 1); out["dry"] = c
    c = canvas(); disc(c, 9, 6, 5); fill(c, 6, 5, 7, 2, CLEAR); out["optstop"] = c
    c = canvas(); fill(c, 3, 9, 4, 2); fill(c, 7, 6, 4, 5); fill(c, 11, 3, 4, 8); out["inc"] = c
    c = canvas(); triangle(c, "right", 6, 6, 7); triangle(c, "right", 12, 6, 7); out["rapid"] = c
    c = canvas()
    for k in range(3):
        disc(c, 4 + 5 * k, 7, 2, (90, 180, 255, 255))
    out["coolon"] = c
    c = canvas(); disc(c, 9, 8, 3.5, (240, 200, 60, 255)); triangle(c, "up", 9, 3, 5, (240, 200, 60, 255)); out["lub"] = c
    c = canvas(); fill(c, 5, 2, 8, 3); fill(c, 8, 5, 2, 7); out["tool_white"] = c
    c = canvas(); ring(c, 9, 6, 5); triangle(c, "down", 14, 6, 5); out["cw"] = c
    c = canvas(); ring(c, 9, 6, 5); triangle(c, "down", 4, 6, 5); out["ccw"] = c
    c = canvas(); ring(c, 9, 6, 5); fill(c, 7, 4, 5, 5, (255, 90, 70, 255)); out["spstop"] = c
    # Knob label: the spindle's (a ring with a dot), on the panel's plate colour.
    c = [[PLATE + (255,)] * 28 for _ in range(12)]
    ring(c, 14, 6, 4.5)
    disc(c, 14, 6, 1.5)
    out["rtsp"] = c
    return out


def main():
    out, pic = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    os.makedirs(pic, exist_ok=True)

    def write(path, data):
        with open(path, "wb") as f:
            f.write(data)

    write(os.path.join(out, "caldex_panel.png"), panel())
    # Keyboard and operator keys (25 x 19 units), function keys, soft keys (25 x 11 units).
    write(os.path.join(out, "caldex_key.png"), key_face(36, 30, (92, 98, 108), (62, 66, 74), (30, 32, 36)))
    write(os.path.join(out, "caldex_fkey.png"), key_face(36, 30, (70, 110, 150), (44, 74, 104), (24, 30, 40)))
    write(os.path.join(out, "caldex_softkey.png"), key_face(36, 17, (120, 124, 130), (84, 88, 94), (30, 32, 36)))
    green, red = (40, 150, 70), (200, 50, 40)
    lit_green, lit_red = (70, 230, 110), (255, 90, 70)
    buttons = {1204: (green, False), 1205: (green, True), 1206: (lit_green, False), 1207: (lit_green, True),
               1208: (red, True), 1209: (red, False), 1210: (lit_red, True), 1211: (lit_red, False)}
    for rid, (face, pressed) in buttons.items():
        write(os.path.join(out, "caldex_btn_%d.bmp" % rid), button(face, pressed))
    # Knob sizes: the dialog's picture statics (rapid 59 x 53, feed 101 x 73, spindle 75 x 50 units).
    for first, angles, size, pivot in ((5021, RAPID_ANGLES, du(59, 53), (3, 9)), (5025, FEED_ANGLES, du(101, 73), (2, 5.5)),
                                       (5046, SPINDLE_ANGLES, du(75, 50), (2, 7.5))):
        for i in range(len(angles)):
            write(os.path.join(out, "caldex_knob_%d.bmp" % (first + i)), knob(size[0], size[1], angles, i, pivot))
    for name, c in icons().items():
        write(os.path.join(pic, name + ".png"), rgba_png(len(c[0]), len(c), c))


if __name__ == "__main__":
    main()
