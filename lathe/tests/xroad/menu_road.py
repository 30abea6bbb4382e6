#!/usr/bin/env python3
"""Menus opened while a program runs, as a trainee opens them through the X server on the shipped
Lathe.exe: the machine menu ("机床"), the panel menu ("数控系统" and its family's submenu) and the
3-D view's context menu, each opened and closed once a round, thirty rounds during one run. After
every round the run must go on: the panel's position page still changing and the view still drawn
and moving (the coolant flies while the program runs). A program whose threads met over one X
connection froze for good here.

  menu_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL [ROUNDS]

Screenshots go to SHOTS/menus_<panel>_<n>.png, joined into SHOTS/menus_<panel>.gif."""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road, open_menus  # noqa: E402
from xroad import Bed, view_drawn, wait  # noqa: E402

MACHINE_TAB, PANEL_TAB, TAB_Y = 288, 351, 47  # the ribbon's tabs, placed by the bed's fonts


def slow_program(blocks=40):
    """Incremental from the reference, clear of the bar: the tool swings 2 mm across and back,
    0.1 mm further towards the chuck each block, at 6 mm a minute (about twenty seconds a block),
    with the coolant on so that the view moves all the while."""
    lines = ["O0079", "G99 M03 S600 T0101", "M08"]
    lines += ["G01 U%s W-0.1 F0.01" % ("-4." if i % 2 else "4.") for i in range(1, blocks + 1)]
    lines += ["M09", "M30"]
    return ("\r\n".join(lines) + "\r\n").encode()


class Menus:
    def __init__(self, bed, name):
        self.bed, self.road = bed, Road(bed, name)
        self.page = None

    def menus(self):
        return open_menus(self.bed)

    def open_close(self, what, open_it):
        """Opens a menu as a person does and closes it with Escape; whether both were seen."""
        b = self.bed
        for attempt in range(3):
            open_it(attempt)
            if wait(lambda: self.menus(), 10, 0.1):
                break
        else:
            b.screen("%s_not_opened" % what.replace(" ", "_").replace("'", ""))
            return b.check(False, "%s opens during the run" % what)
        time.sleep(0.2)  # open long enough to be placed and drawn over the running view
        # Escape closes one level (a submenu first).
        for _ in range(6):
            open_now = len(self.menus())
            if not open_now:
                break
            b.type_keys("Escape")
            wait(lambda: len(self.menus()) < open_now, 3, 0.1)
        if self.menus():
            b.log("still open: %s; %s" % (self.menus(), b.x_input()))
            b.screen("%s_not_closed" % what.replace(" ", "_").replace("'", ""))
        return b.check(not self.menus(), "%s opened and closed during the run" % what)

    def machine_menu(self, attempt):
        frame = self.bed.rect("frame")
        self.bed.click_at(frame[0] + MACHINE_TAB + attempt, frame[1] + TAB_Y, 0)

    def panel_menu(self, attempt):
        b = self.bed
        frame = b.rect("frame")
        b.click_at(frame[0] + PANEL_TAB + attempt, frame[1] + TAB_Y, 0)
        # Its first family's submenu too: the deepest placing a person makes there.
        if wait(lambda: len(self.menus()) == 1, 10, 0.1):
            top = self.menus()[0]
            b.click_at(top[0] + top[2] // 2, top[1] + 3 + 9, 0)
            wait(lambda: len(self.menus()) == 2, 3, 0.1)

    def context_menu(self, attempt):
        b, view = self.bed, self.road.view
        x, y = view[0] + view[2] // 2 + attempt * 7, view[1] + view[3] // 2
        b.xdo(*(b.move(x, y) + ["click", 3]))
        b.pointer = (x, y)

    def going_on(self, n):
        """The run goes on: within a few seconds the panel's page and the view both change, and
        the view is drawn (not the grey behind it)."""
        b, view = self.bed, self.road.view
        first = b.screen()
        seen = {}

        def moved():
            s = b.screen()
            seen["page"] = s.changed(first, self.page, 2)
            seen["view"] = s.changed(first, view, 4)
            seen["drawn"] = view_drawn(s, view)
            return seen["page"] > 0 and seen["view"] > 0 and seen["drawn"]
        ok = wait(moved, 20, 0.25)
        b.check(ok, "round %d: the run goes on (page %d, view %d samples changed, view drawn %s)"
                % (n, seen["page"], seen["view"], seen["drawn"]))
        return ok

    def run(self, rounds):
        b, r = self.bed, self.road
        r.click("edit")
        if not r.import_file("menus.nc", slow_program()):
            return
        strip = b.rect("rect", r.p["strip"])
        if not b.check(strip is not None, "the panel's title line"):
            return
        self.page = (strip[0], strip[1] + strip[3], strip[2], 240)  # the page under the title line
        r.click("auto")
        r.press(r.p["before_cycle"])
        r.click("cycle", 0)
        if not b.check(wait(lambda: self.going_on(0), 60, 0.5), "the program runs"):
            return
        b.screen("1_running")
        kinds = (("the machine menu", self.machine_menu), ("the panel menu", self.panel_menu),
                 ("the view's context menu", self.context_menu))
        for n in range(1, rounds + 1):
            for what, open_it in kinds:
                self.open_close("round %d: %s" % (n, what), open_it)
            if not self.going_on(n):
                b.screen("2_stood_still")
                b.log("the windows, top first:\n%s\n%s" % (b.locate("stack"), b.x_input()))
                b.log("the program's threads:\n%s\n%s" % (b.backtrace(), b.native_stacks()))
                return
        b.screen("3_after_the_menus")
        r.click("reset")


def main():
    name = sys.argv[6]
    rounds = int(sys.argv[7]) if len(sys.argv) > 7 else 30
    managed = bool(os.environ.get("LATHE_DISPLAY"))
    bed = Bed(sys.argv[1:6], "menus_%s%s" % (name, "_managed" if managed else ""))
    menus = Menus(bed, name)
    road = menus.road
    bed.start()
    try:
        if road.started() and road.pick_panel():
            road.power_and_reference()
            menus.run(rounds)
    finally:
        bed.close()
        bed.gif("menus_%s%s.gif" % (name, "_managed" if managed else ""))
    bed.finish()


if __name__ == "__main__":
    main()
