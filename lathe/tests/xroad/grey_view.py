#!/usr/bin/env python3
"""The 3-D view stays drawn where a trainee met it grey, driven through the X server:
- the tool dialog open over the view (the tool overlay, its caption and tool shown, clicked) and a
  ribbon menu opened and closed beside it (the frame activated): the view stays drawn and the
  dialog over it;
- a panel picked by the keyboard from the ribbon's panel menu while the pointer rests on the
  ribbon's tab (its tooltip, a topmost window, up): the frame raised under it;
- the panel's mode keys clicked one after another (each takes the keyboard focus, and Wine's X
  driver raises the frame when the focus moves inside it): the view never shows grey meanwhile;
- instant machining of a program, its time report, then instant machining left from the measure
  menu.

  grey_view.py BUILD STAGE PROGDIR LOCATE.exe SHOTS

Screenshots go to SHOTS/grey_view_<n>.png."""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import PROGRAM, Road  # noqa: E402
from xroad import Bed, view_drawn, wait  # noqa: E402


def drawn_within(bed, road, seconds, name, what):
    ok = wait(lambda: view_drawn(bed.screen(), road.view), seconds, 0.5)
    bed.screen(name)
    if not bed.check(ok, what):
        print(bed.locate("stack"))
    return ok


def menu_shown(bed, what):
    """The open menu whole over the view (its light face, not the view under it)."""
    menu = bed.rect("window", "#32768")
    face = bed.screen().share(menu, lambda p: min(p) > 200, 2) if menu else 0.0
    bed.check(face > 0.6, "%s (%.0f%% of it light)" % (what, 100 * face))


def kept_share(dialog, seen, shot):
    samples = len(range(0, dialog[2], 4)) * len(range(0, dialog[3], 4))
    return 1.0 - shot.changed(seen, dialog, 4) / float(samples)


def kept(bed, road, dialog, seen, shot):
    return kept_share(dialog, seen, shot) > 0.8 and view_drawn(shot, road.view)


def dialog_kept(bed, road, dialog, seen, name, when):
    """The view drawn and the dialog's place as it looked when it had opened (its caption's colour
    and the list's selection aside)."""
    shot = bed.screen(name)
    same = kept_share(dialog, seen, shot)
    what = "the view drawn and the tool dialog over it %s (%.0f%% of the dialog seen)" % (when, 100 * same)
    if not bed.check(kept(bed, road, dialog, seen, shot), what):
        print(bed.locate("stack"))


def tool_overlay_shown(bed, view):
    """The tool overlay in the view's upper left corner: its caption's text above the body, the
    tool's model in the body (both light on the overlay's dark colours)."""
    shot = bed.screen()
    caption = (view[0] + 2, view[1] + 2, 80, 20)
    body = (view[0] + 2, view[1] + 22, 80, 80)
    text, tool = (shot.share(r, lambda p: min(p) > 200, 1) for r in (caption, body))
    bed.check(text > 0.02 and tool > 0.02,
              "the tool overlay shows its caption and the tool (%.0f%%, %.0f%% light)" % (100 * text, 100 * tool))


def tool_dialog_and_menu(bed, road):
    """The tool dialog opened by a click on the tool overlay in the view's upper left corner, the
    file menu opened beside it and closed with Escape, then the dialog closed by its close box."""
    view = road.view
    tool_overlay_shown(bed, view)
    bed.click_at(view[0] + 40, view[1] + 60, 1.0)
    if not bed.check(wait(lambda: bed.rect("window", "#32770") is not None, 20, 0.3), "the tool dialog open"):
        return
    dialog = bed.rect("window", "#32770")
    # Drawn once it has stood still for a second: a busy machine can pause its painting for a
    # moment, and two shots alike across such a pause are not yet the drawn dialog.
    shots = {"s": bed.screen(), "since": time.time()}

    def drawn():
        s = bed.screen()
        if s.changed(shots["s"], dialog, 4) != 0:
            shots["s"], shots["since"] = s, time.time()
        return time.time() - shots["since"] >= 1.0
    wait(drawn, 20, 0.3)
    seen = bed.screen("t1_tools")
    frame = bed.rect("frame")
    file_tab = 158  # its arrow
    bed.click_at(frame[0] + file_tab, frame[1] + 47, 1.0)
    if bed.check(wait(lambda: bed.rect("window", "#32768") is not None, 10, 0.3), "the file menu open"):
        dialog_kept(bed, road, dialog, seen, "t2_file_menu", "beside the file menu")
        menu_shown(bed, "the file menu shown whole beside the tool dialog")
    for _ in range(3):
        if bed.rect("window", "#32768") is None:
            break
        bed.type_keys("Escape")
        time.sleep(0.5)
    # Drawn again where the menu was.
    wait(lambda: kept(bed, road, dialog, seen, bed.screen()), 20, 0.3)
    dialog_kept(bed, road, dialog, seen, "t3_menu_closed", "after the menu closed")
    bed.click_at(dialog[0] + dialog[2] - 12, dialog[1] + 10, 1.0)  # the close box
    gone = wait(lambda: bed.rect("window", "#32770") is None, 20, 0.3)
    bed.check(gone and wait(lambda: view_drawn(bed.screen(), view), 20, 0.5), "the view drawn where the dialog was")
    bed.screen("t4_closed")


def panel_by_keyboard(bed, road):
    """The panel menu opened by a click on its tab, the pointer left resting there (the tab's
    tooltip up), the V50E picked with the keys (Vantor is the menu's second family, V50E its second
    model)."""
    frame = bed.rect("frame")
    tab = (frame[0] + 351, frame[1] + 47)
    bed.click_at(tab[0], tab[1] - 12, 0.3)  # the ribbon, off the tab: the pointer comes to rest on it
    bed.xdo("mousemove", "--sync", *tab)
    bed.pointer = tab
    # The tab's tooltip shows.
    wait(lambda: bed.locate("windows", "tooltips_class32").strip() != "", 10, 0.3)
    bed.click_at(*tab, settle=0.3)
    if not bed.check(wait(lambda: bed.rect("window", "#32768") is not None, 20, 0.3), "the panel menu open"):
        return
    bed.type_keys("Down", "Down", "Right", "Down", "Return")
    if not bed.check(wait(lambda: road.find_keys() and road.is_this_panel(), 15, 0.5),
                     "V50E picked by the keyboard from the panel menu"):
        return
    road.settled()
    drawn_within(bed, road, 20, "1_picked", "the view drawn after the panel picked under the tab's tooltip")
    road.click("estop")
    road.click("power", 2.0)
    drawn_within(bed, road, 20, "2_powered", "the view drawn after the power on")


def mode_keys(bed, road):
    """Mode keys clicked one after another, the screen read over and over after each click."""
    grey = []
    for i, key in enumerate(["edit", "auto", "jog"] * 3):
        road.click(key, 0)
        end = time.time() + 0.6
        while time.time() < end:
            shot = bed.screen()
            if not view_drawn(shot, road.view):
                grey.append(key)
                if len(grey) == 1:
                    shot.save(bed, "6_grey_after_%s" % key)
                break
    bed.check(not grey, "the view stays drawn while mode keys are clicked (grey after %s)" % (grey or "none"))


def instant_and_back(bed, road):
    """Instant machining asked for from the measure menu (its file dialog answered), then the
    measure menu again, its "退出快速加工" and the menu closed."""
    prog = os.path.join(bed.prog, "programs", "O0100.cnc")
    with open(prog, "w", encoding="utf-8") as f:
        f.write("O0100\n" + "".join(line + ";\n" for line in PROGRAM).replace("F;", "F0.3;"))
    measure, items = 105, 5  # its arrow; sides, instant machining, export report, quit, 2-D
    ok = bed.file_dialog_from_menu(measure, 1, items, "3_no_dialog")
    if ok:
        # A click on the frame beside the file dialog (the ribbon's empty right end) leaves the
        # dialog over the frame and the view: its part over the view shows its light face.
        bed.dialog_ready()
        dialog, frame = bed.rect("window", "#32770"), bed.rect("frame")
        bed.click_at(frame[0] + frame[2] - 300, frame[1] + 47, 1.0)
        x0, y0 = max(dialog[0] + 8, road.view[0]), max(dialog[1] + 30, road.view[1])
        x1, y1 = dialog[0] + dialog[2] - 8, dialog[1] + dialog[3] - 8

        def light_share(shot):
            return shot.share((x0, y0, x1 - x0, y1 - y0), lambda p: min(p) >= 200, step=4) if x1 > x0 and y1 > y0 else 0
        # Whatever the click redraws has been drawn: the dialog's face stands still.
        seen = {"s": bed.screen()}

        def still():
            s = bed.screen()
            n = s.changed(seen["s"], dialog, 4)
            seen["s"] = s
            return n == 0 and light_share(s) > 0.6
        wait(still, 20, 0.5)
        shot = bed.screen("3_file_dialog")
        light = light_share(shot)
        bed.check(light > 0.6, "the file dialog stays over the frame after a click on the frame (%.2f of its part "
                  "over the view light)" % light)
        # ... and keeps the keyboard: the typed name answers it.
        ok = bed.check(bed.file_answer(prog), "the file dialog answered by the typed name after the click on the frame")
    ok = ok and wait(lambda: bed.rect("window", "#32770") is None, 30, 0.5)
    if not bed.check(ok, "instant machining asked for"):
        return
    frame = bed.rect("frame")
    for _ in range(3):
        # The frame takes the click once the instant machining has loaded: clicked until the menu opens.
        bed.click_at(frame[0] + measure, frame[1] + 47, 0.3)
        if wait(lambda: bed.rect("window", "#32768") is not None, 5, 0.3):
            break
    drawn_within(bed, road, 20, "4_menu", "the view drawn beside the measure menu")
    menu_shown(bed, "the measure menu shown whole over the view")
    menu = bed.rect("window", "#32768")
    if bed.check(menu is not None, "the measure menu open"):
        bed.click_at(*bed.menu_item_at(menu, 3, items), settle=0.5)  # "退出快速加工"
    if bed.rect("window", "#32768") is not None:
        bed.type_keys("Escape")
    wait(lambda: bed.rect("window", "#32768") is None, 20, 0.3)
    drawn_within(bed, road, 20, "5_left", "the view drawn after leaving instant machining")


def main():
    bed = Bed(sys.argv[1:6], "grey_view")
    road = Road(bed, "V50E")
    bed.start()
    try:
        if road.started():
            tool_dialog_and_menu(bed, road)
            panel_by_keyboard(bed, road)
            mode_keys(bed, road)
            instant_and_back(bed, road)
    finally:
        bed.close()
    bed.finish()


if __name__ == "__main__":
    main()
