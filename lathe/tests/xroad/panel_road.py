#!/usr/bin/env python3
"""Every panel a trainee can pick carries a part from start to finish, driven as a person drives it:
pointer presses, holds and releases and keys through the X server (xdotool) on the shipped
Lathe.exe, judged by what the screen shows (X screenshots) and what the program's windows say
(xroad_locate.exe reads the window tree as any outside tool may).

  panel_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL

One road, one table: PANELS describes each panel (the family and model in the panel menu, where
its keys are, how its pages are reached, where it shows the part count); the steps are the same
for all. Screenshots go to SHOTS/road_<panel>_<n>.png, joined into SHOTS/road_<panel>.gif."""
import json
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xroad import Bed, changed_box, view_drawn, wait  # noqa: E402

# The plug-ins of the program folder: the family each puts in the panel menu and its models in
# menu order, on the lathe and on the milling machine (the link to a hardware panel is off).
PLUGINS = {
    "caldex.dll": ("CALDEX", ["C5T"], ["C5M"]),
    "vantorv70.dll": ("Vantor", ["V70"], ["V70"]),
    "vantorv70b.dll": ("Vantor", ["V50E", "V70B", "V70C", "V70TI"], ["V70MI"]),
}

# Keys of the Vantor panels of the V70B plug-in (control ids).
VANTOR_KEYS = dict(estop=3049, power=3050, edit=3031, auto=3032, jog=3036, xplus=3025, xminus=3027,
                   zplus=3022, zminus=3030, oft=2042, input=2051, reset=3006, cycle=3047,
                   )
VANTOR = dict(
    keys=VANTOR_KEYS,
    # The reference return: the mode key, then each axis's plus key.
    ref=["ref", "xplus", "zplus"],
    # The X and Z reference lamps, green when lit (the V70TI's are items of a strip: none here).
    lamps=[4000, 4002],
    # "0.3" on the panel's keys: the point is the second of its key's characters ("<", ".", ">").
    mend=[2038, 2039, 2039, 2036],
    strip=1053,  # the title line; its page's window text is what the line shows
    # The run-information table and the part-count cell in it (rows, columns, row, column).
    parts=(1054, 7, 2, 5, 1),
    machine="lathe",
    # The keys that show the offset page from JOG, and that open the program in EDIT.
    offset_page=["oft"],
    # The offset page's list and the absolute and relative tables of the position pane beside it.
    offset_list=1069, position_tables=[1076, 1077],
    open_program=[],
    # Keys pressed in AUTO before cycle start (the page that shows the part count).
    before_cycle=[],
)
# "layout": where the power key lies from the emergency stop (left, down) in the bed's pixels.
PANELS = {
    # The V70B road also opens a dialog of the host over the view, and the view's context menu.
    # Its program roughs with G71 and finishes with G70: the run-information page's modal block
    # shows the finishing pass's own G01 and F0.1, and the spindle stopped after M30.
    "V70B": dict(VANTOR, keys=dict(VANTOR_KEYS, ref=3034), layout=(683, 252), dialog=True,
                 program=["G99T0101M03S1000G00X54Z2", "G71U2R0.5", "G71P10Q20U0.4W0.1F", "N10G00X40",
                          "G01Z-10F0.1", "N20X54", "G70P10Q20", "G00X200Z100", "M30"],
                 mended="G71P10Q20U0.4W0.1F0.3", modal_block=1322,
                 # After the road: a refused offset entry and a program imported under a new name.
                 entry_refused=True, imports=["renamed"]),
    "V70C": dict(VANTOR, keys=dict(VANTOR_KEYS, ref=3034), layout=(728, 252)),
    "V70TI": dict(VANTOR, keys=dict(VANTOR_KEYS, ref=3034), lamps=[], layout=(728, 164)),
    # No reference mode: a machine-zero key for each axis.
    # Program names are typed as digits into the input line; IN creates the program.
    "V50E": dict(VANTOR, keys=dict(VANTOR_KEYS, zero_x=2056, zero_z=1062), ref=["zero_x", "zero_z"],
                 mend=[2038, 2039, 2036], parts=(1330, 8, 2, 6, 1), layout=(749, 114),
                 program_name="0100", create_program=["input"]),
    # Caldex on the flat-bed lathe: the program page is PRG in EDIT, a new program its number typed
    # into the file popup; the offset page shows the wear set first, F2 the length set; the alarm
    # shows on the status line, the part count on the position page's band.
    "C5T": dict(
        keys=dict(estop=3049, power=3050, edit=3031, auto=3032, jog=3036, ref=3034, xplus=3025, xminus=3027,
                  zplus=3022, zminus=3030, ofs=2070, f1=2002, f2=2003, input=2053, reset=2043, cycle=3053,
                  prg=2069, pos=2068, one=2037, zero=2041, sk3=2004, sk4=2005, sk5=2006, sk6=2007, sk7=2008,
                  sk8=2009, soft_back=2001),
        ref=["ref", "xplus", "zplus"], lamps=[],
        # "0.3": 0, the point, 3.
        mend=[2041, 2042, 2039],
        strip=1053, strips=True,
        parts=(8005, 1, 2, 0, 1),
        machine="lathe", layout=None,
        offset_page=["ofs", "f2"],
        # The soft-key bar (its labels, eight cells) and the soft keys under it, left arrow first.
        soft_bar=(1021, ["f1", "f2", "sk3", "sk4", "sk5", "sk6", "sk7", "sk8"], "soft_back"),
        # "100" in the file popup (a second "0" a second after the first: else it is its second tap).
        open_program=["prg", "f1", "one", "zero", 1.1, "zero", "f1"],
        before_cycle=["pos"],
        # After the road: PC typing at speed into the program, an edit the programs folder does not
        # take, and imports (a good file under a new name, an empty file, a binary file).
        typing=True, unwritable=True, imports=["renamed", "empty", "binary"]),
    # The V70 (its own plug-in): its title line paints its cells, the alarm is its own window text;
    # the input line holds one word: a block's first word and EOB open the block's line, the other
    # words go in after the cursor's word with INSERT; the mend replaces the F word (CHG makes the
    # INSERT key ALTER).
    "V70": dict(
        VANTOR,
        keys=dict(VANTOR_KEYS, ref=3034, input=2054, cycle=3048, prg=2041, pos=2040, right=3004,
                  back=2001, f1=2002, f2=2003, f3=2004, f4=2005, f5=2006, more=2007, par=2043, set=2047),
        # Every page it builds, by the mouse: the keys, then a control of the page on the screen.
        pages=[(["par"], 1083, "parameter page by PAR"), (["back", "more", "f2"], 1084, "graphics page"),
               (["back", "more", "f5"], 1097, "switch page"), (["back", "back", "f4"], 1083, "parameter page by F4"),
               (["set", "f1"], 1098, "设置1"), (["f2"], 1101, "设置2"), (["f3"], 1102, "设置3")],
        # The power key above the emergency stop, far to its left.
        layout=(588, -263), own=True,
        # Its offset list marks the cursor row white and shows the machine's position in a line
        # of its own: the Vantor look checks do not apply.
        offset_list=None,
        # Its input measures the offset cell under the cursor: the Z cell is next to the X cell.
        offset_next=["right"],
        open_program=["prg"], words=True,
        # The position page was shown for the part count: PRG shows the directory first, then the
        # program (the cursor at its start since cycle start reloaded it).
        mend_page=["prg", "prg"],
        to_mend=["Down", "Down", "Down", "Right", "Right"],
        mend=[2017, 2038, 2039, 2036, 2052, 2049],
        parts=(1059, 1, 1, 0, 0),
        before_cycle=["pos"]),
}
# Caldex on the milling machine: the C5T's keys; a fresh mill's own magazine holds a 10 mm end mill
# as tool 1 in its spindle. The tool is located over the block's centre (the block stands in the middle of
# the travel, away from the reference) and touches its top with Z down, its length goes in as H on
# the offset page (its list opens on tool 1's H; typed, so no return to the reference), the
# program mills from the centre and back, the groove shows in the 2-D view.
PANELS["C5M"] = dict(
    PANELS["C5T"], machine="mill", offset_page=["ofs"], locate=True, groove=True,
    # HOME, then +X, +Y and +Z: each plus key's lamp stays lit for its axis's reference point.
    keys=dict(PANELS["C5T"]["keys"], yplus=3023), ref=["ref", "xplus", "yplus", "zplus"], lamps=[4030, 4029, 4040],
    touch=[("zminus", None)], offsets=["-100."], imports=[], unwritable=False,
    # A step 10 mm deep along the block's front edge (work Y-25, facing the view), 50 mm long; a
    # groove 2 mm deep across the top; back over the centre, where it was located before the run.
    program=["G90G95G54G43H1M03S1000", "G00X-60Y-25Z5", "G01Z-10F", "X-10", "G00Z5", "X-30Y5", "G01Z-2",
             "X30", "G00Z10", "X0Y0", "M30"],
    mended="G01Z-10F0.3")

# Where each machine's part is in the 3-D view as it opens, as shares of the view (x0, y0, x1, y1).
MACHINES = {"lathe": (0.36, 0.48, 0.46, 0.55), "mill": (0.45, 0.52, 0.55, 0.65)}
# The item of the ribbon's machine menu ("机床") of a machine other than the one the program starts on.
MACHINE_MENU = {"mill": 2}

# The shortest program that still cuts: one pass along the bar and back. The fourth line's feed
# word is left without its value, read off the panel as an alarm and mended on the panel's keys.
PROGRAM = ["G99T0101M03S1000", "G00X54Z2", "G01X46F", "Z-20", "X54", "G00X200Z100", "M30"]
# Rows may give their own: the touch (keys held in JOG, seconds or None: until the alarm; whether
# the touch moves the tool), the offsets typed on the offset page (each taken with INPUT), the
# program and its fourth line mended.
ROAD = dict(touch=[("zminus", 5.5), ("xminus", None)], touch_moves=True, offsets=["X200.", "Z100."],
            program=PROGRAM, mended="G01X46F0.3")



def menu_models(b, machine):
    """The panel menu's families and their models in menu order (the plug-ins' files in order)."""
    families, models = [], {}
    for f in sorted(os.listdir(os.path.join(b.prog, "sysdlls")), key=str.lower):
        row = PLUGINS.get(f.lower())
        if row is None:
            continue
        if row[0] not in families:
            families.append(row[0])
        models.setdefault(row[0], []).extend(row[1] if machine == "lathe" else row[2])
    return families, models


def open_menus(b):
    """The popup menus on the screen (x, y, w, h)."""
    return [tuple(int(v) for v in line.split()) for line in b.locate("windows", "#32768").splitlines()
            if len(line.split()) == 4]


class Road:
    def __init__(self, bed, name):
        self.bed, self.name, self.p = bed, name, dict(ROAD, **PANELS[name])
        self.k = self.p["keys"]
        self.view = None

    def key(self, name):
        return self.k[name]

    def click(self, name, settle=0.4):
        self.show([self.key(name)])
        self.bed.click(self.key(name), settle)

    def title(self):
        if self.p.get("own"):
            # The line's own window text (the V70 title line paints its cells itself).
            return self.bed.locate("own", self.p["strip"]).strip()
        if self.p.get("strips"):
            # Every line with the strip's id (the Caldex title and its status line share it).
            return " | ".join(self.bed.locate("texts", self.p["strip"]).split("\n")).strip(" |")
        return self.bed.text(self.p["strip"])

    def press(self, names):
        # Keys by name; a number is a pause in seconds.
        for n in names:
            if isinstance(n, (int, float)):
                time.sleep(n)
            else:
                self.click(n)

    def lit(self, screen, lamp):
        # An axis lamp on: green about its middle.
        x, y = self.bed.keys[lamp]
        return screen.share((x - 8, y - 8, 17, 17), lambda p: p[1] > 150 and p[1] > p[0] + 60, 1) > 0.05

    def find_keys(self):
        return self.bed.find_keys(list(self.k.values()) + self.p["mend"] + self.p["lamps"])

    def reference(self, again=False):
        """The reference return, done once the tool has come and stands still in the view with the
        axes' lamps lit where the panel has them (they stay lit after the first return, so a
        return again waits to see the tool move first, and ends where the first one did). Still
        means unchanged for two seconds: a busy machine may draw the view seldom."""
        b = self.bed
        first = b.screen()
        for k in self.p["ref"]:
            self.click(k)
        seen = {"last": first, "moved": False, "since": time.time()}
        start = time.time()
        home = getattr(self, "home", None) if again else None

        def done():
            s = b.screen()
            step = s.changed(seen["last"], self.view, 4)
            seen["moved"] = seen["moved"] or step > 0
            seen["last"] = s
            if step:
                seen["since"] = time.time()
            # A first return may find the tool there already: it then stands still a while.
            came = seen["moved"] or (not again and time.time() - start > 2.5)
            seen["box"] = changed_box(s, first, self.view, 4) if step else None
            there = home is None or s.changed(home, self.view, 4) < 60
            return (came and time.time() - seen["since"] >= 2.0 and there
                    and all(self.lit(s, lamp) for lamp in self.p["lamps"]))
        ok = wait(done, 60, 0.5)
        if not ok:
            b.log("still changing in the view: %s" % (seen.get("box"),))
        elif not again:
            self.home = seen["last"]
        return ok

    def part_place(self):
        """Where the machine's bar is in the 3-D view as it opens (x, y, w, h)."""
        x, y, w, h = self.view
        fx0, fy0, fx1, fy1 = MACHINES[self.p["machine"]]
        return (x + int(w * fx0), y + int(h * fy0), int(w * (fx1 - fx0)), int(h * (fy1 - fy0)))

    # Steps.
    def started(self):
        b = self.bed
        if not b.check(wait(lambda: b.rect("frame") is not None and b.find_keys([self.k["estop"]]), 120, 1.0),
                       "the main window and a panel"):
            return False
        if not b.check(wait(lambda: b.rect("render") is not None, 120, 1.0), "the 3-D view's window"):
            return False
        # Its place once the frame has its own: under a window manager the frame may still be
        # getting maximized when the view appears.
        wait(settled_frame(b, "render"), 20, 1.0)
        self.view = b.rect("render")
        b.log("the 3-D view at %s" % (self.view,))
        return b.check(wait(lambda: view_drawn(b.screen(), self.view), 90, 1.0), "the machine drawn in the view")

    def pick_machine(self):
        """A machine other than the first: picked from the ribbon's machine menu ("机床"; its place is
        fixed by the bed's fonts) with the pointer. The panel menu then offers that machine's
        models."""
        item = MACHINE_MENU.get(self.p["machine"])
        if item is None:
            return True
        b = self.bed
        # The menu lists the catalogue's machines.
        machines = [k for k in json.load(open(os.path.join(b.prog, "machines.json"), encoding="utf-8"))
                    if k.startswith("machine")]
        frame = b.rect("frame")
        before = b.screen()
        picked = False
        for attempt in range(6):
            # The menu opens once the frame takes commands (a machine still loading ignores it).
            b.click_at(frame[0] + 288 + attempt % 3, frame[1] + 47, 0.3)
            if not (wait(lambda: b.rect("window", "#32768") is not None, 3, 0.3) and b.menu_ready()):
                continue
            b.click_at(*b.menu_item_at(b.rect("window", "#32768"), item, len(machines)), settle=0.5)
            # A busy machine takes a while over loading the other machine's models.
            picked = wait(lambda: b.screen().changed(before, self.view, 8) > 2000, 60, 1.0)
            break
        if not b.check(picked, "the %s picked from the machine menu" % self.p["machine"]):
            b.screen("0_no_machine")
            return False
        b.screen("0_machine")
        return True

    def pick_panel(self):
        """The ribbon's panel tab ("数控系统"; its place is fixed by the bed's fonts), the family, the
        model, by the keyboard: the menu lists the plug-ins' families in the order of their files."""
        b = self.bed
        families, models = menu_models(b, self.p["machine"])
        family = next(f for f in families if self.name in models[f])
        frame = b.rect("frame")

        def menus():
            return open_menus(b)

        picked = False
        for attempt in range(3):
            # The menu opens once the frame takes commands (a machine still loading ignores it).
            b.click_at(frame[0] + 351 + attempt, frame[1] + 47, 0.3)
            if not (wait(lambda: len(menus()) == 1, 3, 0.3) and b.menu_ready()):
                continue
            top = menus()[0]
            b.click_at(*b.menu_item_at(top, families.index(family), len(families)), settle=0.3)
            if not (wait(lambda: len(menus()) == 2, 3, 0.3) and b.menu_ready()):
                b.type_keys("Escape", "Escape")
                continue
            sub = next(m for m in menus() if m != top)
            b.click_at(*b.menu_item_at(sub, models[family].index(self.name), len(models[family])), settle=0.3)
            # The new panel's keys, at their places once the pane has taken its size.
            picked = wait(lambda: self.find_keys() and self.is_this_panel(), 10, 0.5)
            if picked:
                break
        picked = picked and self.settled()
        if not b.check(picked, "%s picked from the panel menu (%s > %s)" % (self.name, family, self.name)):
            return False
        # The pane takes the panel's width: the view is where the frame has put it now.
        wait(settled_frame(b, "render"), 20, 0.5)
        self.view = b.rect("render") or self.view
        return self.scroll_keys_into_view()

    def settled(self, seconds=20):
        """The panel's keys found twice at the same places: the pane has taken its size."""
        seen = {}

        def same():
            if not (self.find_keys() and self.is_this_panel()):
                seen.clear()
                return False
            was, seen["keys"] = seen.get("keys"), dict(self.bed.keys)
            return was == seen["keys"]
        return wait(same, seconds, 0.2)

    def scroll_keys_into_view(self):
        """A panel wider than its pane (the Caldex) keeps keys beyond the screen's right edge: the
        pane's scroll bar (under the panel, above the frame's status bar) paged right for them and
        back left for the keys the right page hides, as a person scrolls to the key wanted."""
        b = self.bed
        self.width = b.screen().w
        self.frame = b.rect("frame")
        self.side = "left"
        self.places = {"left": dict(b.keys)}
        if all(x < self.width - 4 for x, _ in b.keys.values()):
            return True
        self.scroll("right")
        ok = all(x < self.width - 4 for x, _ in b.keys.values())
        return b.check(ok, "the panel's right keys on the screen after scrolling its pane: %s" % b.keys)

    def scroll(self, side):
        b = self.bed
        frame = self.frame
        y = frame[1] + frame[3] - 40
        # The track beside the thumb: next to the right arrow, or next to the left arrow (the
        # pane begins at the 3-D view's right edge).
        x = min(frame[0] + frame[2], self.width) - 50 if side == "right" else self.view[0] + self.view[2] + 35
        if side in self.places:
            # A page seen before: its keys are where they were.
            b.click_at(x, y, 0.5)
            b.keys.clear()
            b.keys.update(self.places[side])
            self.side = side
            return
        for attempt in range(3):
            b.click_at(x, y, 0.5)
            self.find_keys()
            if side == "left" and b.keys == self.places["left"]:
                break
            if side == "right" and all(px < self.width - 4 for px, _ in b.keys.values()):
                break
        self.places[side] = dict(b.keys)
        self.side = side

    def show(self, ids):
        # The pane's page where these keys are all on the screen.
        if len(getattr(self, "places", {})) < 2:
            return
        side = "right" if any(self.places["left"][i][0] >= self.width - 4 for i in ids) else "left"
        if side != self.side:
            self.scroll(side)

    def is_this_panel(self):
        # Panels of one plug-in share key ids: the place of the power key from the emergency stop,
        # in the panel's own proportions, tells them apart.
        if self.p["layout"] is None:
            return True  # the only panel of its family on the machine
        (ex, ey), (px, py) = self.bed.keys[self.k["estop"]], self.bed.keys[self.k["power"]]
        dx, dy = self.p["layout"]
        return py != ey and abs((ex - px) / (py - ey) - dx / dy) < 0.03 * abs(dx / dy)

    def power_and_reference(self):
        b = self.bed
        self.click("estop")
        b.check(view_drawn(b.screen(), self.view), "the view still drawn after the first click on the panel")
        self.click("power", 1.0)
        ok = self.reference()
        s = b.screen("2_referenced")
        self.referenced = s
        b.check(ok, "reference return: the tool stands at the reference position")
        if not b.check(view_drawn(s, self.view), "the view still drawn after the reference return"):
            print(b.locate("stack"))

    def pages(self):
        """Every page of the panel reached with the mouse alone (the V70's soft keys under its screen,
        its PAR key): a control of the page on the screen after its keys."""
        b = self.bed
        for keys, control, what in self.p.get("pages", []):
            self.press(keys)
            b.check(wait(lambda: b.rect("rect", control) is not None, 20), "%s shown (%s)" % (what, " ".join(keys)))

    def soft_keys(self):
        """Each soft key whole under its label (below the bar, within the label's cell) and taking a
        click there: a label key changes the captions, the left arrow brings the first ones back."""
        if not self.p.get("soft_bar"):
            return
        b = self.bed
        bar_id, keys, back = self.p["soft_bar"]
        self.show([self.key(k) for k in keys + [back]])
        bar = b.rect("rect", bar_id)
        if not b.check(bar is not None, "the soft-key bar on the screen"):
            return
        x, y, w, h = bar
        for i, k in enumerate(keys):
            r = b.rect("rect", self.key(k))
            whole = r is not None and r[1] >= y + h
            under = r is not None and x + w * i // len(keys) <= r[0] + r[2] // 2 < x + w * (i + 1) // len(keys)
            b.check(whole and under, "soft key %d whole under its label (key %s, bar %s)" % (i + 1, r, bar))
        first = b.screen()
        for i in range(4):
            self.click(keys[i])
            b.check(wait(lambda: b.screen().changed(first, bar, 2) > 0, 20), "soft key %d under its label acts" % (i + 1))
            self.click(back)
            b.check(wait(lambda: b.screen().changed(first, bar, 2) == 0, 20), "the left arrow back to the first labels")
        # The label itself takes the click too.
        b.click_at(x + w // 16, y + h // 2)
        b.check(wait(lambda: b.screen().changed(first, bar, 2) > 0, 20), "a click on the first label acts as its key")
        self.click(back)

    def touch(self):
        """JOG from the reference position toward the part: -Z past the face, then -X until the tool
        touches the bar with the spindle stopped: ALM 601 (a manual move's) at the touch."""
        b = self.bed
        self.click("jog")
        located = self.locate_centre() if self.p.get("locate") else None
        for key, seconds in self.p["touch"]:
            self.show([self.key(key)])
            if seconds is None:
                b.press_until(self.key(key), lambda: "601" in self.title(), 15)
            else:
                b.hold(self.key(key), seconds)
        t = self.title()
        b.screen("3_touched")
        b.check("601" in t and "手动移动撞上工件" in t, "the touch raises ALM 601 on the panel: " + t)
        self.click("reset")
        b.check(wait(lambda: "报警" not in self.title(), 20), "RESET clears the alarm on the panel")
        if self.p["machine"] == "mill":
            # The head came down with Z to the block: what changed in the view since the reference
            # (the alarm's banner gone) is as wide as the head, and its upper part moved down.
            seen = {}

            def lower():
                seen["shift"], seen["box"] = moved_down(located or self.referenced, b.screen(), self.view)
                return seen["shift"] > (0 if located else 4)
            b.check(wait(lower, 20, 1.0), "the head drawn lower at the touch than at the reference (moved %s px, "
                    "what changed: %s)" % (seen.get("shift"), seen.get("box")))

    def locate_centre(self, least=500):
        """定位到中心 from the view's context menu (the location submenu, third item from the bottom):
        the head comes over the block's centre, inside the travel: no alarm. The screen then. From
        the reference the head travels far (least: samples changed in the view), from the block's
        top 10 mm up."""
        b = self.bed
        before = settle_view(b, self.view)
        chosen = context_command(b, self.view, ["Up", "Up", "Up", "Right", "Return"])
        moved = wait(lambda: b.screen().changed(before, self.view, 4) > least, 60, 0.5)
        after = settle_view(b, self.view)
        b.screen("3_located")
        t = self.title()
        b.check(chosen and moved and "报警" not in t,
                "定位到中心 brings the head over the block with no alarm (%s): %s" % (after.changed(before, self.view, 4), t))
        return after

    def offsets(self):
        # Back to the reference position; tool 1's offsets put in there on the offset page.
        b = self.bed
        # A touch that did not move the tool leaves it at the reference: nothing to see coming back.
        if not self.p.get("locate"):
            b.check(self.reference(again=self.p["touch_moves"]), "back at the reference position")
        b.log("offsets")
        self.click("jog")
        self.press(self.p["offset_page"])
        for i, value in enumerate(self.p["offsets"]):
            if i:
                self.press(self.p.get("offset_next", []))
            b.type_text(value)
            self.click("input")
        s = b.screen("4_offsets")
        if self.p.get("offset_list"):
            self.offset_page_drawn(s)

    def offset_page_drawn(self, s):
        """The offset list shows its rows (not a blank white box) and the position pane beside it
        the axes' values: ink, other than the table's own colour, in the value column of the X
        and Z rows of each table."""
        b = self.bed
        r = b.rect("rect", self.p["offset_list"])
        if b.check(r is not None, "the offset list on the screen"):
            white = s.share(r, lambda p: p == (255, 255, 255), step=2)
            b.check(white < 0.05, "the offset list drawn (%.2f of it blank white)" % white)
        for table in self.p["position_tables"]:
            t = b.rect("rect", table)
            if not b.check(t is not None, "the position pane's table %d on the screen" % table):
                continue
            x, y, w, h = t
            back = s.at(x + 1, y + 1)
            # Rows: the title, X, (Y), Z; a label and a value column.
            inked = [s.share((x + w // 2, y + h * row // 4, w // 2, h // 4), lambda p: p != back, step=1)
                     for row in (1, 3)]
            b.check(min(inked) > 0.02, "the position pane's table %d shows X and Z values (%s of their cells inked)"
                    % (table, ", ".join("%.2f" % i for i in inked)))

    def program(self):
        b = self.bed
        self.click("edit")
        b.log("program")
        self.press(self.p["open_program"])
        if self.p.get("words"):
            self.type_words()
        else:
            if not self.p["open_program"]:
                # The new program's name typed, and the keys that create it (EOB when none).
                b.type_text(self.p.get("program_name", "O0100\n"))
                self.press(self.p.get("create_program", []))
                b.type_keys("End", "Right", "Right", "Right", "Right", "Right")
            b.type_text("".join("\n" + line for line in self.p["program"]))
        b.screen("5_program_typed")
        self.click("auto")
        self.press(self.p["before_cycle"])
        self.click("cycle")
        b.check(wait(lambda: "报警 005" in self.title(), 30), "cycle start refused with the alarm on the panel")
        t = self.title()
        b.screen("6_alarm")
        b.check("地址后没有数据" in t and "O0100 第4行" in t, "the alarm's text and program line: " + t)
        # RESET, the line mended on the panel's keys (the end of the fourth line).
        b.log("mend")
        self.click("reset")
        self.click("edit")
        self.press(self.p.get("mend_page", []))
        b.type_keys(*self.p.get("to_mend", ["Down", "Down", "Down", "Down", "Left"]))
        self.show(self.p["mend"])
        b.tap_keys(self.p["mend"])
        # Some editors keep a blank between words.
        wait(lambda: self.p["mended"] in self.stored().replace(" ", ""), 20)
        stored = self.stored()
        b.check(self.p["mended"] in stored.replace(" ", ""), "the mended line stored: " + " ".join(stored.split()))

    def stored(self, name="O0100.cnc"):
        """A program of the store as the file holds it now (empty while it is not there)."""
        try:
            return open(os.path.join(self.bed.prog, "programs", name), encoding="utf-8", errors="replace").read()
        except OSError:
            return ""

    def type_words(self):
        """The program typed a word at a time into the input line: "O0100" and INSERT create it,
        a block's first word and EOB open its line, each further word goes in with INSERT."""
        b = self.bed
        b.type_text("O0100")
        b.type_keys("Return")
        for line in self.p["program"]:
            words = re.findall(r"[A-Z][^A-Z]*", line)
            b.type_text(words[0] + "\n")
            for w in words[1:]:
                b.type_text(w)
                b.type_keys("Return")

    def run(self):
        b = self.bed
        table, rows, cols, row, col = self.p["parts"]
        if self.p.get("locate"):
            self.locate_centre(least=20)
        self.click("auto")
        self.press(self.p["before_cycle"])
        # The mode's page may come a moment after its key on a busy machine.
        wait(lambda: b.rect("rect", table) is not None, 30, 0.25)
        cell = b.rect("rect", table)
        before = b.screen()
        self.click("cycle")
        # Under way once the cut shows where the bar is (or an alarm stopped it).
        bar = self.part_place()
        wait(lambda: "报警" in self.title() or b.screen().changed(before, bar) > 5, 30, 0.3)
        b.check("报警" not in self.title(), "the mended program runs without an alarm")
        running = b.screen("7_cutting")
        if self.p.get("modal_block"):
            self.modal_block(["G01", "F0.1"], "during the G70 finishing pass", "7_finishing")
        counted_from = before
        # The run ends at M30 with the part counted: the count's cell changes.
        if cell:
            x, y, w, h = cell
            part = (x + w * col // cols, y + h * row // rows, w // cols, h // rows)
            counted = wait(lambda: b.screen().changed(counted_from, part) > 5, 60, 0.5)
            b.check(counted, "the part counted on the panel")
        else:
            b.check(False, "the run-information table on the panel")
        if self.p.get("modal_block"):
            self.modal_block(["S0", "M30"], "after M30: the spindle stopped", "7_ended")
        # The tool is back where it started: what changed is the turned part and the tool's path,
        # where the machine holds its bar in the view, and nothing else (once the view has drawn
        # the run's end).
        part = self.part_place()

        def cut(s):
            near = s.changed(before, part)
            return near, s.changed(before, self.view, 2) * 4 - near
        wait(lambda: (lambda n, f: n > 40 and f < n // 2)(*cut(b.screen())), 20, 0.5)
        after = b.screen("8_part_cut")
        near, far = cut(after)
        if not b.check(near > 40 and far < near // 2,
                       "the view shows the cut part and its path where the bar is (%d pixels changed there, %d "
                       "elsewhere)" % (near, far)):
            before.save(b, "8_before_run")  # what it was compared with
        b.check(view_drawn(after, self.view), "the view drawn after the run")


    def modal_block(self, words, when, shot):
        """The run-information page's modal block shows these words (its page's window text is
        what the block shows)."""
        b = self.bed
        seen = {"text": ""}

        def shows():
            seen["text"] = b.text(self.p["modal_block"])
            return all(w in seen["text"].split() for w in words)
        ok = wait(shows, 60, 0.2)
        b.screen(shot)
        b.check(ok, "the modal block shows %s %s: %s" % (" ".join(words), when, seen["text"]))

    def time_report(self):
        """The measure tab's instant machining of the program and its time report saved to a file
        (the road's last step: the view is not judged after it)."""
        b = self.bed
        measure, items = 105, 5  # its arrow; sides, instant machining, export report, quit, 2-D
        report = os.path.join(b.prog, "report_%s.html" % self.name)
        if os.path.exists(report):
            os.remove(report)
        ok = b.file_dialog_from_menu(measure, 1, items, "98_no_dialog")
        ok = ok and b.file_answer(os.path.join(b.prog, "programs", "O0100.cnc"))
        # The analysis runs in a progress window of its own.
        ok = ok and wait(lambda: b.rect("window", "#32770") is None, 30, 0.5)
        ok = ok and self.export_report(measure, items, report)
        b.screen("99_report")
        text = open(report, "rb").read().decode("utf-16", "replace") if os.path.exists(report) else ""
        b.check(ok and "O0100" in text and "总加工时间" in text, "the time report saved: " + " ".join(text.split())[:120])

    def export_report(self, measure, items, report):
        """The export item stays greyed until the instant machining has loaded (its progress
        window can be gone before): a person opens the menu again until it takes the click."""
        b = self.bed
        deadline = time.time() + 60
        while time.time() < deadline:
            if b.menu_item(measure, 2, items) and wait(lambda: b.rect("window", "#32770") is not None, 3, 0.3):
                return b.file_answer(report)
            if b.rect("window", "#32768") is not None:
                b.type_keys("Escape")
            time.sleep(2)
        return False

    # Typed text and imported programs arrive as given (run after the time report).
    FILE_TAB = 160  # the ribbon's file tab ("文件"; its place is fixed by the bed's fonts)

    def panel_box(self, what):
        """A message box of the panel: it stands over the panel (right of the 3-D view), not in the
        middle of the view; closed with Return."""
        b = self.bed
        if not b.check(wait(lambda: b.rect("window", "#32770") is not None, 20, 0.3), what + ": a message box"):
            return False
        box = b.rect("window", "#32770")
        b.screen("11_" + what.split()[0])
        centre = box[0] + box[2] // 2
        b.check(centre > self.view[0] + self.view[2], "%s: the box over the panel, not the 3-D view (box %s, view %s)"
                % (what, box, self.view))
        b.type_keys("Return")
        return b.check(wait(lambda: b.rect("window", "#32770") is None, 20, 0.3), what + ": the box closed")

    def typed_at_speed(self):
        """Program lines typed on the PC keyboard at 20 to 50 ms a key: each stored as typed."""
        b = self.bed
        self.click("edit")
        self.press(["prg"])
        b.type_keys("End")
        rows = [(20, "X30 Z-25;"), (35, "Z-40;"), (50, "G00 U-10 W-10;")]
        for delay, text in rows:
            b.xdo("type", "--delay", delay, ";" + text if delay == 20 else text)
        wait(lambda: all(text.rstrip(";") in self.stored() for _, text in rows), 20)
        stored = self.stored()
        b.screen("11_typed")
        for delay, text in rows:
            b.check(text.rstrip(";") in stored, "typed at %d ms a key, stored as typed: %s" % (delay, text))

    def unwritable_store(self):
        """The programs folder takes no file for the open program (a directory where the save writes
        its new file; an administrator cannot write there either): the failure is told beside the
        panel, no box takes the keys typed after it, nothing is stored; once the folder takes the
        file again, leaving the mode stores what was typed."""
        b = self.bed
        block = os.path.join(b.prog, "programs", "O0100.cnc.tmp~")
        before = self.stored()
        os.mkdir(block)
        try:
            self.click("edit")
            self.press(["prg"])
            b.type_keys("End")
            b.xdo("type", "--delay", 50, ";")
            b.check(wait(lambda: "程序无法保存" in b.locate("wintext", "PanelNotice"), 20),
                    "an unsaved edit told beside the panel")
            b.xdo("type", "--delay", 50, "M08")
            b.screen("11_unsaved")
            b.check(b.rect("window", "#32770") is None, "no box takes the keys typed")
            b.check(self.stored() == before, "nothing stored while the folder takes no file")
        finally:
            os.rmdir(block)
        self.click("auto")
        self.click("edit")
        wait(lambda: "M08" in self.stored(), 20)
        b.check("M08" in self.stored(), "the edit stored once the folder takes it: " + " ".join(self.stored().split()))

    def import_file(self, name, data):
        """The file menu's import item, the file's name typed into the open dialog."""
        b = self.bed
        path = os.path.join(b.prog, name)
        with open(path, "wb") as f:
            f.write(data)
        ok = b.file_dialog_from_menu(self.FILE_TAB, 0, 6, "11_no_import_dialog")
        dialog = b.rect("window", "#32770") if ok else None
        if ok:
            frame = b.rect("frame")
            # Over the frame it belongs to, not at the screen's corner.
            b.check(dialog is not None and abs(dialog[0] + dialog[2] // 2 - (frame[0] + frame[2] // 2)) < 40,
                    "the import dialog over the main frame (dialog %s, frame %s)" % (dialog, frame))
            # The name typed, Return: the dialog goes (a box of the panel may follow it).
            b.dialog_ready()
            b.xdo("type", "--delay", 20, "Z:" + path.replace("/", "\\"))
            b.type_keys("Return")
            ok = wait(lambda: b.rect("window", "#32770") != dialog, 20, 0.3)
        return b.check(ok, "%s answered in the import dialog" % name)

    def imports(self):
        b = self.bed
        programs = os.path.join(b.prog, "programs")
        for kind in self.p.get("imports", []):
            self.click("edit")
            before = sorted(os.listdir(programs))
            if kind == "renamed":
                if not self.import_file("part_in.nc", b"O1234\r\nG00 X42 Z2\r\nM30\r\n"):
                    continue
                # O0100 is open and stored: keep it, the import goes under the next free name.
                if b.check(wait(lambda: b.rect("window", "#32770") is not None, 20, 0.3), "asked to replace O0100"):
                    b.type_keys("Tab", "Return")
                wait(lambda: [f for f in sorted(os.listdir(programs)) if f not in before] == ["O0101.cnc"], 20)
                added = [f for f in sorted(os.listdir(programs)) if f not in before]
                b.check(added == ["O0101.cnc"], "the import stored under a new name: %s" % added)
                b.screen("11_imported")
                b.check(b.rect("window", "#32770") is None, "no message after the import")
            else:
                data = b"" if kind == "empty" else bytes((i * 7919 + 13) % 256 for i in range(3000))
                if not self.import_file("part_%s.nc" % kind, data):
                    continue
                self.panel_box("%s file refused" % kind)
                b.check(sorted(os.listdir(programs)) == before, "nothing stored for the %s file" % kind)

    def entry_refused(self):
        """A value the offset page refuses ("-200" then INPUT): its box over the panel, and the
        panel's keys work once it is closed."""
        b = self.bed
        self.click("jog")
        self.press(self.p["offset_page"])
        b.type_text("-200")
        self.click("input")
        self.panel_box("refused entry")

    def after_road(self):
        if self.p.get("typing"):
            self.typed_at_speed()
        if self.p.get("unwritable"):
            self.unwritable_store()
        if self.p.get("imports"):
            self.imports()
        if self.p.get("entry_refused"):
            self.entry_refused()

    def number_prompt(self):
        """V70C, EDIT: "O0800" typed into the program number prompt, Enter (INSERT, nothing on this
        panel), then a block typed at a person's pace: the letters land in the prompt, and EOB
        refuses the text there, the prompt saying what it takes; no program is made of it."""
        b = self.bed
        made = os.path.join(b.prog, "programs", "O0800.cnc")
        self.click("jog")
        self.click("edit")
        b.type_text("O0800")
        b.type_keys("Return")
        b.xdo("key", "--delay", 150, "g", "0", "4", "x", "6", "0", "semicolon", "m", "3", "0", "semicolon")
        b.check(wait(lambda: "1-4" in b.locate("own", 1054), 20),
                "the prompt refuses the text: " + b.locate("own", 1054).strip())
        b.screen("12_number_refused")
        b.check(not os.path.exists(made), "no O0800 made of \"0800G04X60\"")
        # Backspace takes the text back and closes the prompt.
        b.xdo("key", "--delay", 60, *(["BackSpace"] * 16))
        b.check(wait(lambda: b.locate("own", 1054).strip() == "" or b.rect("rect", 1054) is None, 20),
                "the prompt closed")
        b.check(not os.path.exists(made), "still no O0800")

    def dialog_round(self):
        """The workpiece dialog opened from the ribbon, over the view, and closed with its Cancel
        key: the view stays drawn around and after it."""
        dialog_round(self.bed, self.view, "9")


def moved_down(before, after, view):
    """How far the upper part of what changed in the view between two screenshots moved down (0 when
    what changed is narrower than a milling head: a tool, a path), and the box of what changed."""
    box = changed_box(after, before, view, 2)
    if box is None or box[2] - box[0] < 60:
        return 0, box
    x0, y0, x1, y1 = box
    best, shift = None, 0
    for d in range(0, 82, 2):
        cost = 0
        for y in range(y0, min(y1, y0 + 40), 2):
            if y + d >= after.h:
                break
            for x in range(x0, x1 + 1, 4):
                p, q = before.at(x, y), after.at(x, y + d)
                cost += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2])
        if best is None or cost < best:
            best, shift = cost, d
    return shift, box


def dialog_round(b, view, n):
    frame = b.rect("frame")
    view = b.rect("render") or view  # where it is now, should the frame have changed since
    # The ribbon's workpiece tab ("毛坯"; its place is fixed by the bed's fonts), its first item.
    for attempt in range(3):
        b.click_at(frame[0] + 416 + attempt, frame[1] + 47, 0.3)
        if wait(lambda: b.rect("window", "#32768") is not None, 3, 0.3):
            break
    b.menu_keys(["Down", "Return"])

    def over_view(win):
        # Its part over the view.
        x0, y0 = max(win[0] + 8, view[0]), max(win[1] + 30, view[1])
        x1, y1 = min(win[0] + win[2] - 8, view[0] + view[2]), min(win[1] + win[3] - 8, view[1] + view[3])
        return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None

    def light(s, r):
        return s.share(r, lambda p: min(p) >= 200, step=2)
    wait(lambda: b.rect("window", "#32770") is not None, 20, 0.3)
    # Drawn: its part over the view shows its light face.
    wait(lambda: (lambda w: w is not None and over_view(w) is not None and light(b.screen(), over_view(w)) > 0.8)(
        b.rect("window", "#32770")), 20, 0.3)
    win = b.rect("window", "#32770")
    s = b.screen(n + "_dialog_open")
    if b.check(win is not None, "the workpiece dialog opened"):
        # Its part over the view shows the dialog (a light face), not the 3-D drawing.
        r = over_view(win)
        if b.check(r is not None, "the dialog lies partly over the view"):
            shown = light(s, r)
            b.check(shown > 0.8, "the dialog is above the view (%.2f of its part over the view light)" % shown)
        cancel = b.locate("keys", 2).split()
        if b.check(len(cancel) == 3 and cancel[1] != "none", "the dialog's Cancel key"):
            b.click_at(int(cancel[1]), int(cancel[2]), 0.3)
    b.check(wait(lambda: b.rect("window", "#32770") is None, 20), "the workpiece dialog closed")
    wait(lambda: view_drawn(b.screen(), view), 20, 0.3)
    s = b.screen(n + "_dialog_closed")
    b.check(view_drawn(s, view), "the view still drawn after the dialog closed")


def settled_frame(b, *inner):
    """A condition: the frame (and the inner windows named, such as "render") read at the same
    place as the time before."""
    seen = {}

    def same():
        was, seen["r"] = seen.get("r"), [b.rect("frame")] + [b.rect(w) for w in inner]
        return None not in seen["r"] and was == seen["r"]
    return same


PANE = 298  # the docking pane that holds the panel


def drag_pane_to(b, left):
    """The pane's left edge (its splitter) dragged with the pointer to x = left; the pane's place
    once the frame has laid it out."""
    pane = b.rect("rect", PANE)
    if pane is None:
        return None
    x, y = pane[0] + 2, pane[1] + pane[3] // 2
    b.xdo(*(b.move(x, y) + ["mousedown", 1]))
    for step in range(1, 6):
        b.xdo("mousemove", "--sync", x + (left - pane[0]) * step // 6, y)
        time.sleep(0.1)
    # The last move and the release at once, as a quick hand lets go: the edge ends at the pointer.
    b.xdo("mousemove", "--sync", left + 2, y, "mouseup", 1)
    b.pointer = (left + 2, y)
    if not wait(lambda: (lambda p: p is not None and p[0] == left)(b.rect("rect", PANE)), 60, 0.3):
        b.log("the pane at %s, not at x = %d, 60 s after the drag" % (b.rect("rect", PANE), left))
    wait(settled_frame(b, "render"), 20, 0.5)
    return b.rect("rect", PANE)


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def frame_round(b, view, n):
    """The frame on the screen, status bar included; a ribbon tab's tip never over the menu the tab
    opens, nor left once the pointer is off the ribbon; restored (a double click on the caption) the
    frame is plainly smaller than the screen, and maximized again it fits once more."""
    shot = b.screen()
    sw, sh = shot.w, shot.h

    def inside(r, edge=0):
        # edge: a maximized frame's sizing border may lie off the screen (a window manager puts it
        # there, as Windows does); what shows within it must not.
        return r is not None and r[0] >= -edge and r[1] >= -edge and r[0] + r[2] <= sw + edge and r[1] + r[3] <= sh + edge

    def tips():
        return [tuple(int(v) for v in line.split()) for line in b.locate("windows", "tooltips_class32").splitlines()
                if len(line.split()) == 4]

    frame = b.rect("frame")
    b.check(inside(frame, 8), "the frame %s lies on the %dx%d screen" % (frame, sw, sh))
    status = b.rect("rect", 0xE801)
    b.check(inside(status), "the status bar %s lies on the screen" % (status,))
    # The pointer rests on the workpiece tab ("毛坯") until its tip shows, then opens its menu.
    tab = (frame[0] + 417, frame[1] + 47)
    if b.move(*tab):
        b.xdo(*b.move(*tab))
    b.pointer = tab
    wait(lambda: tips(), 3, 0.3)
    b.click_at(*tab, settle=0.3)
    if b.check(wait(lambda: b.rect("window", "#32768") is not None, 20, 0.3), "the workpiece tab's menu"):
        time.sleep(1.5)  # longer than a tip's delay, the pointer still on the tab
        menu = b.rect("window", "#32768")
        b.screen(n + "_tab_menu")
        over = [t for t in tips() if overlaps(t, menu)]
        b.check(not over, "no tip over the open menu %s (%s)" % (menu, over))
        b.type_keys("Escape")
        b.check(wait(lambda: b.rect("window", "#32768") is None, 20, 0.2), "Escape closes the menu")
    middle = (view[0] + view[2] // 2, view[1] + view[3] // 2)
    if b.move(*middle):
        b.xdo(*b.move(*middle))
    b.pointer = middle
    wait(lambda: not tips(), 10, 0.3)
    b.check(not tips(), "no tip with the pointer off the ribbon (%s)" % tips())
    # Restored, then maximized again, by a double click on the caption.
    caption = (frame[0] + frame[2] // 2, frame[1] + 10)
    b.xdo(*(b.move(*caption) + ["click", "--repeat", 2, "--delay", 80, 1]))
    b.pointer = caption
    wait(lambda: b.rect("frame") != frame, 20, 0.3)
    # The frame has its restored place once it is read twice the same.
    wait(settled_frame(b), 10, 0.3)
    restored = b.rect("frame")
    b.screen(n + "_restored")
    b.check(restored is not None and restored[2] < sw * 9 // 10 and restored[3] < sh * 9 // 10 and inside(restored),
            "restored, the frame %s is plainly smaller than the screen" % (restored,))
    if restored is not None:
        caption = (restored[0] + restored[2] // 2, restored[1] + 10)
        b.xdo(*(b.move(*caption) + ["click", "--repeat", 2, "--delay", 80, 1]))
        b.pointer = caption
        wait(lambda: b.rect("frame") == frame, 20, 0.3)
    again = b.rect("frame")
    b.check(again == frame and inside(again, 8), "maximized again, the frame %s fits as before" % (again,))


def context_menu_round(b, view, n):
    """The view's context menu, right-clicked twice (the second click meets a view the first made
    active), closed with Escape, then used: its 2-D view item redraws the view."""
    x, y = view[0] + view[2] // 2, view[1] + view[3] // 2

    def right_click():
        b.xdo(*(b.move(x, y) + ["click", 3]))
        b.pointer = (x, y)
        return wait(lambda: b.rect("window", "#32768") is not None, 20, 0.2)

    for which in ("first", "second"):
        if not b.check(right_click(), "the %s right-click in the view shows its context menu" % which):
            b.screen(n + "_no_context_menu")
            return
        b.menu_ready()
        s = b.screen(n + "_context_menu" if which == "first" else None)
        b.check(b.rect("window", "#32768") is not None and view_drawn(s, view),
                "the menu stays open over the view, still drawn")
        b.xdo("key", "Escape")
        b.check(wait(lambda: b.rect("window", "#32768") is None, 20), "Escape closes the menu")
        b.check(wait(lambda: view_drawn(b.screen(), view), 20, 0.3), "the view still drawn after the menu closed")
    before = b.screen()
    if not right_click():
        return
    menu = b.rect("window", "#32768")
    # The fifth item, "二维显示": below three items and a separator (17 and 9 pixels high in the
    # bed's fonts), under the menu's 3-pixel edge.
    b.click_at(menu[0] + 30, menu[1] + 3 + 68, 0.3)
    b.check(wait(lambda: b.rect("window", "#32768") is None, 20), "a click on an item closes the menu")
    wait(lambda: (lambda s: s.changed(before, view, 4) > 5000 and view_drawn(s, view))(b.screen()), 20, 0.5)
    after = b.screen(n + "_2d_view")
    changed = after.changed(before, view, 4)
    b.check(changed > 5000 and view_drawn(after, view),
            "the menu's 2-D view item redraws the view (%d samples changed)" % changed)
    # The same item again: back to the 3-D view for the rest of the road.
    if b.check(right_click(), "the menu again in the 2-D view"):
        b.click_at(menu[0] + 30, menu[1] + 3 + 68, 0.3)
        b.check(wait(lambda: b.rect("window", "#32768") is None, 20), "the item again closes the menu")
        wait(lambda: (lambda s: s.changed(after, view, 4) > 5000 and view_drawn(s, view))(b.screen()), 20, 0.5)
        back = b.screen()
        changed = back.changed(after, view, 4)
        b.check(changed > 5000 and view_drawn(back, view), "the 3-D view back (%d samples changed)" % changed)


def context_command(b, view, keys, before=None):
    """The view's context menu by a right click in the middle of the view, an item by its keys."""
    x, y = view[0] + view[2] // 2, view[1] + view[3] // 2
    b.xdo(*(b.move(x, y) + ["click", 3]))
    b.pointer = (x, y)
    if not wait(lambda: b.rect("window", "#32768") is not None, 20, 0.2):
        return False
    return b.menu_keys(keys)


def settle_view(b, view, seconds=60, quiet=1.5):
    """The view once it has not changed for `quiet` seconds (a busy machine may draw it seldom:
    two looks alike a moment apart can both come before the next frame). Not settled within the
    limit: told, and the last look returned."""
    seen = {"last": b.screen(), "since": time.time()}

    def still():
        now = b.screen()
        if now.changed(seen["last"], view, 4):
            seen["since"] = time.time()
        seen["last"] = now
        return time.time() - seen["since"] >= quiet
    if not wait(still, seconds, 0.3):
        b.log("the view still changing after %d s" % seconds)
    return seen["last"]


def changed_then_settled(b, view, was, least, seconds=60):
    """The view once it differs from `was` by more than `least` samples and then stands still: a
    command's picture, not one taken before the command showed. Answers the view then."""
    if not wait(lambda: b.screen().changed(was, view, 4) > least, seconds, 0.3):
        b.log("the view unchanged %d s after the command" % seconds)
    return settle_view(b, view)


def section_colour(p):
    # The section faces' colour (orange).
    return p[0] > 150 and 80 < p[1] < 220 and p[2] < 120 and p[0] - p[2] > 90


def section_share(s, r):
    # The section faces' colour among the pixels of r.
    return s.share(r, section_colour, step=2)


def cut_floor_colour(p):
    # A milling cutter's floors: the cut faces' colour lit from above (yellow), not the block's
    # faces nor the path's lines.
    return p[0] > 200 and p[1] > 150 and p[2] < 170 and p[0] - p[2] > 80


def groove_round(b, road, n):
    """The mill's groove from above: the 2-D view (a view down on the block) shows the floors the
    cutter left in the cut faces' colour; the 3-D view back as it was."""
    view = b.rect("render") or road.view
    x, y, w, h = view
    middle = (x + w // 4, y + h // 4, w // 2, h // 2)
    start = settle_view(b, view)
    if b.check(context_command(b, view, ["Down"] * 4 + ["Return"]), "二维显示 chosen from the context menu"):
        wait(lambda: b.screen().share(middle, cut_floor_colour, step=2) > 0.005, 60, 0.5)
        flat = settle_view(b, view)
        b.screen(n + "_groove_2d")
        share = flat.share(middle, cut_floor_colour, step=2)
        b.check(share > 0.005, "the 2-D view shows the step and the groove cut into the block (%.2f %% of its "
                "middle)" % (share * 100))
        b.check(context_command(b, view, ["Down"] * 4 + ["Return"]), "二维显示 chosen again to go back")
        back = changed_then_settled(b, view, flat, 5000)
        b.screen(n + "_groove_back")
        b.check(back.changed(start, view, 4) < 2000, "the 3-D view back as it was (%d samples changed)"
                % back.changed(start, view, 4))


def view_commands_round(b, road, n):
    """After the cut, the view's commands as their captions say: the 2-D view shows the part's
    section and goes back; front measuring shows the part and a click on it reads a point; the door
    slides open and shut. The measure tab's instant machining and its quit follow the time report."""
    # The frame maximized again by the round before: its view where it stands and drawn.
    wait(settled_frame(b, "render"), 20, 0.5)
    view = b.rect("render") or road.view
    wait(lambda: view_drawn(b.screen(), view), 20, 0.5)

    def whole(s):
        # Drawn at the view's own size: its bottom edge too. A picture of the smaller view before
        # (a busy machine takes a while over the first frame at a new size) leaves it black.
        return s.share((view[0], view[1] + view[3] - 40, view[2], 30), lambda p: p == (0, 0, 0)) < 0.2
    b.check(wait(lambda: whole(b.screen()), 60, 0.5), "the view drawn whole at the maximized frame's size")
    settle_view(b, view)
    start = b.screen(n + "_start")
    # 二维显示: the fourth item of the display menu.
    if b.check(context_command(b, view, ["Down"] * 4 + ["Return"]), "二维显示 chosen from the context menu"):
        wait(lambda: section_share(b.screen(), view) > 0.01, 60, 0.5)
        shot = settle_view(b, view)
        b.screen(n + "_2d_section")
        share = section_share(shot, view)
        b.check(share > 0.01, "the 2-D view shows the part's section (%.1f %% of the view)" % (share * 100))
        b.check(context_command(b, view, ["Down"] * 4 + ["Return"]), "二维显示 chosen again to go back")
        changed_then_settled(b, view, shot, 5000)
        back = b.screen(n + "_2d_back")
        changed = back.changed(start, view, 4)
        b.check(changed < 2000 and view_drawn(back, view), "the 3-D view back as it was (%d samples changed)" % changed)
    # 前视测量 from the measure tab's first item (a submenu), then a click on the part.
    measure, items = 105, 5
    frame = b.rect("frame")
    was = b.screen()
    b.click_at(frame[0] + measure, frame[1] + 47, 0.3)
    b.check(b.menu_keys(["Down", "Right", "Return"]), "前视测量 chosen from the measure tab's menu")
    part = changed_then_settled(b, view, was, 1000)
    shown = part.share(view, lambda p: p[2] > 150 and p[2] > p[0] + 60, step=2)
    b.screen(n + "_measure")
    if b.check(shown > 0.02, "前视测量 shows the part (%.1f %% of the view)" % (shown * 100)):
        banner = (view[0] + 120, view[1], view[2] - 120, 80)
        b.click_at(view[0] + view[2] // 2, view[1] + view[3] // 2, 0.5)
        wait(lambda: b.screen().changed(part, banner, 2) > 20, 60, 0.5)
        read = settle_view(b, view)
        b.screen(n + "_measured")
        b.check(read.changed(part, banner, 2) > 20, "a click on the part gives a reading (%d samples changed)"
                % read.changed(part, banner, 2))
    # 退出测量: the measure menu's last item.
    measured = b.screen()
    b.check(context_command(b, view, ["Down", "Down", "Return"]), "退出测量 chosen from the context menu")
    back = changed_then_settled(b, view, measured, 1000)
    b.check(back.changed(start, view, 4) < 2000, "measuring left, the 3-D view back (%d samples changed)"
            % back.changed(start, view, 4))
    # 开门 / 关门: the display menu's item above its last, named by what it does.
    for caption in ("开门", "关门"):
        was = b.screen()
        if not b.check(context_command(b, view, ["Up", "Up", "Return"]), caption + " chosen from the context menu"):
            break
        moved = changed_then_settled(b, view, was, 1000)
        b.screen("%s_door_%s" % (n, "open" if caption == "开门" else "shut"))
        b.check(moved.changed(was, view, 4) > 1000, "%s: the door slides (%d samples changed)"
                % (caption, moved.changed(was, view, 4)))
    shut = settle_view(b, view)
    b.check(shut.changed(start, view, 4) < 2000, "the door shut again as it was (%d samples changed)"
            % shut.changed(start, view, 4))


def leave_instant(b, road, n):
    """退出快速加工 from the measure tab, after the instant machining of the time report."""
    view = b.rect("render") or road.view
    instant = settle_view(b, view)
    ok = b.menu_item(105, 3, 5)
    left = changed_then_settled(b, view, instant, 5000)
    b.screen(n + "_instant_left")
    b.check(ok and left.changed(instant, view, 4) > 5000, "退出快速加工 leaves instant machining (%d samples changed)"
            % left.changed(instant, view, 4))


def blank_file_round(b, road, n):
    """A blank of other dimensions set in the workpiece dialog, saved to a file; the default blank
    set; the file read back shows the saved blank again."""
    view = b.rect("render") or road.view
    frame = b.rect("frame")
    path = os.path.join(b.prog, "blank_80x20.wp")
    if os.path.exists(path):
        os.remove(path)

    def blank(length, radius):
        for attempt in range(3):
            b.click_at(frame[0] + 416 + attempt, frame[1] + 47, 0.3)
            if wait(lambda: b.rect("window", "#32768") is not None, 3, 0.3):
                break
        b.menu_keys(["Down", "Return"])
        if not b.dialog_ready():
            return False
        b.xdo("type", "--delay", 20, str(length))
        b.type_keys("Tab")
        b.xdo("type", "--delay", 20, str(radius))
        b.type_keys("Return")
        return wait(lambda: b.rect("window", "#32770") is None, 20, 0.3)

    start = settle_view(b, view)
    if not b.check(blank(80, 20), "a blank of 80 x 20 set in the workpiece dialog"):
        return
    other = changed_then_settled(b, view, start, 50)
    b.screen(n + "_blank_80x20")
    b.check(other.changed(start, view, 4) > 50, "the view shows the other blank")
    ok = b.file_dialog_from_menu(road.FILE_TAB, 2, 6, n + "_no_save_dialog") and b.file_answer(path)
    wait(lambda: os.path.exists(path), 20, 0.3)
    text = open(path, "rb").read().decode("utf-8", "replace") if os.path.exists(path) else ""
    b.check(ok and "v0=80.0000" in text and "v1=20.0000" in text, "保存毛坯文件 holds the blank: " + " ".join(text.split()))
    b.check(blank(100, 25), "the default blank (100 x 25) set again")
    default = changed_then_settled(b, view, other, 50)
    b.screen(n + "_blank_default")
    b.check(default.changed(other, view, 4) > 50, "the view shows the default blank")
    ok = b.file_dialog_from_menu(road.FILE_TAB, 3, 6, n + "_no_read_dialog") and b.file_answer(path)
    read = changed_then_settled(b, view, default, 50)
    b.screen(n + "_blank_read")
    b.check(ok and read.changed(other, view, 4) < 50 and read.changed(default, view, 4) > 50,
            "读取毛坯文件 shows the saved blank again (%d samples from it)" % read.changed(other, view, 4))


def entry_road_steps(bed, name):
    """entry_road.py's steps: the panel picked again, wrong entries on its offset page."""
    from entry_road import Entry
    entry = Entry(bed, name)
    if entry.road.pick_panel():
        bed.screen("0_picked")
        entry.run()


def wheel_road_steps(bed, name):
    """wheel_road.py's steps: another panel picked, then this one; its handwheel turned."""
    import wheel_road
    wheel_road.lathe(bed, wheel_road.Road(bed, name))


def close_road_steps(bed, name):
    """close_road.py's first step: the panel picked again, a line the store refuses, the close asked
    and called off, stored once the folder takes it: the program ends (so it comes last)."""
    from close_road import Close
    close = Close(bed, name)
    try:
        if close.road.pick_panel():
            close.road.click("estop")
            close.road.click("power", 1.0)
            close.keep_working_then_store()
    finally:
        close.unblock()


# Roads of other files run after a panel's road on the program it leaves running, so that each
# panel starts the program once: (the prefix of their screenshots and GIF, the steps). The input
# road, and the close road on the Vantor panels, want a program of their own (none open, the
# emergency stop as it starts): they start the program themselves.
THEN = {
    "C5T": [("entry_C5T", entry_road_steps), ("close_C5T", close_road_steps)],
    "C5M": [("entry_C5M", entry_road_steps)],
    "V70B": [("wheel", wheel_road_steps)],
}


def then_roads(bed, name):
    for prefix, steps in THEN.get(name, []):
        if bed.app is None or bed.app.poll() is not None:
            bed.check(False, "the program still running for the steps of %s" % prefix)
            return
        was = bed.album_of(prefix)
        bed.log("the steps of %s on the same program" % prefix)
        try:
            steps(bed, name)
        finally:
            bed.gif(prefix + ".gif")
            bed.prefix, bed.album = was


def main():
    name = sys.argv[6]
    bed = Bed(sys.argv[1:6], "road_" + name)
    road = Road(bed, name)
    bed.start()
    try:
        if road.started() and road.pick_machine() and road.pick_panel():
            bed.screen("1_picked")
            road.power_and_reference()
            road.soft_keys()
            road.touch()
            road.offsets()
            road.program()
            road.run()
            if road.p.get("groove"):
                groove_round(bed, road, "13")
            road.pages()
            if road.p.get("dialog"):
                road.dialog_round()
            if road.p.get("dialog"):
                context_menu_round(bed, road.view, "10")
                frame_round(bed, road.view, "11")
                view_commands_round(bed, road, "12")
            road.time_report()
            if road.p.get("dialog"):
                leave_instant(bed, road, "99")
                blank_file_round(bed, road, "99")
            road.after_road()
            if name == "V70C":
                road.number_prompt()
            then_roads(bed, name)
    finally:
        bed.close()
        # The part four times larger in the view's upper left corner.
        inset = None
        if road.view:
            x, y, w, h = road.part_place()
            inset = (x, y, w, h, road.view[0] + 8, road.view[1] + 70)
        bed.gif("road_%s.gif" % name, inset)
    bed.finish()


if __name__ == "__main__":
    main()
