#!/usr/bin/env python3
"""Writes small PNG pictures for tests and assets without any imaging library.

    pngwrite.py alpha-test OUT.png   a 16x16 RGBA picture: left half opaque red,
                                     right half 50 % transparent blue
"""
import struct
import sys
import zlib


def png(width, height, rows, colour_type=6):
    """rows: list of bytes, each one scanline without the filter byte."""
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def alpha_test():
    rows = []
    for _ in range(16):
        row = b""
        for x in range(16):
            row += bytes((255, 0, 0, 255)) if x < 8 else bytes((0, 0, 255, 128))
        rows.append(row)
    return png(16, 16, rows)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    data = {"alpha-test": alpha_test}[kind]()
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
