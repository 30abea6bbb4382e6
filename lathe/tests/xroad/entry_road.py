#!/usr/bin/env python3
"""Wrong entries on the Caldex offset page, typed as a person types them through the X server on
the shipped Lathe.exe (the steps of panel_road.py): a value put in, then "1.2.3" on the panel's
keys, "1E3", "Y5" (no axis of the list's) and a 20-digit value on the PC keyboard, each taken with
INPUT: a box over the panel tells the entry is
refused, and once it is closed the list still shows the kept value and the input line the typed
text; the text mended, INPUT puts the number in without a box. Judged by what the panel's windows
show.

  entry_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL

Screenshots go to SHOTS/entry_<panel>_<n>.png, joined into SHOTS/entry_<panel>.gif."""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road  # noqa: E402
from xroad import Bed, wait  # noqa: E402

INPUT_LINE = 1049
OFFSET_LIST = 1120
BOX = "#32770"
# The panel's keys of "1.2.3" beside those the road knows.
KEYS = dict(two=2038, three=2039, point=2042)


class Entry:
    def __init__(self, bed, name):
        self.bed, self.road = bed, Road(bed, name)
        self.road.k.update(KEYS)

    def regions(self):
        b = self.bed
        return b.rect("rect", OFFSET_LIST), b.rect("rect", INPUT_LINE)

    def settled(self, region, what):
        """The screen once the region stands still (an input line may blink its caret: two looks
        alike half a second apart)."""
        b = self.bed
        seen = {"s": b.screen()}

        def same():
            s = b.screen()
            n = s.changed(seen["s"], region, 2)
            seen["s"] = s
            return n == 0
        b.check(wait(same, 20, 0.5), what + " stands still")
        return seen["s"]

    def looks_as(self, before, region, what):
        """The region shows again what it showed before (within a caret blink or two)."""
        b = self.bed
        return b.check(wait(lambda: b.screen().changed(before, region, 2) == 0, 20, 0.3), what)

    def box_for(self, what):
        """The refusal's box: over the panel, right of the 3-D view; closed with Return."""
        b = self.bed
        if not b.check(wait(lambda: b.rect("window", BOX) is not None, 20, 0.3), what + ": a box tells it"):
            return False
        box = b.rect("window", BOX)
        b.screen("3_" + what.split()[0].replace(".", "_"))
        b.check(box[0] + box[2] // 2 > self.road.view[0] + self.road.view[2],
                "%s: the box over the panel (box %s, view %s)" % (what, box, self.road.view))
        b.type_keys("Return")
        return b.check(wait(lambda: b.rect("window", BOX) is None, 20, 0.3), what + ": the box closed")

    def run(self):
        b, r = self.bed, self.road
        r.click("estop")
        r.click("power", 1.0)
        r.click("jog")
        r.press(r.p["offset_page"])
        lst, line = self.regions()
        if not b.check(lst is not None and line is not None, "the offset list and the input line on the screen"):
            return
        empty = self.settled(line, "the empty input line")
        b.type_text("12.5")
        r.click("input")
        b.check(wait(lambda: b.screen().changed(empty, lst, 2) > 0, 20), "12.5 put in: the list shows it")
        kept = self.settled(lst, "the list with 12.5")
        b.screen("1_kept")
        # On the panel's keys, then on the PC keyboard.
        digits = [r.key(k) for k in ("one", "point", "two", "point", "three")]

        def on_keys():
            r.show(digits)
            b.tap_keys(digits, 0.6)
        wide = "12345678901234567890"
        # Not a number; an axis letter the lathe's list has not (Y) and the mill's list measures
        # nothing with; wider than a cell shows and than the core keeps.
        for what, typing, length in (("1.2.3 on the panel's keys", on_keys, 5),
                                     ("1E3 on the PC keyboard", lambda: b.type_text("1e3"), 3),
                                     ("Y5 on the PC keyboard", lambda: b.type_text("Y5"), 2),
                                     ("20 digits on the PC keyboard", lambda: b.type_text(wide), len(wide))):
            typing()
            typed = self.settled(line, what + ": the typed text")
            b.check(typed.changed(empty, line, 2) > 0, what + ": shown in the input line")
            b.screen("2_" + what.split()[0].replace(".", "_"))
            r.click("input")
            if not self.box_for(what):
                return
            self.looks_as(kept, lst, what + ": the list still shows the kept value")
            self.looks_as(typed, line, what + ": the typed text stays in the input line")
            b.type_keys(*(["BackSpace"] * length))
            self.looks_as(empty, line, what + ": the text taken back with Backspace")
        b.type_text("7.5")
        r.click("input")
        b.check(wait(lambda: b.screen().changed(kept, lst, 2) > 0, 20), "7.5 put in: the list shows it")
        b.check(b.rect("window", BOX) is None, "a number takes no box")
        self.looks_as(empty, line, "the input line empty after a number is taken")
        b.screen("4_mended")


def main():
    name = sys.argv[6]
    bed = Bed(sys.argv[1:6], "entry_" + name)
    entry = Entry(bed, name)
    road = entry.road
    bed.start()
    try:
        if road.started() and road.pick_machine() and road.pick_panel():
            bed.screen("0_picked")
            entry.run()
    finally:
        bed.close()
        bed.gif("entry_%s.gif" % name)
    bed.finish()


if __name__ == "__main__":
    main()
