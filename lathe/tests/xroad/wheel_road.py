#!/usr/bin/env python3
"""The handwheel in the 3-D view turned with the pointer as a person turns it, through the X server,
on the shipped Lathe.exe with the V70B panel picked after another one: in handwheel mode the wheel
at the step its knob shows after the switch (x10) barely moves the tool; the step knob dragged to
x1000, one angle turned slowly (many small motions) and back quickly (a few large ones), and the
other way round, brings the tool back to where it stood each time, after it moved it well away
(anticlockwise minus, clockwise plus, as a handwheel in the hand).
Judged by the position page and what the 3-D view shows outside the handwheel. With "mill": on the
milling machine (V70MI, no Y jog keys) the axis knob reaches Y and the wheel moves it, and G28 Y
takes Y to the reference and lights its lamp.

  wheel_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS [mill]

Screenshots go to SHOTS/wheel_<n>.png (wheel_mill_<n>.png), joined into SHOTS/wheel.gif
(wheel_mill.gif)."""
import math
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import PANELS, VANTOR, VANTOR_KEYS, Road  # noqa: E402
from xroad import Bed, changed_box, wait  # noqa: E402

HANDWHEEL_MODE = 3058  # the V70B's handwheel mode key
POSITION_TABLE = 1052  # the V70B's position page (its values)
TURN = 60  # degrees: 16.7 divisions of the wheel, 16 mm at x1000
# Turned anticlockwise the wheel moves the axis minus, away from the reference it stands at;
# clockwise plus, back to it.


def red(p):
    return p[0] > 110 and p[0] > 2 * p[1] + 30 and p[0] > 2 * p[2] + 30


def yellow(p):
    return p[0] > 110 and p[1] > 80 and p[2] < p[1] // 2


def dark(p):
    return max(p) < 45


def blobs(shot, r, test, step=2):
    """The connected blobs of the pixels in rectangle r that pass test, on a grid of step:
    (count, x0, y0, x1, y1) each, largest first."""
    x0, y0, w, h = r
    free = {(x, y) for y in range(y0, y0 + h, step) for x in range(x0, x0 + w, step) if test(shot.at(x, y))}
    out = []
    while free:
        stack = [free.pop()]
        pts = []
        while stack:
            x, y = stack.pop()
            pts.append((x, y))
            for n in ((x + step, y), (x - step, y), (x, y + step), (x, y - step)):
                if n in free:
                    free.remove(n)
                    stack.append(n)
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        out.append((len(pts), min(xs), min(ys), max(xs), max(ys)))
    return sorted(out, reverse=True)


def centre(box):
    return ((box[1] + box[3]) // 2, (box[2] + box[4]) // 2)


class Pendant:
    """Where the handwheel's parts are on the screen: the wheel (red, the largest red blob in the
    view's lower right), the pendant's body (yellow) and the two knobs (black, above the wheel:
    the step knob on the left, the axis knob on the right)."""

    def __init__(self, shot, view):
        x, y, w, h = view
        corner = (x + w * 2 // 5, y + h * 2 // 5, w - w * 2 // 5, h - h * 2 // 5)
        reds = blobs(shot, corner, red)
        self.wheel = reds[0] if reds else None
        if self.wheel is None:
            return
        self.centre = centre(self.wheel)
        self.radius = (self.wheel[4] - self.wheel[2]) // 2
        r = self.radius
        yellows = [b for b in blobs(shot, corner, yellow) if b[1] <= self.centre[0] <= b[3]]
        body = yellows[0] if yellows else self.wheel
        # The pendant whole, with a margin: what the road leaves out of the view's comparisons.
        x0, y0 = min(body[1], self.wheel[1]) - 12, min(body[2], self.wheel[2]) - 12
        x1, y1 = max(body[3], self.wheel[3]) + 12, max(body[4], self.wheel[4]) + 12
        self.hole = (x0, y0, x1 - x0, y1 - y0)
        # The knobs lie on the body, above the wheel (the machine's own black buttons show beside it).
        bx0, by0, bx1 = body[1], body[2], body[3]
        above = (bx0, by0, bx1 - bx0, self.wheel[2] - by0)
        inside = [b for b in blobs(shot, above, dark) if b[0] > 4 and b[1] > bx0 and b[3] < bx1 and b[2] > by0]
        knobs = sorted(inside[:2], key=lambda b: b[1])
        self.knobs = [centre(b) for b in knobs]
        self.knob_radius = max((b[3] - b[1]) // 2 for b in knobs) if knobs else 0

    def found(self):
        return self.wheel is not None and len(self.knobs) == 2 and self.radius > 8


def ink(shot, cell):
    """The first and last columns of the cell with a pixel other than the cell's background."""
    back = shot.at(cell[0] + 1, cell[1] + 1)
    cols = [cell[0] + i for i in range(cell[2]) if any(shot.at(cell[0] + i, cell[1] + j) != back for j in range(cell[3]))]
    return (cols[0], cols[-1]) if cols else None


def changed_outside(a, b, r, hole, step=2):
    """How many pixels of rectangle r, outside rectangle hole, differ between two screenshots."""
    x0, y0, w, h = r
    hx, hy, hw, hh = hole
    return sum(1 for y in range(y0, y0 + h, step) for x in range(x0, x0 + w, step)
               if not (hx <= x < hx + hw and hy <= y < hy + hh) and a.at(x, y) != b.at(x, y))


class Wheel:
    def __init__(self, bed, road):
        self.bed, self.road = bed, road

    def drag_round(self, at, radius, start, turn, steps, pause=0.03):
        """The pointer pressed on a circle round `at` at angle `start` (degrees, counter-clockwise
        from the right), moved round it by `turn` (positive: clockwise) in `steps` motions at a
        person's pace, and let go."""
        cx, cy = at

        def point(deg):
            a = math.radians(deg)
            return int(round(cx + radius * math.cos(a))), int(round(cy - radius * math.sin(a)))
        was = point(start)
        args = self.bed.move(*was) + ["mousedown", 1]
        for i in range(1, steps + 1):
            to = point(start - turn * i / steps)
            if to != was:  # a motion to where the pointer is never comes
                args += ["sleep", pause, "mousemove", "--sync"] + list(to)
            was = to
        args += ["sleep", pause, "mouseup", 1]
        self.bed.xdo(*args)
        self.bed.pointer = point(start - turn)

    def detents(self, knob, radius, count):
        """A knob turned clockwise by `count` positions, one drag each, a person's pause apart (two
        presses within the double-click time hide the handwheel)."""
        for i in range(count):
            if i:
                time.sleep(0.8)
            self.drag_round(knob, max(radius, 6) * 0.7, 90, 50, 1, 0.1)

    def standing(self, hole):
        """The screen once the view outside the pendant has stood still for a second."""
        b, view = self.bed, self.road.view
        seen = {"s": b.screen(), "since": None}

        def still():
            s = b.screen()
            if changed_outside(s, seen["s"], view, hole, 4) or seen["since"] is None:
                seen["since"] = time.time()
            seen["s"] = s
            return time.time() - seen["since"] >= 1.0
        wait(still, 30, 0.3)
        return seen["s"]

    def turn(self, p, degrees, steps, start=150):
        self.drag_round(p.centre, p.radius * 0.85, start, degrees, steps)
        return self.standing(p.hole)


# The V70MI on the milling machine: the V70B's keys, no Y jog keys; its lamp strip (X, Y, Z, ALM,
# READY, RUN) shows the axes' reference.
PANELS["V70MI"] = dict(VANTOR, keys=dict(VANTOR_KEYS, ref=3034, mdi=3033), machine="mill", layout=None, lamps=[])
LAMP_STRIP = 1072


def strip_lit(b, shot, item):
    """Whether the lamp of the strip's item (0: X, 1: Y, 2: Z) is lit: green about its middle."""
    r = b.rect("rect", LAMP_STRIP)
    if r is None:
        return None
    x, y, w, h = r
    cx = x + w * (2 * item + 1) // 12
    return shot.share((cx - 8, y, 17, h // 2), lambda p: p[1] > 150 and p[1] > p[0] + 60, 1) > 0.02


def middle_of_three(shot, box):
    """Whether the box lies on the middle one of three rows of dark ink in its columns (X, Y and Z's
    values, one above another)."""
    x0, y0, x1, y1 = box
    rows = [y for y in range(max(0, y0 - 150), min(shot.h, y1 + 150))
            if any(max(shot.at(x, y)) < 90 for x in range(x0, x1 + 1, 2))]
    bands = []
    for y in rows:
        if bands and y - bands[-1][1] <= 4:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    mid = (y0 + y1) // 2
    at = [i for i, (a, b) in enumerate(bands) if a - 4 <= mid <= b + 4]
    return len(at) == 1 and 0 < at[0] < len(bands) - 1


def mill(bed):
    """On the milling machine (V70MI, no Y jog keys) the axis knob reaches Y and the wheel moves it;
    G28 Y then takes Y to the reference and lights its lamp."""
    road = Road(bed, "V70MI")
    if not (road.started() and road.pick_machine() and road.pick_panel()):
        return
    bed.screen("0_mill")
    road.click("estop")
    road.click("power", 1.0)
    road.reference()
    road.k["hnd"] = HANDWHEEL_MODE
    bed.find_keys(list(road.k.values()) + [LAMP_STRIP])
    road.click("hnd")
    wheel = Wheel(bed, road)
    p = Pendant(bed.screen(), road.view)
    if not bed.check(p.found(), "the handwheel found in the view on the mill"):
        return
    before = wheel.standing(p.hole)
    bed.check(strip_lit(bed, before, 1) is False, "Y's lamp dark after the reference return of X and Z")
    wheel.detents(p.knobs[1], p.knob_radius, 1)  # X -> Y
    time.sleep(0.8)
    wheel.detents(p.knobs[0], p.knob_radius, 2)  # x10 -> x1000
    panel = (road.view[0] + road.view[2], road.view[1], bed.screen().w - road.view[0] - road.view[2], road.view[3])
    start = wheel.standing(p.hole)
    moved = wheel.turn(p, -TURN, 6)
    bed.screen("1_mill_y_turned")
    box = changed_box(moved, start, panel, 2)
    bed.check(box is not None and middle_of_three(start, box),
              "the wheel at the axis knob's second position moves Y on the mill: the middle of the position "
              "page's three values changed (%s)" % (box,))
    road.click("mdi")
    bed.type_text("G91G28Y0\n")
    road.click("cycle")
    lit = wait(lambda: strip_lit(bed, bed.screen(), 1), 30, 0.5)
    bed.screen("2_mill_g28_y")
    bed.check(lit, "MDI G91 G28 Y0 lights Y's lamp")


def lathe(bed, road):
    """The V70B's handwheel after a switch of panel (alone, or after the V70B's road on the program
    it leaves running)."""
    if not (Road(bed, "V70C").pick_panel() and road.pick_panel()):
        return
    bed.screen("0_switched")
    road.power_and_reference()
    road.k["hnd"] = HANDWHEEL_MODE
    bed.find_keys(list(road.k.values()))
    road.click("hnd")
    b = bed
    wheel = Wheel(bed, road)
    p = Pendant(bed.screen(), road.view)
    if not bed.check(p.found(), "the handwheel found in the view: wheel %s, knobs %s"
                     % (p.wheel, getattr(p, "knobs", None))):
        return
    bed.log("wheel at %s radius %d, knobs at %s, pendant %s" % (p.centre, p.radius, p.knobs, p.hole))
    view = road.view
    # The axis knob turned clockwise over Y to Z: a drag of 50 degrees a position (the knob
    # stops in the first detent on its way, however the motions come).
    wheel.detents(p.knobs[1], p.knob_radius, 2)
    start = wheel.standing(p.hole)
    table = b.rect("rect", POSITION_TABLE)
    if not bed.check(table is not None, "the position page's table"):
        return
    x, y, w, h = table
    # Rows of four: program and block, X, (Y), Z; the value right of the first 30 %.
    xv, zv = [(x + w * 3 // 10, y + h * row // 4 + h // 20, w * 7 // 10 - 4, h * 3 // 20) for row in (1, 3)]
    # After the switch of panel the step knob still shows x10: 60 degrees anticlockwise move Z
    # by -0.16 mm, "-0.160" beside X's "0.000" (x1000 would read "-16.000", a digit longer;
    # a move plus, "0.160", no longer than X's).
    after = wheel.turn(p, -TURN, 4)
    bed.screen("1_x10")
    xs, zs = ink(after, xv), ink(after, zv)
    char = (xs[1] - xs[0]) / 5.0 if xs and zs else 0
    bed.check(char > 0 and 0.5 * char < xs[0] - zs[0] < 1.5 * char,
              "after a switch of panel the wheel moves by the step its knob shows (x10): Z's ink from x %s, "
              "X's %s" % (zs, xs))
    # The step knob dragged clockwise from x10 over x100 to x1000.
    wheel.detents(p.knobs[0], p.knob_radius, 2)
    bed.screen("2_x1000")
    before = wheel.standing(p.hole)
    # Slowly: 2 degrees a motion, under a division (3.6 degrees); quickly: 20 degrees.
    for first, back, what in ((30, 3, "slowly, back quickly"), (3, 30, "quickly, back slowly")):
        moved = wheel.turn(p, -TURN, first)
        away = moved.changed(before, zv, 1)
        bed.check(away > 50, "x1000, %d degrees turned %s: Z moved (%d pixels of its value changed)"
                  % (TURN, what, away))
        bed.screen("2_x1000_%d" % first)
        # Back along the same arc: the wheel's drawn centre is only near its blob's.
        home = wheel.turn(p, TURN, back, 150 + TURN)
        n = home.changed(before, table, 1)
        bed.check(n == 0, "x1000, %d degrees turned %s: the position page reads as before (%d pixels "
                  "differ)" % (TURN, what, n))
        n = changed_outside(home, before, view, p.hole)
        bed.check(n == 0, "x1000, %d degrees turned %s: the view outside the handwheel as before (%d "
                  "pixels differ)" % (TURN, what, n))
        bed.screen("3_x1000_back_%d" % back)
        before = home


def main():
    bed = Bed(sys.argv[1:6], "wheel" if len(sys.argv) < 7 else "wheel_" + sys.argv[6])
    bed.start()
    if len(sys.argv) > 6 and sys.argv[6] == "mill":
        try:
            mill(bed)
        finally:
            bed.close()
            bed.gif("wheel_mill.gif")
        bed.finish()
        return
    road = Road(bed, "V70B")
    try:
        if road.started():
            lathe(bed, road)
    finally:
        bed.close()
        bed.gif("wheel.gif")
    bed.finish()


if __name__ == "__main__":
    main()
