#!/usr/bin/env python3
"""A trainee at work while the program store fails (the open program's file cannot be written: a
directory stands where the save writes its new file, which stops an administrator too), driven as a
person drives it through the X server on the shipped Lathe.exe (the steps of panel_road.py): a
program typed on the PC keyboard and on the panel's keys at a person's pace, every key on the
screen and, once the store works again, in the file; the failure told beside the panel while the
keys go on reaching it; a file imported over the open program, answered "否" (kept under the next
free name) and "是" (replacing it), with the store failing and then working: the program kept
unchanged, the imported text under the name chosen.

  store_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL

Screenshots go to SHOTS/store_<panel>_<n>.png, joined into SHOTS/store_<panel>.gif."""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road  # noqa: E402
from xroad import Bed, wait  # noqa: E402

# Per panel: the keys that show the open program in EDIT; the PC keys typed (xdotool key names,
# 200 ms apart) and what the program then holds; the panel's keys clicked (200 ms apart) and what
# they add; where the program's name and its unsaved mark show: the title line's text (V70B), or a
# cell the panel paints (control, and its share of the control's width from and to).
SPACED = ["m", "0", "5", "space", "s", "1", "2", "3", "space", "g", "0", "0", "space", "x", "7", "0"]
STORE = {
    # The V70B editor takes no blank.
    "V70B": dict(to_program=[], typed=SPACED, holds="M05S123G00X70", panel_keys=[2013, 2034, 2035], adds="X12",
                 name_cell=None),
    # The name in the second of the program page's six status cells.
    "C5T": dict(to_program=["prg"], typed=SPACED, holds="M05 S123 G00 X70", panel_keys=[2016, 2037, 2038],
                adds="X12", name_cell=(1064, 1 / 6, 2 / 6)),
    # A word at a time: a block's first word and EOB open its line, INSERT (Return) puts each next
    # word after the cursor's.
    "V70": dict(to_program=[],
                typed=["m", "0", "5", "semicolon", "s", "1", "2", "3", "Return", "g", "0", "0", "Return", "x", "7",
                       "0", "Return"],
                holds="M05 S123 G00 X70", panel_keys=[2013, 2034, 2035, 2049], adds="X12",
                name_cell=(1053, 0.6, 0.8)),
}
NOT_STORED = "程序无法保存"
UNSAVED = "未保存"
PART_A = b"O1234\r\nG00 X42 Z2\r\nM30\r\n"
PART_B = b"O5678\r\nG01 X30 Z-5\r\nM30\r\n"


class Store:
    def __init__(self, bed, name):
        self.bed, self.name, self.road = bed, name, Road(bed, name)
        self.s = STORE[name]
        for i, k in enumerate(self.s["panel_keys"]):
            self.road.k["typed%d" % i] = k  # found and scrolled to with the panel's other keys
        self.programs = os.path.join(bed.prog, "programs")
        self.blocks = []

    # The store failing for a program: a directory where its save writes the new file.
    def block(self, *numbers):
        for n in numbers:
            path = os.path.join(self.programs, "O%04d.cnc.tmp~" % n)
            os.mkdir(path)
            self.blocks.append(path)

    def unblock(self):
        for path in self.blocks:
            os.rmdir(path)
        self.blocks = []

    def stored(self, number):
        return self.road.stored("O%04d.cnc" % number)

    def notice(self):
        return self.bed.locate("wintext", "PanelNotice").strip()

    def box(self):
        return self.bed.rect("window", "#32770")

    def to_program(self):
        r = self.road
        r.click("edit")
        r.press(self.s["to_program"])

    def create(self):
        """O0100 made in EDIT as the trainee makes it on this panel."""
        b, r = self.bed, self.road
        r.click("edit")
        r.press(r.p["open_program"])
        if r.p.get("words"):
            b.type_text("O0100")
            b.type_keys("Return")
        elif not r.p["open_program"]:
            b.type_text(r.p.get("program_name", "O0100\n"))
            r.press(r.p.get("create_program", []))
        return b.check(wait(lambda: os.path.exists(os.path.join(self.programs, "O0100.cnc")), 20),
                       "O0100 created in EDIT")

    def name_cell(self):
        control, left, right = self.s["name_cell"]
        r = self.bed.rect("rect", control)
        return r and (r[0] + int(r[2] * left), r[1], int(r[2] * (right - left)), r[3])

    def marked(self, before, what):
        """The program's name and its unsaved mark as the panel shows them now (against `before`, a
        screenshot of the text stored): read off the title line, or its painted cell changed."""
        b, r = self.bed, self.road
        if not self.s["name_cell"]:
            b.check(UNSAVED in r.title(), "%s: the title marks the text unsaved: %s" % (what, r.title()))
            return None
        cell = self.name_cell()
        now = b.screen()
        b.check(cell is not None and now.changed(before, cell, 1) > 0,
                "%s: the program's name cell marks the text unsaved (%s)" % (what, cell))
        return now

    def unmarked(self, unsaved, what):
        b, r = self.bed, self.road
        if not self.s["name_cell"]:
            b.check(wait(lambda: UNSAVED not in r.title(), 10), "%s: the mark gone: %s" % (what, r.title()))
            return
        cell = self.name_cell()
        b.check(cell is not None and unsaved is not None and wait(lambda: b.screen().changed(unsaved, cell, 1) > 0, 10),
                "%s: the program's name cell without the mark" % what)

    def told_not_stored(self, before, what):
        """No box took the keys; the failure told beside the panel, the program marked unsaved; the
        panel's keys left free. Answers what the panel showed (for unmarked)."""
        b = self.bed
        b.check(self.box() is None, "%s: no box takes the keys" % what)
        b.check(wait(lambda: NOT_STORED in self.notice(), 10), "%s: the failure told beside the panel: %s"
                % (what, self.notice()[:40]))
        shown = self.marked(before, what)
        notice = b.rect("window", "PanelNotice")
        if notice:
            x, y, w, h = notice
            under = [k for k in self.s["panel_keys"] if x <= b.keys[k][0] < x + w and y <= b.keys[k][1] < y + h]
            b.check(not under, "%s: the notice leaves the panel's keys free (%s under it)" % (what, under))
        return shown

    def typed_while_failing(self):
        """The open program's file unwritable; a line typed on the PC keyboard and the panel's keys
        at 200 ms a key: every key reaches the program; once the store works, leaving EDIT stores
        every one of them."""
        b, r = self.bed, self.road
        before = self.stored(100)
        self.to_program()
        self.block(100)
        try:
            page = b.screen()
            b.xdo("key", "--delay", 200, *self.s["typed"])
            r.show(self.s["panel_keys"])
            b.tap_keys(self.s["panel_keys"], gap=0.2)
            wait(lambda: NOT_STORED in self.notice(), 10)
            shot = b.screen("1_typed_unsaved")
            unsaved = self.told_not_stored(page, "typed while the store fails")
            screen = b.rect("rect", self.road.p["strip"])
            if screen:
                # The page under the title line: the text typed shows there.
                x, y, w, h = screen
                b.check(shot.changed(page, (x, y + h, w, 200), 2) > 20, "the keys typed show on the panel's screen")
            b.check(self.stored(100) == before, "nothing stored while the store fails")
        finally:
            self.unblock()
        r.click("auto")
        want = [self.s["holds"], self.s["adds"]]
        wait(lambda: all(w in self.stored(100) for w in want), 20)
        text = " ".join(self.stored(100).split())
        for w in want:
            b.check(w in self.stored(100), "every key stored once the store works: %s in %s" % (w, text))
        b.check(wait(lambda: self.notice() == "", 10), "the notice gone once the text is stored")
        self.unmarked(unsaved, "stored")
        b.screen("2_stored")

    def answer(self, no):
        """The import's question answered ("否": the second button), then its "write failed" box."""
        b = self.bed
        if not b.check(wait(lambda: self.box() is not None, 20, 0.3), "the import asks about the program open"):
            return False
        b.screen("3_asked" if no else "6_asked")
        asked = self.box()
        b.type_keys(*(["Tab", "Return"] if no else ["Return"]))
        # The question goes; the next box (of another size) may stand in its place at once.
        wait(lambda: self.box() != asked, 10, 0.2)
        if not b.check(wait(lambda: self.box() is not None, 20, 0.3), "the failed store of the import told"):
            return False
        b.type_keys("Return")
        return b.check(wait(lambda: self.box() is None, 20, 0.3), "the box closed")

    def imported_while_failing(self, data, no, current, spare, kept):
        """A file imported over the open program `current` while neither it nor the next free name
        `spare` can be written; answered "否" (kept as `spare`) or "是" (replacing `current`). The
        import is shown under the name chosen, unsaved; once the store works it is stored under that
        name; `kept` (the programs the trainee keeps) never change."""
        b, r = self.bed, self.road
        chosen = spare if no else current
        what = "imported, answered %s" % ("否" if no else "是")
        before = {n: self.stored(n) for n in kept}
        cur = self.stored(current)
        self.to_program()
        page = b.screen()
        self.block(current, spare)
        unsaved = None
        try:
            path = "part_%s.nc" % ("no" if no else "yes")
            if not (r.import_file(path, data) and self.answer(no)):
                return
            b.screen("4_imported_unsaved" if no else "7_imported_unsaved")
            if not self.s["name_cell"]:
                title = r.title()
                b.check("O%04d" % chosen in title, "%s: shown under O%04d: %s" % (what, chosen, title))
            unsaved = self.told_not_stored(page, what)
            b.check(self.stored(current) == cur and self.stored(spare) == "",
                    "%s: nothing stored while the store fails" % what)
        finally:
            self.unblock()
        r.click("auto")
        line = data.decode().split("\r\n")[1]
        wait(lambda: line in self.stored(chosen), 20)
        b.check(line in self.stored(chosen), "%s: stored under O%04d once the store works: %s"
                % (what, chosen, " ".join(self.stored(chosen).split())))
        # The file's own O line (another program's name) gives way to the name it is stored under.
        first = [w for w in self.stored(chosen).replace("\r", "\n").split("\n") if w.strip() not in ("", "%")][:1]
        b.check(first and first[0].split()[0] == "O%04d" % chosen, "%s: its O line names O%04d: %s"
                % (what, chosen, first))
        for n in kept:
            b.check(self.stored(n) == before[n], "%s: O%04d kept unchanged" % (what, n))
        b.check(wait(lambda: self.notice() == "", 10), "%s: the notice gone once stored" % what)
        self.unmarked(unsaved, what)
        b.screen("5_import_stored" if no else "8_import_stored")


def main():
    name = sys.argv[6]
    bed = Bed(sys.argv[1:6], "store_" + name)
    store = Store(bed, name)
    road = store.road
    bed.start()
    try:
        if road.started() and road.pick_panel():
            road.click("estop")
            road.click("power", 1.0)
            bed.screen("0_powered")
            if store.create():
                store.typed_while_failing()
                # O0100 open: "否" keeps it and the import goes to O0101, open afterwards; "是"
                # then replaces O0101, and O0100 stays as it is.
                store.imported_while_failing(PART_A, True, 100, 101, [100])
                store.imported_while_failing(PART_B, False, 101, 102, [100])
    finally:
        bed.close()
        bed.gif("store_%s.gif" % name)
    bed.finish()


if __name__ == "__main__":
    main()
