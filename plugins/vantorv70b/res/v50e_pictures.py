"""The V50E panel's pictures, drawn for gen_panel_pictures.py.

panel(): the panel face (PNG 1221, 850 x 520): body, screen bezel, the keyboard field right of the
screen and the operator field below it, laid under the keys of dialog 997 (a dialog unit is 1.5
pixels across and 1.625 down at the panel's scale).

key_pictures(): the key pictures of media\\pic, 24 x 24 BMPs on magenta (the keys' transparent
colour) with the symbol in the upper half, so a caption in the key's lower half stays clear:
arrows, page arrows, reset, space, the zero returns (wcsx/wcsz program zero, refx/refz machine
zero), step, rapid, coolant, tool, the spindle (cw, ccw, stop), cycle start and feed hold.
dial_pictures(): rtrp.png and rtfd.png, the rapid and feed override dials (40 x 40, alpha), and
the spindle, rapid and feed dials at every override value (rtsp_<percent>.png, ...), which the
panels show as the override changes.
"""

MAGENTA = (255, 0, 255)
INK = (30, 34, 40)
WHITE = (245, 245, 245)

BODY = (58, 60, 66)
BEZEL = (24, 26, 30)
FIELD = (78, 82, 90)
KEYBED = (66, 70, 78)
RIM = (110, 114, 122)
ACCENT = (190, 120, 40)


def _du(x, y):
    return int(x * 1.5), int(y * 1.625)


def panel(width=850, height=520):
    px = [[BODY] * width for _ in range(height)]

    def rect(x, y, w, h, colour):
        for j in range(max(0, y), min(height, y + h)):
            row = px[j]
            for i in range(max(0, x), min(width, x + w)):
                row[i] = colour

    rect(0, 0, width, 3, RIM)
    rect(0, height - 3, width, 3, RIM)
    rect(0, 0, 3, height, RIM)
    rect(width - 3, 0, 3, height, RIM)
    # Screen (49, 70, 339 x 242) in its bezel, a maker's stripe above it.
    rect(49 - 14, 70 - 14, 339 + 28, 242 + 28, BEZEL)
    rect(35, 22, 367, 6, ACCENT)
    # Keyboard field: address and digit keys, edit, page and cursor keys.
    x0, y0 = _du(276, 28)
    x1, y1 = _du(556, 168)
    rect(x0, y0, x1 - x0, y1 - y0, FIELD)
    # The digit block a shade apart from the letters.
    dx0, dy0 = _du(414, 30)
    dx1, dy1 = _du(520, 122)
    rect(dx0, dy0, dx1 - dx0, dy1 - dy0, KEYBED)
    # Axis lamps' strip.
    lx0, ly0 = _du(446, 10)
    lx1, ly1 = _du(528, 26)
    rect(lx0, ly0, lx1 - lx0, ly1 - ly0, BEZEL)
    # Operator field below the screen and the keyboard, with the jog cross and the emergency
    # stop's plate set off.
    ox0, oy0 = _du(8, 208)
    ox1, oy1 = _du(566, 318)
    rect(ox0, oy0, ox1 - ox0, min(height - 6, oy1) - oy0, FIELD)
    jx0, jy0 = _du(290, 210)
    jx1, jy1 = _du(414, 292)
    rect(jx0, jy0, jx1 - jx0, jy1 - jy0, KEYBED)
    ex0, ey0 = _du(500, 209)
    ex1, ey1 = _du(562, 256)
    rect(ex0, ey0, ex1 - ex0, ey1 - ey0, (200, 170, 20))
    return [bytes(c for p in row for c in p) for row in px]


# 5 x 7 letters for the zero-return pictures and the operator keys' letters.
GLYPHS = {
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
}


def _canvas(w=24, h=24):
    return [[MAGENTA] * w for _ in range(h)]


def _put(c, x, y, colour):
    if 0 <= y < len(c) and 0 <= x < len(c[0]):
        c[y][x] = colour


def _fill(c, x, y, w, h, colour):
    for j in range(y, y + h):
        for i in range(x, x + w):
            _put(c, i, j, colour)


def _triangle(c, direction, cx, cy, size, colour):
    """A filled triangle pointing up, down, left or right, centred on (cx, cy)."""
    for k in range(size):
        half = k
        for t in range(-half, half + 1):
            if direction == "up":
                _put(c, cx + t, cy - size // 2 + k, colour)
            elif direction == "down":
                _put(c, cx + t, cy + size // 2 - k, colour)
            elif direction == "left":
                _put(c, cx - size // 2 + k, cy + t, colour)
            else:
                _put(c, cx + size // 2 - k, cy + t, colour)


def _ring(c, cx, cy, r, colour, gap=None):
    for j in range(len(c)):
        for i in range(len(c[0])):
            d = ((i - cx) ** 2 + (j - cy) ** 2) ** 0.5
            if r - 1.2 <= d <= r + 0.2:
                if gap == "right" and i > cx and abs(j - cy) < 3:
                    continue
                if gap == "left" and i < cx and abs(j - cy) < 3:
                    continue
                _put(c, i, j, colour)


def _disc(c, cx, cy, r, colour):
    for j in range(len(c)):
        for i in range(len(c[0])):
            if ((i - cx) ** 2 + (j - cy) ** 2) ** 0.5 <= r:
                _put(c, i, j, colour)


def _letter(c, ch, x, y, colour):
    for j, line in enumerate(GLYPHS[ch]):
        for i, bit in enumerate(line):
            if bit == "1":
                _put(c, x + i, y + j, colour)


def key_pictures():
    """{name: rows of (r, g, b)}."""
    pics = {}
    for name in ("up", "down", "left", "right"):
        c = _canvas()
        _triangle(c, name, 12, 8, 9, INK)
        pics[name] = c
    for name, d in (("pageup", "up"), ("pagedown", "down")):
        c = _canvas()
        _triangle(c, d, 12, 5, 7, INK)
        _triangle(c, d, 12, 11, 7, INK)
        pics[name] = c
    c = _canvas()
    _ring(c, 12, 8, 6, WHITE, gap="right")
    _triangle(c, "up", 18, 5, 4, WHITE)
    pics["reset_white"] = c
    c = _canvas()
    _fill(c, 6, 10, 12, 2, INK)
    _fill(c, 6, 7, 2, 4, INK)
    _fill(c, 16, 7, 2, 4, INK)
    pics["space"] = c
    for name, letter, solid in (("wcsx", "X", False), ("wcsz", "Z", False), ("refx", "X", True), ("refz", "Z", True)):
        c = _canvas()
        if solid:
            _disc(c, 7, 7, 5, INK)
            _disc(c, 7, 7, 2, MAGENTA)
        else:
            _ring(c, 7, 7, 5, INK)
            _fill(c, 7, 1, 1, 13, INK)
            _fill(c, 1, 7, 13, 1, INK)
        _letter(c, letter, 15, 4, INK)
        pics[name] = c
    c = _canvas()
    for k in range(4):
        _fill(c, 4 + 4 * k, 12 - 3 * k, 5, 2, INK)
    pics["step"] = c
    c = _canvas()
    _triangle(c, "right", 8, 7, 9, INK)
    _triangle(c, "right", 15, 7, 9, INK)
    pics["rapid"] = c
    c = _canvas()
    _disc(c, 12, 9, 4, (30, 90, 200))
    _triangle(c, "up", 12, 4, 6, (30, 90, 200))
    pics["cool"] = c
    c = _canvas()
    _fill(c, 5, 5, 10, 5, INK)
    _fill(c, 15, 6, 5, 3, INK)
    _fill(c, 18, 7, 3, 4, INK)
    pics["tool"] = c
    c = _canvas()
    _ring(c, 12, 8, 5, INK, gap="left")
    _triangle(c, "down", 7, 6, 5, INK)
    pics["cw"] = c
    c = _canvas()
    _ring(c, 12, 8, 5, INK, gap="right")
    _triangle(c, "down", 17, 6, 5, INK)
    pics["ccw"] = c
    c = _canvas()
    _fill(c, 8, 3, 8, 8, (200, 40, 30))
    pics["stop"] = c
    c = _canvas()
    _triangle(c, "right", 12, 7, 11, WHITE)
    pics["cycstart"] = c
    c = _canvas()
    _fill(c, 8, 2, 3, 11, INK)
    _fill(c, 13, 2, 3, 11, INK)
    pics["cycstop"] = c
    return pics


# The override dials: (name, pointer colour, the override values in percent, its maximum).
DIALS = (
    ("rtsp", (90, 200, 90), list(range(0, 151, 10)), 150),
    ("rtrp", (230, 150, 40), [0, 25, 50, 100], 100),
    ("rtfd", (60, 170, 230), list(range(0, 151, 10)), 150),
)


def dial(colour, percent, maximum, size=40):
    """A knob with a pointer, on transparency: 0 % points to the lower left, the maximum to the
    lower right, over the top (a quarter turn either side of straight up at the middle)."""
    import math
    angle = math.radians(-135 + 270.0 * percent / maximum)  # 0 = straight up, clockwise
    ux, uy = math.sin(angle), -math.cos(angle)
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c
            d = (dx ** 2 + dy ** 2) ** 0.5
            if d <= c - 1:
                col = (70, 74, 80, 255) if d > c - 5 else (110, 114, 120, 255)
                # Distance from the pointer's ray.
                along = dx * ux + dy * uy
                across = abs(dx * uy - dy * ux)
                if along > 4 and across <= 1.6:
                    col = colour + (255,)
            elif d <= c:
                col = (20, 22, 24, 255)
            else:
                col = (0, 0, 0, 0)
            row.append(col)
        rows.append(row)
    return rows


def dial_pictures():
    """{name: rows of (r, g, b, a)}: the rapid and feed dials at 100 % as "name", and every dial
    at each override value as "name_<percent>"."""
    out = {}
    for name, colour, values, maximum in DIALS:
        if name != "rtsp":  # the Caldex plug-in's spindle-override key picture has that name
            out[name] = dial(colour, 100, maximum)
        for v in values:
            out["%s_%d" % (name, v)] = dial(colour, v, maximum)
    return out


def _big_letter(c, ch, colour, scale=3):
    """A GLYPHS letter drawn `scale` times, centred: still readable when a key shows it small."""
    w, h = 5 * scale, 7 * scale
    x0, y0 = (len(c[0]) - w) // 2, (len(c) - h) // 2
    for j, line in enumerate(GLYPHS[ch]):
        for i, bit in enumerate(line):
            if bit == "1":
                _fill(c, x0 + i * scale, y0 + j * scale, scale, scale, colour)


def operator_pictures():
    """{name: rows of (r, g, b)}: the V70B-style operator keys' pictures that no other panel of
    the family draws, 24 x 24 in dark ink on magenta, each symbol over the whole picture (the keys
    scale it above their caption): reset, handwheel mode, block skip, single block, machine lock,
    M/S/T lock, dry run, optional stop and the spindle, feed and rapid override keys."""
    pics = {}
    c = _canvas()
    _ring(c, 12, 12, 9, INK, gap="right")
    _ring(c, 12, 12, 8, INK, gap="right")
    _triangle(c, "up", 20, 8, 7, INK)
    pics["reset"] = c
    c = _canvas()
    _ring(c, 12, 12, 10, INK)
    _ring(c, 12, 12, 9, INK)
    _disc(c, 12, 12, 3, INK)
    _disc(c, 17, 6, 2, INK)
    pics["hnd"] = c
    c = _canvas()
    _fill(c, 2, 5, 20, 2, INK)
    _fill(c, 2, 17, 20, 2, INK)
    for k in range(20):
        _fill(c, 18 - k * 14 // 20, 2 + k, 2, 1, INK)
    pics["skip"] = c
    c = _canvas()
    _fill(c, 2, 3, 20, 3, INK)
    _fill(c, 2, 10, 20, 1, INK)
    _fill(c, 2, 14, 20, 1, INK)
    _fill(c, 2, 10, 1, 5, INK)
    _fill(c, 21, 10, 1, 5, INK)
    _fill(c, 2, 19, 20, 3, INK)
    pics["sbk"] = c
    c = _canvas()
    _ring(c, 12, 8, 6, INK)
    _ring(c, 12, 8, 5, INK)
    _fill(c, 4, 10, 16, 12, INK)
    _fill(c, 11, 13, 2, 6, MAGENTA)
    pics["mlock"] = c
    c = _canvas()
    _big_letter(c, "M", INK)
    pics["mst"] = c
    c = _canvas()
    for x in range(2, 16, 5):
        _fill(c, x, 11, 3, 2, INK)
    _triangle(c, "right", 18, 12, 11, INK)
    pics["dry"] = c
    c = _canvas()
    _disc(c, 12, 12, 10, (200, 40, 30))
    _big_letter(c, "1", WHITE, 2)
    pics["opt"] = c
    for name, letter in (("rtsp", "S"), ("rtfd", "F"), ("rtrp", "R")):
        c = _canvas()
        _big_letter(c, letter, INK)
        pics[name] = c
    return pics
