#!/usr/bin/env python3
"""Draws the Vantor panel pictures (PNG resources 1220 to 1223) into OUT_DIR:

    gen_panel_pictures.py OUT_DIR

Each picture is the panel face the dialog paints behind its keys: a dark grey body, a bezel
around the LCD screen (whose rectangle the layout table fixes at 49, 70, 339 x 242), a key field
right of the screen and an operator field below it. The keys themselves are separate controls.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from pngwrite import png  # noqa: E402

# name: (width, height)
PICTURES = {
    "panel_v50e.png": (780, 560),
    "panel_v70b.png": (780, 560),
    "panel_v70c.png": (860, 600),
    "panel_v70i.png": (900, 600),
}
BODY = (58, 60, 66)
BEZEL = (24, 26, 30)
FIELD = (78, 82, 90)
RIM = (110, 114, 122)
SCREEN = (49, 70, 339, 242)


def draw(width, height):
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
    sx, sy, sw, sh = SCREEN
    rect(sx - 14, sy - 14, sw + 28, sh + 28, BEZEL)
    # MDI key field right of the screen, operator field below it.
    rect(sx + sw + 30, sy - 14, width - (sx + sw + 30) - 20, sh + 28, FIELD)
    rect(20, sy + sh + 34, width - 40, height - (sy + sh + 34) - 20, FIELD)
    rows = [bytes(c for p in row for c in p) for row in px]
    return png(width, height, rows, colour_type=2)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (w, h) in PICTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw(w, h))


if __name__ == "__main__":
    main()
