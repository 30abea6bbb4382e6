#!/usr/bin/env python3
"""Writes small PNG pictures for tests and assets without any imaging library.

    pngwrite.py alpha-test OUT.png   a 16x16 RGBA picture: left half opaque red,
                                     right half 50 % transparent blue
    pngwrite.py rgb-test OUT.png     a 20x10 RGB picture without alpha: top row blue, below it
                                     left half green, right half red
    pngwrite.py pixels-test OUT.png  a 3x2 RGBA picture of known pixels: top row
                                     (r50 g100 b200) at alpha 128, 255 and 0; bottom row white,
                                     black, (r10 g20 b30 a64)
    pngwrite.py panel-rgb OUT.png    an 850x520 RGB picture (a panel face): grey with a red
                                     top-left pixel
    pngwrite.py broken OUT.png       a PNG signature followed by bytes that do not decode
    pngwrite.py frame-icon OUT.ico   an icon file of one 32x32 entry (a PNG): opaque green
"""
import struct
import sys
import zlib


def png(width, height, rows, colour_type=6, level=9):
    """rows: list of bytes, each one scanline without the filter byte; level: zlib's (a large
    picture written often, a screenshot, takes a faster one)."""
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, level)) + chunk(b"IEND", b"")


def alpha_test():
    rows = []
    for _ in range(16):
        row = b""
        for x in range(16):
            row += bytes((255, 0, 0, 255)) if x < 8 else bytes((0, 0, 255, 128))
        rows.append(row)
    return png(16, 16, rows)


def rgb_test():
    rows = [bytes((0, 0, 255)) * 20]
    for _ in range(9):
        rows.append(bytes((0, 255, 0)) * 10 + bytes((255, 0, 0)) * 10)
    return png(20, 10, rows, colour_type=2)


def pixels_test():
    rows = [
        bytes((50, 100, 200, 128, 50, 100, 200, 255, 50, 100, 200, 0)),
        bytes((255, 255, 255, 255, 0, 0, 0, 255, 10, 20, 30, 64)),
    ]
    return png(3, 2, rows)


def panel_rgb():
    grey = bytes((128, 128, 128))
    rows = [bytes((255, 0, 0)) + grey * 849] + [grey * 850] * 519
    return png(850, 520, rows, colour_type=2)


def broken():
    return b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4


def frame_icon():
    image = png(32, 32, [bytes((0, 160, 0, 255)) * 32] * 32)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def main():
    kind, out = sys.argv[1], sys.argv[2]
    data = {
        "alpha-test": alpha_test,
        "rgb-test": rgb_test,
        "pixels-test": pixels_test,
        "panel-rgb": panel_rgb,
        "broken": broken,
        "frame-icon": frame_icon,
    }[kind]()
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
