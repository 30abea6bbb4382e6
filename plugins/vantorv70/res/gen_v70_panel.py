#!/usr/bin/env python3
"""Lays out the V70 panel and draws its pictures:

    gen_v70_panel.py OUT_DIR PIC_DIR

OUT_DIR (resources of the plug-in): V70Panel.rc, dialog 1000 made from the layout table below;
panel_v70.png (PNG 1220), the face painted behind the keys, drawn from the same table so that its
group plates lie under their keys; lamp_on.bmp / lamp_off.bmp (1200 / 1201); the bitmap keys
1204-1211 (power on / cycle start green, power off / cycle stop red, lit and dark).
PIC_DIR (the program folder's media\\pic): the operator keys' pictures this panel adds, 24 x 24 on
magenta (the keys' transparent colour). The arrows, page, reset, rapid and cycle pictures are the
ones the Vantor family already ships.

Positions are pixels at the panel's scale; the template gets dialog units (1.5 pixels across and
down with the template's font at the panel's scale), and the picture is drawn where those units
land again (each of x, y, width and height mapped on its own, rounded, as Windows maps them).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from pngwrite import png  # noqa: E402

WIDTH, HEIGHT = 710, 645
SCREEN = (30, 41, 240, 214)

MAGENTA = (255, 0, 255)
BODY = (52, 56, 62)
BEZEL = (20, 22, 26)
PLATE = (72, 78, 88)
PLATE_DARK = (40, 44, 50)
RIM = (112, 118, 128)
LABEL = (235, 235, 235)
ACCENT = (214, 153, 53)
INK = (30, 34, 40)
WHITE = (245, 245, 245)

# (id, text, x, y, w, h, kind); kinds: mdi, op (operator key), lamp, bmp (bitmap key), estop, lcd
# (standard controls of the screen), hidden (a key of the template the panel keeps out of sight).
CONTROLS = []


def add(cid, text, x, y, w, h, kind):
    CONTROLS.append((cid, text, x, y, w, h, kind))


# Screen controls: title row, REF field, soft-key strip, input line (the panel places them).
add(1053, "", 30, 41, 240, 15, "lcd")
add(1061, "", 222, 240, 48, 15, "lcd")
add(1062, "", 30, 225, 240, 15, "lcd")
add(1049, "", 30, 240, 192, 15, "lcd")

# MDI keyboard right of the screen: address letters 5 x 4 with EOB last, the digit block 3 x 4,
# the edit keys in two columns, the page keys in a row below, the cursor cross and page keys under
# them.
ADDRESS = [(2008, "O"), (2009, "N"), (2010, "G"), (2011, "P\nQ"), (2012, "R\nV"),
           (2013, "X"), (2014, "U"), (2015, "Z"), (2016, "W"), (2017, "F\nE"),
           (2018, "I\nA"), (2019, "J\nB"), (2020, "K\nC"), (2021, "L\nD"), (2022, "H\nY"),
           (2023, "M"), (2024, "S"), (2025, "T"), (2026, "/\n#"), (2027, "EOB")]
for i, (cid, t) in enumerate(ADDRESS):
    add(cid, t, 298 + 38 * (i % 5), 24 + 34 * (i // 5), 34, 30, "mdi")
DIGITS = [(2028, "7"), (2029, "8"), (2030, "9"), (2031, "4"), (2032, "5"), (2033, "6"),
          (2034, "1"), (2035, "2"), (2036, "3"), (2037, "-"), (2038, "0"), (2039, ".")]
for i, (cid, t) in enumerate(DIGITS):
    add(cid, t, 496 + 38 * (i % 3), 24 + 34 * (i // 3), 34, 30, "mdi")
EDIT = [(2049, "插入\n修改"), (2051, "删除\nDEL"), (2052, "转换\nCHG"), (2053, "取消\nCAN"),
        (2054, "输入\nIN")]
for i, (cid, t) in enumerate(EDIT):
    add(cid, t, 616 + 44 * (i % 2), 24 + 40 * (i // 2), 40, 36, "mdi")
PAGES = [(2040, "位置\nPOS"), (2041, "程序\nPRG"), (2042, "刀补\nOFT"), (2043, "参数\nPAR"),
         (2044, "诊断\nDGN"), (2045, "报警\nALM"), (2047, "设置\nSET")]
for i, (cid, t) in enumerate(PAGES):
    add(cid, t, 298 + 57 * i, 166, 52, 34, "mdi")
# Operator keys of the keyboard field: reset, page up/down, the cursor cross.
add(3006, "", 298, 214, 48, 40, "op")
add(3000, "", 560, 214, 40, 40, "op")
add(3001, "", 560, 258, 40, 40, "op")
add(3003, "", 448, 214, 40, 40, "op")
add(3005, "", 404, 258, 40, 40, "op")
add(3002, "", 448, 258, 40, 40, "op")
add(3004, "", 492, 258, 40, 40, "op")

# Under the screen: power on / off and the cycle keys, captions painted above them.
add(3050, "Power On", 38, 292, 44, 30, "bmp")
add(3051, "Power Off", 94, 292, 44, 30, "bmp")
add(3053, "CycStart", 162, 292, 44, 30, "bmp")
add(3052, "CycStop", 218, 292, 44, 30, "bmp")

# Operator field. Row 1: modes, switches.
ROW1 = [(3031, "编辑"), (3032, "自动"), (3033, "录入"), (3034, "回零"), (3035, "单步"), (3036, "手动")]
for i, (cid, t) in enumerate(ROW1):
    add(cid, t, 22 + 50 * i, 356, 44, 46, "op")
ROW1B = [(3037, "DNC"), (3038, "跳段"), (3039, "单段"), (3040, "空运行"), (3041, "M锁"), (3042, "轴锁")]
for i, (cid, t) in enumerate(ROW1B):
    add(cid, t, 362 + 50 * i, 356, 44, 46, "op")
# Row 2: rapid override / step, feed override, spindle override.
for i, cid in enumerate((3043, 3044, 3045, 3046)):
    add(cid, "", 22 + 50 * i, 434, 44, 46, "op")
for i, (cid, t) in enumerate(((3016, "进给-"), (3017, "100%"), (3018, "进给+"))):
    add(cid, t, 240 + 50 * i, 434, 44, 46, "op")
for i, (cid, t) in enumerate(((3010, "主轴-"), (3011, "100%"), (3012, "主轴+"))):
    add(cid, t, 408 + 50 * i, 434, 44, 46, "op")
# Row 3: spindle, auxiliary.
for i, (cid, t) in enumerate(((3007, "反转"), (3008, "停止"), (3009, "正转"), (3015, "点动"))):
    add(cid, t, 22 + 50 * i, 512, 44, 46, "op")
for i, (cid, t) in enumerate(((3019, "润滑"), (3020, "冷却"), (3021, "换刀"))):
    add(cid, t, 240 + 50 * i, 512, 44, 46, "op")
# Row 4: cycle stop and start keys.
add(3047, "", 22, 588, 44, 46, "op")
add(3048, "", 72, 588, 44, 46, "op")
# Jog cross: X up and down, Z left and right, rapid in the middle.
JX, JY = 420, 542
add(3025, "X", JX + 50, JY - 44, 44, 42, "op")
add(3030, "Z", JX, JY, 44, 42, "op")
add(3026, "", JX + 50, JY, 44, 42, "op")
add(3022, "Z", JX + 100, JY, 44, 42, "op")
add(3027, "X", JX + 50, JY + 44, 44, 42, "op")
# Axis reference lamps (X, Z) and the emergency stop.
add(4000, "", 618, 440, 14, 14, "lamp")
add(4001, "", 636, 440, 14, 14, "hidden-lamp")
add(4002, "", 654, 440, 14, 14, "lamp")
add(4003, "", 672, 440, 14, 14, "hidden-lamp")
add(3049, "", 618, 540, 60, 60, "estop")

# The soft keys in the bezel under the screen: F1 to F5 under the five slots of the soft-key
# strip (each a fifth of the screen, its caption in the middle eight fiftieths), the page-menu
# arrows at the two ends. The panel captions F1 to F5 with the strip's labels.
add(2001, "<", 16, 257, 16, 15, "mdi")
for i in range(5):
    add(2002 + i, "F%d" % (i + 1), 34 + 48 * i, 257, 40, 15, "mdi")
add(2007, ">", 268, 257, 16, 15, "mdi")

# Keys of the template the panel keeps out of sight: ALT, GRA and IND (their pages are on the
# soft keys), the spare edit key, the Y and the corner jog keys, the two spare operator keys.
HIDDEN = [(2050, "ALT"), (2046, "图形\nGRA"), (2048, "索引\nIND"), (2055, ""),
          (3023, "Y"), (3029, "Y"), (3024, ""), (3028, ""), (3013, ""), (3014, "")]
for i, (cid, t) in enumerate(HIDDEN):
    add(cid, t, 300 + 20 * (i % 10), 306 + 4 * (i // 10), 16, 3, "hidden")

# Group plates of the face: (x, y, w, h, caption).
GROUPS = [
    (292, 16, 410, 144, ""),
    (292, 160, 410, 46, ""),
    (292, 208, 410, 96, ""),
    (14, 334, 310, 74, "方式 MODE"),
    (354, 334, 306, 74, "开关 SWITCH"),
    (14, 412, 210, 74, "快速/增量 RAPID/STEP"),
    (232, 412, 158, 74, "进给倍率 FEED"),
    (400, 412, 158, 74, "主轴倍率 SPINDLE"),
    (14, 490, 210, 74, "主轴 SPINDLE"),
    (232, 490, 158, 74, "辅助 AUX"),
    (14, 568, 112, 72, "循环 CYCLE"),
    (410, 490, 164, 146, "手动 JOG"),
    (602, 418, 96, 104, "回零 REF"),
]


def du(x, y):
    return round(x / 1.5), round(y / 1.5)


def px(dx, dy):
    return (dx * 6 + 2) // 4, (dy * 12 + 4) // 8


def placed(x, y, w, h):
    """The control's rectangle in pixels as the template gives it back."""
    dx, dy = du(x, y)
    dw, dh = du(w, h)
    x0, y0 = px(dx, dy)
    pw, ph = px(dw, dh)
    return x0, y0, pw, ph


def rc_text():
    dw, dh = du(WIDTH, HEIGHT)
    out = ["// Generated by gen_v70_panel.py: the V70 panel, dialog 1000.",
           "1000 DIALOGEX 0, 0, %d, %d" % (dw, dh),
           "STYLE DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPCHILDREN",
           'FONT 8, "Microsoft Sans Serif", 400, 0, 0x1',
           "BEGIN"]
    for cid, text, x, y, w, h, kind in CONTROLS:
        dx, dy = du(x, y)
        dww, dhh = du(w, h)
        t = text.replace("\n", "\\n")
        if kind == "lcd":
            cls, style = "Static", "SS_LEFT | WS_CHILD | NOT WS_VISIBLE"
        elif kind in ("lamp",):
            cls, style = "Static", "SS_BITMAP | WS_CHILD | WS_VISIBLE"
        elif kind == "hidden-lamp":
            cls, style = "Static", "SS_BITMAP | WS_CHILD | NOT WS_VISIBLE"
        elif kind == "estop":
            cls, style = "Static", "SS_NOTIFY | WS_CHILD | WS_VISIBLE"
        elif kind == "bmp":
            cls, style = "Button", "BS_OWNERDRAW | WS_CHILD | WS_VISIBLE"
        elif kind == "hidden":
            cls, style = "Button", "BS_OWNERDRAW | WS_CHILD | NOT WS_VISIBLE"
        else:
            cls, style = "Button", "BS_OWNERDRAW | WS_CHILD | WS_VISIBLE"
        out.append('  CONTROL "%s", %d, "%s", %s, %d, %d, %d, %d' % (t, cid, cls, style, dx, dy, dww, dhh))
    out.append("END")
    return "\n".join(out) + "\n"


# 5 x 7 glyphs for the face's labels and the pictures' texts.
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01111 10000 10000 10000 10000 10000 01111", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01111 10000 10000 10011 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "11111 00100 00100 00100 00100 00100 11111", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "R": "11110 10001 10001 11110 10100 10010 10001", "S": "01111 10000 10000 01110 00001 00001 11110",
    "T": "11111 00100 00100 00100 00100 00100 00100", "U": "10001 10001 10001 10001 10001 10001 01110",
    "V": "10001 10001 10001 10001 10001 01010 00100", "W": "10001 10001 10001 10101 10101 10101 01010",
    "X": "10001 10001 01010 00100 01010 10001 10001", "Y": "10001 10001 01010 00100 00100 00100 00100",
    "Z": "11111 00001 00010 00100 01000 10000 11111", "Q": "01110 10001 10001 10001 10101 10010 01101",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "5": "11111 10000 11110 00001 00001 10001 01110",
    "7": "11111 00001 00010 00100 01000 01000 01000", "6": "00110 01000 10000 11110 10001 10001 01110",
    "%": "11001 11010 00010 00100 01000 01011 10011", "/": "00001 00010 00010 00100 01000 01000 10000",
    "+": "00000 00100 00100 11111 00100 00100 00000", "-": "00000 00000 00000 11111 00000 00000 00000",
    " ": "00000 00000 00000 00000 00000 00000 00000", "V7": "",
}


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(max(0, y), min(self.h, y + h)):
            row = self.px[j]
            for i in range(max(0, x), min(self.w, x + w)):
                row[i] = c

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def disc(self, cx, cy, r, c, inner=0.0):
        for j in range(int(cy - r) - 1, int(cy + r) + 2):
            for i in range(int(cx - r) - 1, int(cx + r) + 2):
                d = ((i - cx) ** 2 + (j - cy) ** 2) ** 0.5
                if inner <= d <= r:
                    self.dot(i, j, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(n + 1):
            x = x0 + (x1 - x0) * k / n
            y = y0 + (y1 - y0) * k / n
            for a in range(t):
                for b in range(t):
                    self.dot(int(round(x)) + a, int(round(y)) + b, c)

    def tri(self, pts, c):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for j in range(int(min(ys)), int(max(ys)) + 1):
            for i in range(int(min(xs)), int(max(xs)) + 1):
                if _inside(pts, i + 0.5, j + 0.5):
                    self.dot(i, j, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            g = FONT.get(ch.upper())
            if g:
                for j, row in enumerate(g.split()):
                    for i, bit in enumerate(row):
                        if bit == "1":
                            self.rect(x + i * scale, y + j * scale, scale, scale, c)
            x += 6 * scale
        return x

    def rows(self):
        return [bytes(v for p in row for v in p) for row in self.px]


def _inside(pts, x, y):
    sign = None
    for k in range(len(pts)):
        (x0, y0), (x1, y1) = pts[k], pts[(k + 1) % len(pts)]
        cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)
        if cross != 0:
            s = cross > 0
            if sign is None:
                sign = s
            elif s != sign:
                return False
    return True


def text_width(s, scale=1):
    return len(s) * 6 * scale - scale


def face():
    c = Canvas(WIDTH, HEIGHT, BODY)
    c.frame(0, 0, WIDTH, HEIGHT, RIM)
    c.frame(1, 1, WIDTH - 2, HEIGHT - 2, RIM)
    sx, sy, sw, sh = SCREEN
    c.rect(sx - 14, sy - 14, sw + 28, sh + 28, BEZEL)
    c.rect(sx - 14, sy - 32, 90, 4, ACCENT)
    c.text(sx + 82, sy - 36, "VANTOR V70", LABEL)
    # The strip under the screen for the power and cycle keys.
    c.rect(sx - 14, sy + sh + 20, sw + 28, 52, PLATE_DARK)
    for x, y, w, h, cap in GROUPS:
        c.rect(x, y, w, h, PLATE)
        c.frame(x, y, w, h, RIM)
        # Only the ASCII half of a caption is drawn here; the keys carry the Chinese texts.
        ascii_part = cap.split(" ")[-1] if cap else ""
        if ascii_part and all(ch.upper() in FONT for ch in ascii_part):
            c.rect(x + 6, y + 3, text_width(ascii_part) + 4, 10, PLATE_DARK)
            c.text(x + 8, y + 4, ascii_part, ACCENT)
    # A darker bed under each key so that its outline stays visible on the plate.
    for cid, _t, x, y, w, h, kind in CONTROLS:
        if kind in ("mdi", "op"):
            X, Y, W, H = placed(x, y, w, h)
            c.rect(X - 1, Y - 1, W + 2, H + 2, PLATE_DARK)
        elif kind == "estop":
            X, Y, W, H = placed(x, y, w, h)
            c.disc(X + W / 2, Y + H / 2, W / 2 + 8, (220, 180, 20))
            c.disc(X + W / 2, Y + H / 2, W / 2 + 8, INK, W / 2 + 6)
    return png(WIDTH, HEIGHT, c.rows(), colour_type=2)


def bmp(width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = b""
    for y in range(height - 1, -1, -1):
        line = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width)))
        data += line + b"\0" * (row - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def canvas_bmp(c):
    return bmp(c.w, c.h, lambda x, y: c.px[y][x])


def lamp(inside, rim):
    c = Canvas(14, 14, PLATE)
    c.disc(6.5, 6.5, 6.5, rim)
    c.disc(6.5, 6.5, 5.0, inside)
    return c


def bitmap_key(colour, pressed, lit):
    c = Canvas(44, 30, (30, 30, 34))
    shade = -30 if pressed else 0
    face_c = tuple(max(0, min(255, v + shade + (40 if lit else 0))) for v in colour)
    c.rect(2, 2, 40, 26, face_c)
    if lit:
        c.rect(4, 4, 36, 3, tuple(min(255, v + 60) for v in face_c))
    return c


# Key pictures: symbols in dark ink for the light keys, white for the dark ones (_white).
def picture(name):
    c = Canvas(24, 24, MAGENTA)
    # rapid1 sits on the dark middle key of the jog cross.
    ink = WHITE if name.endswith("_white") or name == "rapid1" else INK

    def arc_arrow(clockwise):
        c.disc(12, 11, 8, ink, 6)
        # Gap and arrow head at the top.
        c.rect(9, 1, 6, 6, MAGENTA)
        if clockwise:
            c.tri([(14, 0), (14, 8), (19, 4)], ink)
        else:
            c.tri([(10, 0), (10, 8), (5, 4)], ink)
    if name == "tlcw":
        arc_arrow(True)
    elif name == "tlccw":
        arc_arrow(False)
    elif name == "tlkome_white":
        c.disc(12, 11, 8, ink, 6)
        c.rect(9, 8, 7, 7, ink)
    elif name in ("spdown", "spup", "sp100", "spinc"):
        # A spindle (chuck) with the sign of the key.
        c.rect(3, 4, 8, 14, ink)
        c.rect(11, 9, 4, 4, ink)
        if name == "spdown":
            c.rect(15, 10, 8, 2, ink)
        elif name == "spup":
            c.rect(15, 10, 8, 2, ink)
            c.rect(18, 7, 2, 8, ink)
        elif name == "sp100":
            c.text(15, 14, "1", ink)
        else:
            c.line(15, 5, 22, 5, ink, 2)
            c.tri([(20, 2), (20, 9), (23, 5)], ink)
    elif name == "lub":
        c.tri([(12, 2), (6, 13), (18, 13)], ink)
        c.disc(12, 14, 6, ink)
    elif name == "cool_small":
        for x in (5, 11, 17):
            c.line(x, 3, x - 2, 15, ink, 2)
        c.rect(2, 17, 20, 2, ink)
    elif name == "tool_white":
        c.disc(12, 11, 9, ink, 7)
        for dx, dy in ((0, -8), (8, 0), (0, 8), (-8, 0)):
            c.rect(12 + dx - 2, 11 + dy - 2, 4, 4, ink)
    elif name == "rapid1":
        c.tri([(2, 2), (2, 18), (11, 10)], ink)
        c.tri([(11, 2), (11, 18), (20, 10)], ink)
    elif name in ("edit",):
        c.line(5, 17, 17, 5, ink, 3)
        c.tri([(3, 20), (5, 14), (8, 17)], ink)
    elif name == "auto":
        c.frame(4, 2, 13, 16, ink)
        for y in (5, 8, 11):
            c.rect(6, y, 9, 1, ink)
        c.tri([(15, 10), (15, 20), (22, 15)], ink)
    elif name == "mdi":
        c.frame(2, 4, 20, 12, ink)
        for y in (7, 11):
            for x in (5, 9, 13, 17):
                c.rect(x, y, 2, 2, ink)
    elif name == "ref":
        c.disc(12, 10, 8, ink, 6.5)
        c.disc(12, 10, 2.5, ink)
        c.rect(11, 0, 2, 20, ink)
        c.rect(2, 9, 20, 2, ink)
    elif name == "inc":
        c.rect(3, 15, 6, 3, ink)
        c.rect(9, 10, 6, 8, ink)
        c.rect(15, 5, 6, 13, ink)
    elif name == "jog":
        c.tri([(12, 1), (8, 6), (16, 6)], ink)
        c.tri([(12, 19), (8, 14), (16, 14)], ink)
        c.tri([(2, 10), (7, 6), (7, 14)], ink)
        c.tri([(22, 10), (17, 6), (17, 14)], ink)
        c.disc(12, 10, 2, ink)
    elif name == "dnc_white":
        c.frame(3, 2, 18, 12, ink)
        c.rect(9, 14, 6, 2, ink)
        c.rect(6, 16, 12, 2, ink)
    elif name == "skip_white":
        c.rect(3, 4, 18, 2, ink)
        c.rect(3, 14, 18, 2, ink)
        c.line(5, 18, 19, 1, ink, 2)
    elif name == "sbk_white":
        c.rect(3, 3, 18, 3, ink)
        c.frame(3, 8, 18, 5, ink)
        c.rect(3, 15, 18, 3, ink)
        c.tri([(0, 8), (0, 13), (2, 10)], ink)
    elif name == "dry_white":
        c.line(3, 15, 21, 15, ink, 2)
        c.tri([(15, 10), (15, 20), (22, 15)], ink)
        c.disc(8, 6, 3, ink)
    elif name in ("mst_white", "MLock_white"):
        c.disc(12, 7, 5, ink, 3.5)
        c.rect(5, 8, 14, 11, ink)
        c.rect(11, 11, 2, 5, MAGENTA)
        if name == "mst_white":
            c.rect(6, 0, 0, 0, ink)
    elif name in ("f0", "25p", "50p", "100p"):
        label = {"f0": "F0", "25p": "25%", "50p": "50%", "100p": "100%"}[name]
        w = text_width(label)
        c.text((24 - w) // 2, 6, label, ink)
    return c


PICTURES = ["tlccw", "tlkome_white", "tlcw", "spdown", "sp100", "spup", "spinc", "lub", "cool_small",
            "tool_white", "rapid1", "edit", "auto", "mdi", "ref", "inc", "jog", "dnc_white", "skip_white",
            "sbk_white", "dry_white", "mst_white", "MLock_white", "f0", "25p", "50p", "100p"]


def main():
    out, pic = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    os.makedirs(pic, exist_ok=True)
    with open(os.path.join(out, "V70Panel.rc"), "w", encoding="utf-8") as f:
        f.write(rc_text())
    with open(os.path.join(out, "panel_v70.png"), "wb") as f:
        f.write(face())
    with open(os.path.join(out, "v70_lamp_on.bmp"), "wb") as f:
        f.write(canvas_bmp(lamp((60, 255, 60), (20, 90, 20))))
    with open(os.path.join(out, "v70_lamp_off.bmp"), "wb") as f:
        f.write(canvas_bmp(lamp((20, 60, 25), (10, 30, 12))))
    green, red = (40, 150, 70), (200, 50, 40)
    keys = {"v70_go_up.bmp": (green, False, False), "v70_go_down.bmp": (green, True, False),
            "v70_go_lit_up.bmp": (green, False, True), "v70_go_lit_down.bmp": (green, True, True),
            "v70_stop_lit_down.bmp": (red, True, True), "v70_stop_lit_up.bmp": (red, False, True),
            "v70_stop_down.bmp": (red, True, False), "v70_stop_up.bmp": (red, False, False)}
    for name, (colour, pressed, lit) in keys.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(canvas_bmp(bitmap_key(colour, pressed, lit)))
    for name in PICTURES:
        with open(os.path.join(pic, name + ".bmp"), "wb") as f:
            f.write(canvas_bmp(picture(name)))


if __name__ == "__main__":
    main()
