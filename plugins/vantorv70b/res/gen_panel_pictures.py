#!/usr/bin/env python3
"""Draws the Vantor panel pictures into OUT_DIR, and the emergency-stop key pictures into PIC_DIR:

    gen_panel_pictures.py OUT_DIR [PIC_DIR]

OUT_DIR (resources of the plug-in): panel faces panel_*.png (PNG 1220 to 1223); lamp_on.bmp and
lamp_off.bmp (1200, 1201: an axis lamp lit and dark); the bitmap keys key_go_up/down.bmp (1204,
1205: power on and cycle start), key_go_lit_up/down.bmp (1206, 1207: while powered or running),
key_stop_lit_down/up.bmp (1208, 1209) and key_stop_down/up.bmp (1210, 1211).
PIC_DIR (the program folder's media\pic): eb_down.png and eb_up.png, the emergency-stop mushroom
pressed (darker, lower) and released; the V50E's key pictures and override dials, and the
operator key pictures of the other panels that the V70 plug-in does not draw (v50e_pictures.py).

Each picture is the panel face the dialog paints behind its keys: a dark grey body, a bezel
around the LCD screen (whose rectangle the layout table fixes at 49, 70, 339 x 242), a key field
right of the screen and an operator field below it. The keys themselves are separate controls.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png  # noqa: E402
import v50e_pictures  # noqa: E402

# name: (width, height)
PICTURES = {
    "panel_v50e.png": (850, 520),
    "panel_v70b.png": (780, 560),
    "panel_v70c.png": (860, 600),
    "panel_v70i.png": (856, 566),
}
BODY = (58, 60, 66)
BEZEL = (24, 26, 30)
FIELD = (78, 82, 90)
RIM = (110, 114, 122)
SCREEN = (49, 70, 339, 242)


# Panels whose face differs from the V70B arrangement: (x, y, w, h, colour) rectangles drawn
# over the body and rim in order.
def v70i_face(width, height):
    # Screen 50, 58, 406 x 316 (title line to soft-key captions) with the lamp strip above it and
    # the side soft keys right of it on one bezel; the MDI keys right of that; the operator keys
    # below; the power and cycle keys on the dark strip under the picture.
    return [(36, 20, 474, 392, BEZEL), (50, 58, 406, 316, (0, 0, 0)), (514, 20, width - 534, 392, FIELD),
            (14, 418, width - 28, height - 422, FIELD)]


def v70c_face(width, height):
    # The V70B arrangement around the V70C's larger screen (51, 60, 359 x 270).
    sx, sy, sw, sh = 51, 60, 359, 270
    return [(sx - 14, sy - 14, sw + 28, sh + 28, BEZEL), (sx + sw + 30, sy - 14, width - (sx + sw + 30) - 20, sh + 28, FIELD),
            (20, sy + sh + 34, width - 40, height - (sy + sh + 34) - 20, FIELD)]


FACES = {"panel_v70i.png": v70i_face, "panel_v70c.png": v70c_face}


def draw(width, height, face=None):
    px = [[BODY] * width for _ in range(height)]

    def rect(x, y, w, h, colour):
        for j in range(max(0, y), min(height, y + h)):
            row = px[j]
            for i in range(max(0, x), min(width, x + w)):
                row[i] = colour

    # Outer rim.
    rect(0, 0, width, 3, RIM)
    rect(0, height - 3, width, 3, RIM)
    rect(0, 0, 3, height, RIM)
    rect(width - 3, 0, 3, height, RIM)
    if face:
        for x, y, w, h, colour in face(width, height):
            rect(x, y, w, h, colour)
    else:
        sx, sy, sw, sh = SCREEN
        rect(sx - 14, sy - 14, sw + 28, sh + 28, BEZEL)
        # MDI key field right of the screen, operator field below it.
        rect(sx + sw + 30, sy - 14, width - (sx + sw + 30) - 20, sh + 28, FIELD)
        rect(20, sy + sh + 34, width - 40, height - (sy + sh + 34) - 20, FIELD)
    rows = [bytes(c for p in row for c in p) for row in px]
    return png(width, height, rows, colour_type=2)


def bmp(width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b), y from the top."""
    row = (width * 3 + 3) & ~3
    data = b""
    for y in range(height - 1, -1, -1):
        line = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width)))
        data += line + b"\0" * (row - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def disc(size, inside, outside, rim=None):
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if d <= c - 1.5:
            return inside
        if rim and d <= c:
            return rim
        return outside
    return pixel


def key(width, height, face, frame, pressed):
    def pixel(x, y):
        edge = x < 2 or y < 2 or x >= width - 2 or y >= height - 2
        if edge:
            return frame
        shade = -25 if pressed else 0
        return tuple(max(0, min(255, v + shade)) for v in face)
    return pixel


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (w, h) in PICTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            if name == "panel_v50e.png":
                f.write(png(w, h, v50e_pictures.panel(w, h), colour_type=2))
            else:
                f.write(draw(w, h, FACES.get(name)))
    body = BODY
    with open(os.path.join(out, "lamp_on.bmp"), "wb") as f:
        f.write(bmp(14, 14, disc(14, (60, 255, 60), body, (20, 90, 20))))
    with open(os.path.join(out, "lamp_off.bmp"), "wb") as f:
        f.write(bmp(14, 14, disc(14, (20, 60, 25), body, (10, 30, 12))))
    keys = {
        "key_go_up.bmp": ((40, 150, 70), False), "key_go_down.bmp": ((40, 150, 70), True),
        "key_go_lit_up.bmp": ((70, 230, 110), False), "key_go_lit_down.bmp": ((70, 230, 110), True),
        "key_stop_lit_down.bmp": ((200, 50, 40), True), "key_stop_lit_up.bmp": ((200, 50, 40), False),
        "key_stop_down.bmp": ((240, 90, 70), True), "key_stop_up.bmp": ((240, 90, 70), False),
    }
    for name, (face, pressed) in keys.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(44, 30, key(44, 30, face, (30, 30, 34), pressed)))
    if len(sys.argv) > 2:
        pic = sys.argv[2]
        os.makedirs(pic, exist_ok=True)
        for name, red in (("eb_up.png", (230, 30, 30)), ("eb_down.png", (150, 20, 20))):
            size = 60
            pixel = disc(size, red, (0x1A, 0x22, 0x26), (240, 200, 0))
            rows = [bytes(v for x in range(size) for v in (pixel(x, y) + ((0,) if pixel(x, y) == (0x1A, 0x22, 0x26) else (255,))))
                    for y in range(size)]
            with open(os.path.join(pic, name), "wb") as f:
                f.write(png(size, size, rows, colour_type=6))
        pictures = dict(v50e_pictures.key_pictures())
        pictures.update(v50e_pictures.operator_pictures())
        for name, pixels in pictures.items():
            h, w = len(pixels), len(pixels[0])
            with open(os.path.join(pic, name + ".bmp"), "wb") as f:
                f.write(bmp(w, h, lambda x, y, p=pixels: p[y][x]))
        for name, pixels in v50e_pictures.dial_pictures().items():
            rows = [bytes(v for px in row for v in px) for row in pixels]
            with open(os.path.join(pic, name + ".png"), "wb") as f:
                f.write(png(len(pixels[0]), len(pixels), rows, colour_type=6))


if __name__ == "__main__":
    main()
