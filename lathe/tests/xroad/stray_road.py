#!/usr/bin/env python3
"""A trainee who leaves the scripted road, driven as a person drives it through the X server on
the shipped Lathe.exe (the steps of panel_road.py): power on with the emergency stop still pressed,
an MDI rapid right after the reference return (no tool offset in force yet), a power cycle after a
jog and a jog after it, an MDI block run and a second one typed after it, the
emergency stop pressed mid-run, a program of very short blocks held and stopped mid-run (V70B, C5T),
another panel picked while the machine is powered (its pane of another width dragged back to the
old one to compare the view). Judged by what the panel's windows say and show and what the 3-D view
shows.

  stray_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL

Screenshots go to SHOTS/stray_<panel>_<n>.png, joined into SHOTS/stray_<panel>.gif."""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import PANE, Road, drag_pane_to  # noqa: E402
from xroad import Bed, wait  # noqa: E402

# Per panel: its MDI mode key and the keys that then show the MDI editor (none: the panel's MDI is
# a table of words taken at cycle start), its power-off key, and the panel picked while powered;
# the V70B also runs an MDI rapid at the reference, read off its position page (POS key, the
# single table of absolute coordinates).
# The V70B and C5T also run a program of very short blocks with their feed-hold key.
STRAY = {
    "V70B": dict(mdi=[3033], off=3051, switch_to="V70C", pos=2040, pos_table=1052, hold=3048),
    "C5T": dict(mdi=[3033, 2069], off=3051, switch_to="V70", hold=3052),
    "V70": dict(mdi=None, off=3051, switch_to="V70B"),
}
ESTOP = "急停"


class Stray:
    def __init__(self, bed, name):
        self.bed, self.name, self.road = bed, name, Road(bed, name)
        self.s = STRAY[name]
        for n, k in (("off", self.s["off"]),) + tuple(("mdi%d" % i, k) for i, k in enumerate(self.s["mdi"] or [])):
            self.road.k[n] = k
        if self.s.get("pos"):
            self.road.k["pos"] = self.s["pos"]
        if self.s.get("hold"):
            self.road.k["hold"] = self.s["hold"]

    def hold(self, road, name, seconds):
        road.show([road.key(name)])
        self.bed.hold(road.key(name), seconds)

    def still(self, before, what):
        """The tool stands where it stood: the view barely changes (once the host's alarm text over
        the view is gone)."""
        seen = {}

        def same():
            seen["s"] = self.bed.screen()
            seen["n"] = seen["s"].changed(before, self.road.view, 4)
            return seen["n"] < 60
        if self.bed.check(wait(same, 20, 0.5), "%s: the tool stays where it was (%d samples changed)"
                          % (what, seen["n"])):
            return True
        # Both pictures, for whoever reads the failure.
        self.bed.log("the view before and now: %s, %s" % (before.save(self.bed, "still_before"),
                                                        seen["s"].save(self.bed, "still_now")))
        return False

    def standing(self, road):
        """The screen once the tool stands in the view: unchanged there for two seconds (a busy
        machine may draw the view seldom)."""
        seen = {"s": self.bed.screen(), "since": time.time()}

        def same():
            s = self.bed.screen()
            if s.changed(seen["s"], road.view, 4):
                seen["since"] = time.time()
            seen["s"] = s
            return time.time() - seen["since"] >= 2.0
        wait(same, 30, 0.3)
        return seen["s"]

    def moves(self, road, key, what):
        b = self.bed
        before = b.screen()
        self.hold(road, key, 1.0)
        seen = {"n": 0}

        def moved():
            seen["n"] = b.screen().changed(before, road.view, 4)
            return seen["n"] > 15
        wait(moved, 20, 0.3)
        n = seen["n"]
        b.check(n > 15, "%s: the jog moves the tool (%d samples changed)" % (what, n))
        b.check("报警" not in road.title(), "%s: no alarm: %s" % (what, road.title()))

    def estop_at_power_on(self, road, shot):
        """The panel starts in the emergency stop: powered on as it is, the panel says so; released,
        the message goes."""
        b = self.bed
        road.click("power", 1.0)
        b.check(wait(lambda: ESTOP in road.title(), 20), "powered in the emergency stop, the panel says so: "
                + road.title())
        b.screen(shot)
        road.click("estop")
        b.check(wait(lambda: ESTOP not in road.title(), 20), "released, the message goes: " + road.title())

    def mdi_at_reference(self):
        """MDI G00 W-10 right after the reference return, before any tool offset exists: the tool's
        point stands at X200 Z100 of the part, far from the bar, so the rapid moves it 10 mm with no
        alarm. The position page's absolute X then reads as at the reference (0.000) and its Z a
        longer number (-10.000, right-aligned: its ink begins further left than X's)."""
        b, r = self.bed, self.road
        table = b.rect("rect", self.s["pos_table"])
        if not b.check(table is not None, "the position page's table at the reference"):
            return
        x, y, w, h = table
        # Rows of four: program and block, X, (Y), Z; the value right of the first 30 %, the middle
        # of its row (clear of the cell frames).
        xv, zv = [(x + w * 3 // 10, y + h * row // 4 + h // 20, w * 7 // 10 - 4, h * 3 // 20) for row in (1, 3)]

        def ink_left(shot, cell):
            # The first column of the cell with a pixel other than the cell's own background.
            back = shot.at(cell[0] + 1, cell[1] + 1)
            for i in range(cell[2]):
                if any(shot.at(cell[0] + i, cell[1] + j) != back for j in range(cell[3])):
                    return cell[0] + i
            return None
        before = b.screen()
        r.press(["mdi%d" % i for i in range(len(self.s["mdi"]))])
        b.type_text("G00W-10")
        r.click("cycle")
        r.click("pos")
        seen = {"last": None}

        def settled():
            s = b.screen()
            last, seen["last"] = seen["last"], s
            return s.changed(before, zv, 2) > 0 and last is not None and s.changed(last, zv, 2) == 0
        moved = wait(settled, 15, 0.5)
        after = b.screen("1b_mdi_at_reference")
        b.check("报警" not in r.title(), "MDI G00 W-10 at the reference raises no alarm: " + r.title())
        b.check(moved, "MDI G00 W-10 at the reference: the position page's Z changed and stands")
        b.check(after.changed(before, xv, 2) == 0, "MDI G00 W-10 leaves the position page's X as it was")
        xl, zl = ink_left(after, xv), ink_left(after, zv)
        b.check(xl is not None and zl is not None and zl < xl - 10,
                "the position page's Z reads a longer number than its X (ink from x %s and %s)" % (zl, xl))

    def power_cycle(self):
        b, r = self.bed, self.road
        r.click("jog")
        self.hold(r, "xminus", 1.0)
        self.hold(r, "zminus", 1.0)
        before = self.standing(r)
        r.click("off", 1.0)
        r.click("power", 1.5)
        r.click("jog")
        b.screen("2_power_cycled")
        self.still(before, "after a power cycle")
        self.moves(r, "zminus", "after a power cycle")

    def mdi(self):
        """An MDI block run to its end, then a second one typed: never merged into the first (two
        merged blocks give one block with every word twice, an alarm)."""
        b, r = self.bed, self.road
        r.press(["mdi%d" % i for i in range(len(self.s["mdi"]))])
        for n in ("first", "second"):
            before = self.standing(r)
            b.type_text("G98G01W-10F600")
            r.click("cycle")
            seen = {"moved": 0}

            def moved():
                seen["moved"] = b.screen().changed(before, r.view, 4)
                return seen["moved"] > 20 or "报警" in r.title()
            wait(moved, 20, 0.3)
            b.check("报警" not in r.title(), "the %s MDI block runs without an alarm: %s" % (n, r.title()))
            moved = seen["moved"]
            b.check(moved > 20, "the %s MDI block moves the tool (%d samples changed)" % (n, moved))
        b.screen("3_second_mdi_block")
        # A longer block (4 s), stopped mid-run by the emergency stop once the tool moves.
        before = self.standing(r)
        b.type_text("G98G01W-20F300")
        r.click("cycle")
        wait(lambda: b.screen().changed(before, r.view, 4) > 20, 20, 0.2)
        r.click("estop")
        b.check(wait(lambda: ESTOP in r.title(), 20), "the emergency stop mid-run shown: " + r.title())
        b.screen("4_estop_mid_run")
        r.click("estop")
        b.check(wait(lambda: ESTOP not in r.title(), 20), "released, the message goes: " + r.title())
        r.click("reset")

    def short_blocks(self):
        """A program of 5,000 blocks of 0.008 mm (CAM output with fine arcs looks so) imported and
        run in AUTO: feed hold clicked 3 s into the run, the position on the screen stands within a
        second; cycle start, it goes on; the emergency stop, it stands within a second again."""
        b, r = self.bed, self.road
        r.click("edit")
        if not r.import_file("short_blocks.nc", short_block_program()):
            return
        strip = b.rect("rect", r.p["strip"])
        if not b.check(strip is not None, "the panel's title line"):
            return
        page = (strip[0], strip[1] + strip[3], strip[2], 240)  # the page under the title line
        r.click("auto")
        r.press(r.p["before_cycle"])

        def changes(gap):
            a = b.screen()
            time.sleep(gap)
            return b.screen().changed(a, page, 2)
        r.click("cycle", 0)
        if not b.check(wait(lambda: changes(0.5) > 0, 30, 0.1), "the short blocks run: the position changes"):
            return
        time.sleep(3)  # 3 s into the run, as the trainee clicks
        for key, what in (("hold", "feed hold"), ("estop", "the emergency stop")):
            b.check(changes(0.5) > 0 and "报警" not in r.title(), "before %s the run goes on: %s" % (what, r.title()))
            r.click(key, 0.5)
            n = changes(0.5)  # taken within a second of the click
            b.screen("4b_short_blocks_" + key)
            b.check(n == 0, "%s during the short blocks: the screen stands within a second (%d samples changed)"
                    % (what, n))
            if key == "hold":
                r.click("cycle", 0)
                b.check(wait(lambda: changes(0.5) > 0, 10, 0.1), "cycle start after the hold: the run goes on")
                time.sleep(1)
        r.click("estop")
        b.check(wait(lambda: ESTOP not in r.title(), 20), "released, the message goes: " + r.title())
        r.click("reset")

    def switch_panel(self):
        """Another panel picked while the machine is powered: it comes up unpowered, its power key
        works at once, the tool stands where it stood and a jog moves it."""
        b = self.bed
        other = Road(b, self.s["switch_to"])
        other.view = self.road.view
        # The view once it stands: right after the reset it can still be redrawing as a whole.
        before = self.standing(self.road)
        if not other.pick_panel():
            return
        if not b.keys:
            # The new pane was still taking its size: its keys found again, scrolled to if need be.
            if not b.check(wait(lambda: other.find_keys(), 10, 0.5), "the new panel's keys"):
                return
            other.scroll_keys_into_view()
        b.screen("5_switched")
        self.estop_at_power_on(other, "6_switched_powered")
        # The new panel's pane has its width and the view the rest: the pane's edge dragged back to
        # where it stood gives the view its width again, to be seen alike, and then the panel's.
        fitted = b.rect("rect", PANE)
        old = self.road.view[0] + self.road.view[2]
        dragged = fitted is not None and fitted[0] != old
        if dragged:
            b.check(drag_pane_to(b, old) is not None, "the pane's edge dragged to where it was")
        self.still(before, "after the panel switch")
        if dragged:
            b.check(drag_pane_to(b, fitted[0]) == fitted, "the pane's edge dragged back to the panel's width")
        other.click("jog")
        self.moves(other, "xminus", "on the new panel")
        b.screen("7_jogged")


def short_block_program(blocks=5000):
    """Incremental, from wherever the tool stands (no offsets are measured on this road): 40 mm
    towards the chuck in all, clear of the bar."""
    lines = ["O0077", "G99 M03 S600 T0101"]
    lines += ["G01 U%s W-0.008 F0.2" % ("-0.02" if i % 2 else "0.02") for i in range(1, blocks + 1)]
    lines += ["M30"]
    return ("\r\n".join(lines) + "\r\n").encode()


def main():
    name = sys.argv[6]
    bed = Bed(sys.argv[1:6], "stray_" + name)
    stray = Stray(bed, name)
    road = stray.road
    bed.start()
    try:
        if road.started() and road.pick_panel():
            bed.screen("0_picked")
            stray.estop_at_power_on(road, "1_estop_at_power_on")
            bed.check(road.reference(), "reference return: the tool stands at the reference position")
            if stray.s.get("pos"):
                stray.mdi_at_reference()
            stray.power_cycle()
            if stray.s["mdi"]:
                stray.mdi()
            if stray.s.get("hold"):
                stray.short_blocks()
            stray.switch_panel()
    finally:
        bed.close()
        bed.gif("stray_%s.gif" % name)
    bed.finish()


if __name__ == "__main__":
    main()
