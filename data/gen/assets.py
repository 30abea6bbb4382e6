#!/usr/bin/env python3
"""Writes the sounds, icons, pictures and particle textures of the program folder.

    assets.py OUTDIR     writes OUTDIR/wav/{ms,door,turret,jog,machining}.wav,
                         OUTDIR/icon/machining.ico, OUTDIR/icon/logo.bmp,
                         OUTDIR/media/pic/mice.bmp, OUTDIR/coolant/{bolt,chips}.dds
Everything is drawn or synthesised here; the output is the same on every run.
"""
import math
import os
import random
import struct
import sys
import wave


def ensure(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def replace(path, data):
    ensure(path)
    tmp = path + ".tmp"
    with open(tmp, "wb") as fh:
        fh.write(data)
    os.replace(tmp, path)


# ---- sounds -----------------------------------------------------------------------------
RATE = 22050


def write_wav(path, samples):
    ensure(path)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))
    os.replace(tmp, path)


def loopable(seconds, fn):
    """Samples of fn(t) over a whole number of periods so the loop point does not click."""
    n = int(RATE * seconds)
    return [fn(i / RATE) for i in range(n)]


def sounds(out):
    rnd = random.Random(7)
    # Spindle: a hum at 100 Hz with harmonics (1 s holds whole periods of every partial).
    write_wav(os.path.join(out, "wav", "ms.wav"), loopable(1.0, lambda t: 0.25 * math.sin(2 * math.pi * 100 * t)
                                                          + 0.12 * math.sin(2 * math.pi * 200 * t)
                                                          + 0.05 * math.sin(2 * math.pi * 300 * t)))
    # Door: a slide with a rising rumble and a thump at the end.
    n = int(RATE * 0.8)
    door = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t * 8) * (1.0 if t < 0.65 else max(0.0, 1 - (t - 0.65) * 7))
        door.append(env * 0.3 * (rnd.random() * 2 - 1) * (0.5 + 0.5 * math.sin(2 * math.pi * 40 * t)))
    for i in range(int(RATE * 0.08)):
        t = i / RATE
        door[n - int(RATE * 0.12) + i] += 0.5 * math.exp(-t * 60) * math.sin(2 * math.pi * 70 * t)
    write_wav(os.path.join(out, "wav", "door.wav"), door)
    # Turret: index click and clamp thump.
    tur = []
    for i in range(int(RATE * 0.5)):
        t = i / RATE
        s = 0.6 * math.exp(-t * 30) * math.sin(2 * math.pi * 180 * t)
        if t > 0.25:
            s += 0.7 * math.exp(-(t - 0.25) * 40) * math.sin(2 * math.pi * 90 * (t - 0.25))
        tur.append(s)
    write_wav(os.path.join(out, "wav", "turret.wav"), tur)
    # Jog: servo whine.
    write_wav(os.path.join(out, "wav", "jog.wav"), loopable(1.0, lambda t: 0.15 * math.sin(2 * math.pi * 600 * t)
                                                            + 0.05 * math.sin(2 * math.pi * 1200 * t)))
    # Machining: cutting noise over the spindle tone.
    noise = [rnd.random() * 2 - 1 for _ in range(RATE)]
    filtered, last = [], 0.0
    for s in noise:
        last = 0.8 * last + 0.2 * s
        filtered.append(last)
    write_wav(os.path.join(out, "wav", "machining.wav"),
              [0.35 * filtered[i] + 0.1 * math.sin(2 * math.pi * 250 * i / RATE) for i in range(RATE)])


# ---- pictures -----------------------------------------------------------------------------
def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    row_bytes = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


# 5x7 glyphs for the logo lettering
GLYPHS = {
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    " ": ["00000"] * 7,
}


def text_mask(text, scale):
    w = len(text) * 6 * scale
    h = 7 * scale

    def on(x, y):
        ci = x // (6 * scale)
        if ci >= len(text):
            return False
        gx = (x % (6 * scale)) // scale
        gy = y // scale
        if gx >= 5 or gy >= 7:
            return False
        return GLYPHS.get(text[ci], GLYPHS[" "])[gy][gx] == "1"
    return w, h, on


def logo():
    width, height = 360, 90
    tw, th, on = text_mask("CNC LATHE", 6)
    ox, oy = (width - tw) // 2 + 3, (height - th) // 2

    def px(x, y):
        base = mix((28, 34, 44), (10, 12, 16), y / height)
        if 0 <= x - ox < tw and 0 <= y - oy < th and on(x - ox, y - oy):
            return mix((120, 200, 255), (30, 120, 220), (y - oy) / th)
        if y in (4, height - 5) and 8 < x < width - 8:
            return (0, 160, 40)
        return base
    return bmp24(width, height, px)


def mice():
    """Mouse-usage picture: a mouse with its left and right buttons and wheel marked."""
    size = 128

    def px(x, y):
        bg = (40, 44, 52)
        cx, cy = 64, 70
        dx, dy = (x - cx) / 38.0, (y - cy) / 52.0
        inside = dx * dx + dy * dy <= 1.0
        if not inside:
            # arrows for drag directions
            if 100 <= x <= 120 and abs(y - 40) <= 2:
                return (230, 230, 230)
            if 8 <= x <= 28 and abs(y - 40) <= 2:
                return (230, 230, 230)
            return bg
        if y < cy - 6:
            if abs(x - cx) <= 4 and cy - 40 <= y <= cy - 20:
                return (255, 200, 40)       # wheel: zoom
            if x < cx - 2:
                return (60, 170, 255)        # left button: turn and pick
            if x > cx + 2:
                return (255, 110, 80)        # right button: move and menu
            return (20, 20, 24)
        return (210, 212, 216)
    return bmp24(size, size, px)


def ico():
    """machining.ico with 16x16 and 32x32 32-bit images: a chuck holding a part."""
    images = []
    for size in (16, 32):
        pixels = []
        for y in range(size - 1, -1, -1):      # bottom-up rows
            for x in range(size):
                u, v = (x + 0.5) / size, (y + 0.5) / size
                r = math.hypot(u - 0.35, v - 0.5)
                if r < 0.28:
                    c = (170, 176, 186, 255) if r > 0.1 else (60, 64, 72, 255)
                elif 0.35 <= u <= 0.92 and abs(v - 0.5) < 0.1:
                    c = (230, 180, 60, 255)
                else:
                    c = (0, 0, 0, 0)
                pixels.append(bytes((c[2], c[1], c[0], c[3])))
        xor = b"".join(pixels)
        and_row = ((size + 31) // 32) * 4
        mask = b"\0" * (and_row * size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((size, header + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return out


def dds(size, pixel):
    """Uncompressed 32-bit ARGB DDS; pixel(u, v) gives (r, g, b, a)."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8   # caps, height, width, pixel format, pitch
    pf = struct.pack("<II4sIIIII", 32, 0x41, b"\0\0\0\0", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header = struct.pack("<4sIIIIIII", b"DDS ", 124, flags, size, size, size * 4, 0, 1)
    header += b"\0" * 44 + pf + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    body = bytearray()
    for y in range(size):
        for x in range(size):
            r, g, b, a = pixel((x + 0.5) / size, (y + 0.5) / size)
            body += bytes((b, g, r, a))
    return header + bytes(body)


def bolt(u, v):
    d = math.hypot(u - 0.5, v - 0.5) * 2
    a = max(0.0, 1.0 - d) ** 1.5
    return (200, 230, 255, int(255 * a))


def chips(u, v):
    # A curled swarf chip: a bright arc on transparent ground.
    d = math.hypot(u - 0.5, v - 0.5)
    ang = math.atan2(v - 0.5, u - 0.5)
    on = abs(d - 0.3) < 0.07 and ang > -2.2
    return (215, 190, 140, 255) if on else (0, 0, 0, 0)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    sounds(out)
    replace(os.path.join(out, "icon", "machining.ico"), ico())
    replace(os.path.join(out, "icon", "logo.bmp"), logo())
    replace(os.path.join(out, "media", "pic", "mice.bmp"), mice())
    replace(os.path.join(out, "coolant", "bolt.dds"), dds(32, bolt))
    replace(os.path.join(out, "coolant", "chips.dds"), dds(32, chips))
    return 0


if __name__ == "__main__":
    sys.exit(main())
