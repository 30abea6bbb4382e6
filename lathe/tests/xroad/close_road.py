#!/usr/bin/env python3
"""Closing the program with a text the store refused, driven as a person drives it through the X
server on the shipped Lathe.exe (the steps of store_road.py): the program folder's file of O0100
cannot be written while a line is typed. With the emergency stop's alarm standing the panel still
shows the program unsaved where the notice says. The frame's close box then asks before anything
closes: "keep working" calls the close off (the program still open, unsaved, taking keys, the
notice standing); "store again" while the fault lasts says that it failed; once the folder takes
the file again "store again" stores it and the program ends. Started afresh, "discard" ends the
program and leaves the file as it was. Started afresh again, another panel picked from the panel
menu asks the same before the panel goes: "keep working" leaves the panel, its text and its keys
as they were; "store again" once the folder takes the file stores it and the other panel starts.

  close_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL [discard]

Screenshots go to SHOTS/close_<panel>_<n>.png, joined into SHOTS/close_<panel>.gif; with "discard"
(the discard alone) to SHOTS/close_discard_<panel>_<n>.png and close_discard_<panel>.gif."""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from store_road import NOT_STORED, UNSAVED, Store  # noqa: E402
from panel_road import Road, menu_models, open_menus  # noqa: E402
from xroad import Bed, wait  # noqa: E402

ASKED = "的修改还没有保存"
FAILED_AGAIN = "再次保存失败"
MARK_INK = lambda p: p[0] > 200 and p[1] > 200 and p[2] < 80  # noqa: E731  the mark over an alarm
# The panel of another plug-in each road switches to, and that plug-in's file.
OTHER = {"V70B": ("C5T", "caldex.dll"), "C5T": ("V70B", "vantorv70b.dll"), "V70": ("V70B", "vantorv70b.dll")}


class Close(Store):
    def box_text(self):
        return self.bed.locate("boxtext").strip()

    def typed(self, keys):
        """A few keys on the PC keyboard into the open program, at a person's pace."""
        self.bed.xdo("key", "--delay", 200, *keys)

    def close_box(self):
        """The frame's close box clicked; true once a question stands."""
        b = self.bed
        frame = b.rect("frame")
        if not b.check(frame is not None, "the frame is there to be closed"):
            return False
        b.click_at(frame[0] + frame[2] - 14, frame[1] + 10)
        return b.check(wait(lambda: ASKED in self.box_text(), 30, 0.3),
                       "the close asks about the unsaved program first: %s" % self.box_text()[:60])

    def answer(self, keys):
        """The question answered by the keyboard; true once that box went."""
        b = self.bed
        asked = self.box_text()
        b.type_keys(*keys)
        return wait(lambda: self.box_text() != asked, 20, 0.3)

    def ended(self):
        return wait(lambda: self.bed.app.poll() is not None, 60, 0.5)

    def unsaved_under_alarm(self, before):
        """The emergency stop pressed: its alarm stands over the panel, and the unsaved mark shows
        where the notice says all the same."""
        b, r = self.bed, self.road
        title = r.title()
        r.click("estop")
        b.check(wait(lambda: r.title() != title, 20), "the emergency stop's alarm stands: %s" % r.title()[:60])
        shot = b.screen("1_alarm_unsaved")
        if self.s["name_cell"]:
            cell = self.name_cell()
            b.check(cell is not None and shot.changed(before, cell, 1) > 0,
                    "the program's name cell marks it unsaved with the alarm standing (%s)" % (cell,))
        else:
            b.check(UNSAVED in r.title(), "the title marks it unsaved with the alarm standing: %s" % r.title())
            banner = b.rect("rect", 1058)
            b.check(banner is not None and shot.share(banner, MARK_INK, 1) > 0,
                    "the mark drawn over the alarm's line (%s)" % (banner,))
        r.click("estop")

    def typed_unsaved(self):
        """O0100 made, its file unwritable, a line typed: told, unsaved. Answers the screen before."""
        b = self.bed
        if not self.create():
            return None
        wait(lambda: self.stored(100) != "", 20)
        self.to_program()
        before = b.screen()
        self.block(100)
        self.typed(self.s["typed"][:4])
        b.check(wait(lambda: NOT_STORED in self.notice(), 20), "the failed store told beside the panel")
        return before

    def keep_working_then_store(self):
        b, r = self.bed, self.road
        before = self.typed_unsaved()
        if before is None:
            return
        stored = self.stored(100)
        self.unsaved_under_alarm(before)
        # Keep working: the close called off, everything as it was, the keys still reaching it.
        if not self.close_box():
            return
        b.screen("2_asked")
        b.check(self.answer(["Escape"]) and self.box() is None, "keep working: the question goes")
        b.check(b.app.poll() is None and b.rect("frame") is not None, "keep working: the program goes on")
        b.check(NOT_STORED in self.notice(), "keep working: the notice stands")
        screen = b.rect("rect", r.p["strip"])
        page = b.screen("3_kept")
        self.typed(self.s["typed"][4:8])
        if screen:
            x, y, w, h = screen
            b.check(wait(lambda: b.screen().changed(page, (x, y + h, w, 200), 2) > 20, 10),
                    "keep working: the keys typed after show on the panel's screen")
        b.check(self.stored(100) == stored, "keep working: nothing stored")
        # Store again while the fault lasts: told that it failed, asked again.
        if not self.close_box():
            return
        self.answer(["Return"])
        b.check(wait(lambda: FAILED_AGAIN in self.box_text(), 20, 0.3),
                "store again while the folder is unwritable: told that it failed: %s" % self.box_text()[:60])
        b.screen("4_failed_again")
        b.check(b.app.poll() is None, "a failed store again closes nothing")
        # The folder mended: store again stores the text, and the program ends.
        self.unblock()
        b.type_keys("Return")
        b.check(self.ended(), "store again once the folder takes the file: the program ends")
        text = " ".join(self.stored(100).split())
        want = "".join(self.s["typed"][:3]).upper()
        b.check(want in text.replace(" ", ""), "every key stored before the program ended: %s" % text)

    def switch_box(self, other):
        """Another panel picked from the ribbon's panel tab with the pointer (family, then model);
        true once a question stands."""
        b = self.bed
        families, models = menu_models(b, "lathe")
        family = next(f for f in families if other in models[f])
        frame = b.rect("frame")
        for attempt in range(3):
            b.click_at(frame[0] + 351 + attempt, frame[1] + 47, 0.3)
            if not (wait(lambda: len(open_menus(b)) == 1, 10, 0.3) and b.menu_ready()):
                if open_menus(b):
                    b.type_keys("Escape")
                continue
            top = open_menus(b)[0]
            b.click_at(*b.menu_item_at(top, families.index(family), len(families)), settle=0.3)
            if not (wait(lambda: len(open_menus(b)) == 2, 10, 0.3) and b.menu_ready()):
                b.type_keys("Escape", "Escape")
                continue
            sub = next(m for m in open_menus(b) if m != top)
            b.click_at(*b.menu_item_at(sub, models[family].index(other), len(models[family])), settle=0.3)
            break
        return b.check(wait(lambda: ASKED in self.box_text(), 30, 0.3),
                       "picking %s asks about the unsaved program before the panel goes: %s"
                       % (other, self.box_text()[:60]))

    def system(self):
        config = os.path.join(self.bed.prog, "config.ini")
        for line in open(config, encoding="utf-8", errors="replace"):
            if line.strip().lower().startswith("system="):
                return line.split("=", 1)[1].strip().lower()
        return ""

    def switch_keep_then_store(self):
        b, r = self.bed, self.road
        other, dll = OTHER[self.name]
        before = self.typed_unsaved()
        if before is None:
            return
        stored, system = self.stored(100), self.system()
        # Keep working: the switch called off, the panel and its text as they were, keys reaching it.
        if not self.switch_box(other):
            return
        b.screen("6_switch_asked")
        b.check(self.answer(["Escape"]) and self.box() is None, "switch, keep working: the question goes")
        b.check(r.settled() and self.system() == system, "switch, keep working: the same panel")
        b.check(NOT_STORED in self.notice(), "switch, keep working: the notice stands")
        screen = b.rect("rect", r.p["strip"])
        page = b.screen("7_switch_kept")
        self.typed(self.s["typed"][4:8])
        if screen:
            x, y, w, h = screen
            b.check(wait(lambda: b.screen().changed(page, (x, y + h, w, 200), 2) > 20, 10),
                    "switch, keep working: the keys typed after show on the panel's screen")
        b.check(self.stored(100) == stored, "switch, keep working: nothing stored")
        # Store again while the fault lasts: told, asked again; once the folder is mended, stored
        # and switched.
        if not self.switch_box(other):
            return
        self.answer(["Return"])
        b.check(wait(lambda: FAILED_AGAIN in self.box_text(), 20, 0.3),
                "switch, store again while the folder is unwritable: told that it failed: %s" % self.box_text()[:60])
        self.unblock()
        b.type_keys("Return")
        b.check(wait(lambda: self.box() is None and self.system() == dll, 30, 0.3),
                "switch, store again once the folder takes the file: %s runs (%s)" % (other, self.system()))
        b.check(Road(b, other).settled(), "switch: the keys of %s on the screen" % other)
        b.screen("8_switched")
        text = " ".join(self.stored(100).split())
        want = "".join(self.s["typed"][:3]).upper()
        b.check(want in text.replace(" ", ""), "every key stored before the panel went: %s" % text)

    def discard(self):
        b = self.bed
        before = self.typed_unsaved()
        if before is None:
            return
        stored = self.stored(100)
        if not self.close_box():
            return
        b.screen("5_asked_discard")
        self.answer(["Tab", "Return"])  # "否": the second button
        b.check(self.ended(), "discard: the program ends")
        self.unblock()
        b.check(self.stored(100) == stored, "discard: the file as it was")


def main():
    name = sys.argv[6]
    # "discard": that step alone (the panel's road ends with the first, on the program it started).
    alone = sys.argv[7:] != ["discard"]
    prefix = ("close_" if alone else "close_discard_") + name
    bed = Bed(sys.argv[1:6], prefix)
    close = Close(bed, name)
    road = close.road
    try:
        steps = (close.keep_working_then_store, close.discard) if alone else (close.discard,)
        for step in steps + (close.switch_keep_then_store,):
            bed.start()
            if road.started() and road.pick_panel():
                road.click("estop")
                road.click("power", 1.0)
                step()
            close.unblock()
            bed.close()
    finally:
        close.unblock()
        bed.close()
        bed.gif(prefix + ".gif")
    bed.finish()


if __name__ == "__main__":
    main()
