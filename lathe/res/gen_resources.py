#!/usr/bin/env python3
"""Draws the executable's bitmaps and icon.

    gen_resources.py OUTDIR   writes appbutton.bmp (128), toolbar16.bmp (140),
                              file_large.bmp (220), file_small.bmp (221), lathe.ico
The images are drawn here from simple shapes; the output is the same on every run.
Magenta (255, 0, 255) is the transparent colour of the image strips.
"""
import math
import os
import struct
import sys

KEY = (255, 0, 255)


def bmp24(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def disc(cx, cy, r, x, y):
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


# 5 x 7 question mark
QUESTION = ["01110", "10001", "00001", "00110", "00100", "00000", "00100"]


def help_icon(x, y, size=16):
    s = size / 16.0
    if not disc(8 * s, 8 * s, 7.5 * s, x, y):
        return KEY
    gx, gy = int((x - 5.5 * s) / (s * 1.0)), int((y - 4.5 * s) / (s * 1.0))
    if 0 <= gx < 5 and 0 <= gy < 7 and QUESTION[gy][gx] == "1":
        return (255, 255, 255)
    return (40, 100, 200)


def exit_icon(x, y, size=16):
    s = size / 16.0
    u, v = x / s, y / s
    if 2 <= u < 9 and 1 <= v < 15:  # door
        return (150, 90, 40) if not (7 <= u < 8 and 7 <= v < 9) else (250, 220, 80)
    if 9 <= u < 15 and 7 <= v < 9:  # arrow shaft
        return (200, 30, 30)
    if 11 <= u < 15 and abs(v - 8) <= (15 - u) * 0.9 and u >= 12:  # arrow head
        return (200, 30, 30)
    return KEY


def open_icon(x, y, size=16):
    s = size / 16.0
    u, v = x / s, y / s
    if 1 <= u < 15 and 4 <= v < 14:
        return (230, 190, 70) if v > 6 else (200, 160, 50)
    return KEY


def strip(images, size):
    def px(x, y):
        return images[x // size](x % size, y, size)
    return bmp24(size * len(images), size, px)


def chuck(x, y, size):
    c = size / 2.0
    d = math.hypot(x + 0.5 - c, y + 0.5 - c)
    if d > c - 0.5:
        return KEY
    ang = math.atan2(y + 0.5 - c, x + 0.5 - c)
    for k in range(3):
        a = ang - (k * 2 * math.pi / 3 - math.pi / 2)
        a = (a + math.pi) % (2 * math.pi) - math.pi
        if abs(a) < 0.22 and c * 0.3 < d < c * 0.85:
            return (240, 240, 245)
    if d < c * 0.22:
        return (30, 30, 40)
    shade = int(90 + 80 * (1 - d / c))
    return (shade, shade + 20, shade + 60)


def icon_image(size):
    """32-bit BGRA DIB with an AND mask, for an .ico entry."""
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            p = chuck(x, y, size)
            if p == KEY:
                row += bytes((0, 0, 0, 0))
            else:
                row += bytes((p[2], p[1], p[0], 255))
        rows.append(bytes(row))
    xor = b"".join(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_stride * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def ico():
    sizes = [16, 32, 48]
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    return out + b"".join(images)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as fh:
        fh.write(data)
    os.replace(tmp, path)


def main():
    out = sys.argv[1]
    write(os.path.join(out, "appbutton.bmp"), bmp24(32, 32, lambda x, y: chuck(x, y, 32)))
    write(os.path.join(out, "toolbar16.bmp"), strip([help_icon, exit_icon], 16))
    write(os.path.join(out, "file_small.bmp"), strip([open_icon, exit_icon], 16))
    write(os.path.join(out, "file_large.bmp"), strip([open_icon, exit_icon], 32))
    write(os.path.join(out, "lathe.ico"), ico())


if __name__ == "__main__":
    main()
