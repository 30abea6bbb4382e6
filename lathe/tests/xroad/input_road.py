#!/usr/bin/env python3
"""What a trainee types goes in as typed, or is refused where the screen shows it, driven as a person
drives it through the X server on the shipped Lathe.exe (the steps of panel_road.py).

V70: the input line takes one address per entry. "M05 S123 G00 X70" typed on the PC keyboard in
EDIT gives M05 in the program (the line turns red at S, and stays so for what follows, until
INSERT); the panel's keys M 1 G 0 leave "M1" to be ended or cancelled; on the offset page "Z-5."
on tool 1's X cell is refused and IN changes no offset. The MDI table's view outside MDI mode takes
no word (the line names the mode to select). V70B: the MDI view reached by a second PRG in EDIT
takes no key (its prompt changes and its editor stays empty); in MDI mode the keys go in.

  input_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL

Screenshots go to SHOTS/input_<panel>_<n>.png, joined into SHOTS/input_<panel>.gif."""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road  # noqa: E402
from xroad import Bed, wait  # noqa: E402

SPACED = ["m", "0", "5", "space", "s", "1", "2", "3", "space", "g", "0", "0", "space", "x", "7", "0"]


def red(p):
    return p[0] > 180 and p[1] < 80 and p[2] < 80


class Input:
    def __init__(self, bed, name):
        self.bed, self.name, self.road = bed, name, Road(bed, name)
        self.programs = os.path.join(bed.prog, "programs")

    def keys(self, **named):
        """Keys of the panel this road clicks beyond the road's own, found with them."""
        for n, k in named.items():
            self.road.k[n] = k
        return self.road.find_keys()

    def still(self, *regions):
        """The screen once the regions have stood still for a second (a page drawn whole)."""
        b = self.bed
        seen = {"s": b.screen(), "since": time.time()}

        def quiet():
            s = b.screen()
            if any(s.changed(seen["s"], r, 2) for r in regions if r):
                seen["since"] = time.time()
            seen["s"] = s
            return time.time() - seen["since"] >= 1.0
        if not wait(quiet, 30, 0.3):
            b.log("still changing: %s" % (regions,))
        return seen["s"]

    def line_red(self):
        r = self.bed.rect("rect", 1049)
        return r is not None and self.bed.screen().share(r, red, 1) > 0

    def create(self):
        """O0100 made in EDIT on the V70: its name in the input line and INSERT."""
        b, r = self.bed, self.road
        r.click("edit")
        r.click("prg")
        b.type_text("O0100")
        b.type_keys("Return")
        return b.check(wait(lambda: os.path.exists(os.path.join(self.programs, "O0100.cnc")), 20),
                       "O0100 created in EDIT")

    def v70_words(self):
        b, r = self.bed, self.road
        b.xdo("key", "--delay", 150, *SPACED)
        b.check(wait(self.line_red, 10), "the input line shows the refused S in red")
        b.screen("1_refused_on_the_pc_keyboard")
        b.type_keys("Return")
        b.check(wait(lambda: "M05" in r.stored(), 20), "INSERT puts M05 into the program: " + " ".join(r.stored().split()))
        stored = r.stored()
        b.check(not any(w in stored for w in ("123", "X70", "M0512")), "nothing after the refused S went in: "
                + " ".join(stored.split()))
        b.check(wait(lambda: not self.line_red(), 10), "the entry ended: the line no longer red")
        # The panel's keys: M 1 G 0, then CAN.
        kept = r.stored()
        b.tap_keys([2023, 2034, 2010, 2038], gap=0.3)
        b.check(wait(self.line_red, 10), "the panel's G refused in red")
        b.screen("2_refused_on_the_panel")
        b.click(2053)
        b.check(wait(lambda: not self.line_red(), 10), "CAN ends the refused entry")
        b.check(r.stored() == kept, "nothing went into the program from the cancelled entry")

    def v70_offset(self):
        """Tool 1's X cell: "Z-5." refused, IN measures nothing: the offset list unchanged."""
        b, r = self.bed, self.road
        r.click("jog")
        r.click("oft")
        wait(lambda: b.rect("rect", 1069) is not None, 20)
        listed = b.rect("rect", 1069)
        if not b.check(listed is not None, "the offset list on the screen"):
            return
        before = self.still(listed, b.rect("rect", 1049))
        b.type_text("Z-5.")
        b.check(wait(self.line_red, 10), "the offset page's Z refused in red")
        b.screen("3_offset_refused")
        r.click("input")
        b.check(wait(lambda: not self.line_red(), 10), "IN ends the refused entry")
        after = b.screen("4_offset_kept")
        b.check(after.changed(before, listed, 2) == 0, "IN after the refused Z changes no offset on the list")

    def v70_mdi_view(self):
        """The MDI table's view in EDIT: a word typed there is refused with the line naming the mode."""
        b, r = self.bed, self.road
        r.click("edit")
        r.click("prg")
        kept = r.stored()
        page = b.screen()
        b.click(2002)  # the MDI table's soft key
        strip = b.rect("rect", r.p["strip"])
        screen = (strip[0], strip[1], strip[2], 240) if strip else r.view
        wait(lambda: b.screen().changed(page, screen, 2) > 0, 20)
        self.still(screen)
        b.type_text("X12\n")
        b.check(wait(self.line_red, 10), "the MDI table's view in EDIT refuses the word in red")
        b.screen("5_mdi_view_refused")
        b.check(r.stored() == kept, "EOB in the MDI table's view put nothing into the program")
        b.click(2053)
        b.check(wait(lambda: not self.line_red(), 10), "CAN clears the sign")

    def v70_work_coordinates(self):
        """设置3, the work coordinates: "X10Z5" shows X10 in the line's own colour and the refused
        Z after it in red; IN measures X with 10 and ends the entry."""
        b, r = self.bed, self.road
        if not self.keys(set=2047, f3=2004):
            return
        r.click("set")
        r.click("f3")
        line = b.rect("rect", 1049)
        if not b.check(line is not None and b.rect("rect", 1102) is not None, "the work coordinates and the input line"):
            return
        table = b.rect("rect", 1102)
        b.type_text("X10Z5")
        b.check(wait(self.line_red, 10), "the refused Z in red")
        s = b.screen("6_work_refused")
        own = [x for x in range(line[0], line[0] + line[2]) for y in range(line[1], line[1] + line[3])
               if min(s.at(x, y)) > 200]
        reds = [x for x in range(line[0], line[0] + line[2]) for y in range(line[1], line[1] + line[3])
                if red(s.at(x, y))]
        b.check(own and reds and max(own) < min(reds),
                "the entry X10 in the line's own colour, the refused Z in red after it")
        r.click("input")
        b.check(wait(lambda: not self.line_red(), 10), "IN ends the refused entry")
        b.check(wait(lambda: b.screen().changed(s, table, 2) > 0, 10), "IN measured the X the line showed taken")
        b.screen("7_work_measured")

    def v70b_mdi_view(self):
        """EDIT, PRG again from the directory: the MDI view. Keys typed there outside MDI mode change
        its prompt and leave its editor as it was; in MDI mode they go in."""
        b, r = self.bed, self.road
        r.click("edit")
        r.click("prg")
        wait(lambda: b.rect("rect", 1064) is not None and b.rect("rect", 1067) is not None, 20)
        prompt, editor = b.rect("rect", 1064), b.rect("rect", 1067)
        if not b.check(prompt is not None and editor is not None, "the MDI view's prompt and editor on the screen"):
            return
        shown = self.still(prompt, editor)
        b.type_text("G00X1\n")
        b.check(wait(lambda: b.screen().changed(shown, prompt, 1) > 0, 10), "the prompt names the mode to select")
        typed = b.screen("1_mdi_view_refused")
        b.check(typed.changed(shown, editor, 1) == 0, "the MDI editor took no key outside MDI mode")
        r.click("mdi")
        b.check(wait(lambda: b.screen().changed(shown, prompt, 1) == 0, 10), "MDI mode sets the prompt back")
        b.type_text("G00X1")
        b.check(wait(lambda: b.screen().changed(shown, editor, 1) > 20, 10), "in MDI mode the keys go in")
        b.screen("2_mdi_mode_typed")


def main():
    name = sys.argv[6]
    bed = Bed(sys.argv[1:6], "input_" + name)
    road = Input(bed, name)
    bed.start()
    try:
        if road.road.started() and road.road.pick_panel():
            road.road.click("estop")
            road.road.click("power", 1.0)
            bed.screen("0_powered")
            if name == "V70":
                if road.keys(oft=2042, mdi=3033, m=2023, one=2034, g=2010, zero=2038, can=2053) and road.create():
                    road.v70_words()
                    road.v70_offset()
                    road.v70_mdi_view()
                    road.v70_work_coordinates()
            elif road.keys(prg=2041, mdi=3033):
                road.v70b_mdi_view()
    finally:
        bed.close()
        bed.gif("input_%s.gif" % name)
    bed.finish()


if __name__ == "__main__":
    main()
