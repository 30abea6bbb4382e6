#!/usr/bin/env python3
"""The program under a window manager (run by tools/with-managed-desktop.sh), driven as a person
drives it through the X server: start, a click on the panel, the workpiece dialog opened over the
3-D view and closed, the view still drawn; the frame on the screen, restored smaller and
maximized again; no ribbon tip over a menu; a second start's box on top of the running program;
the pane's edge dragged, the view following. The whole road of each panel on the unmanaged bed is
panel_road.py.

  trainee_mouse.py BUILD STAGE PROGDIR LOCATE.exe SHOTS

Screenshots go to SHOTS/trainee_mouse_managed_<n>.png, joined into SHOTS/trainee_mouse.gif."""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road, dialog_round, frame_round  # noqa: E402
from pane_road import drag_edge  # noqa: E402
from xroad import WINE_RUN, Bed, view_drawn, wait  # noqa: E402


def second_start(bed, view, n):
    """The program started a second time while it runs: the second one's box ("程序已经在运行。")
    shows on top, over the running program's 3-D view (not behind it), takes the Return key and
    the second program ends; the running one's view is drawn after."""
    before = bed.screen()
    second = subprocess.Popen([WINE_RUN, bed.build, bed.stage, os.path.join(bed.prog, "Lathe.exe")], env=bed.env,
                              cwd=bed.prog, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = {}
    try:
        def shown():
            boxes = [tuple(int(v) for v in line.split()) for line in bed.locate("others", "#32770").splitlines()
                     if len(line.split()) == 4]
            if not boxes:
                return False
            x, y, w, h = seen["box"] = boxes[0]
            # Its face below the caption where it lies over the view: light and grey, and not the
            # view as it was before.
            x0, x1 = max(x + 10, view[0]), min(x + w - 10, view[0] + view[2])
            y0, y1 = max(y + h // 3, view[1]), min(y + 2 * h // 3, view[1] + view[3])
            if x1 - x0 < 30 or y1 - y0 < 10:
                return False
            face = (x0, y0, x1 - x0, y1 - y0)
            s = bed.screen()
            seen["light"] = s.share(face, lambda p: min(p) >= 190 and max(p) - min(p) < 16, 2)
            seen["changed"] = s.changed(before, face, 2) / float(((x1 - x0 + 1) // 2) * ((y1 - y0 + 1) // 2))
            return seen["light"] > 0.6 and seen["changed"] > 0.5
        ok = wait(shown, 120, 0.5)
        bed.screen(n + "_second_start")
        bed.check(ok, "a second start's box seen on top, over the 3-D view %s: box %s, %.0f%% of its face there "
                  "light, %.0f%% changed" % (view, seen.get("box"), 100 * seen.get("light", 0),
                                             100 * seen.get("changed", 0)))
        bed.type_keys("Return")
        bed.check(wait(lambda: second.poll() is not None, 60, 0.5), "the second program ends at Return on its box")
        bed.check(wait(lambda: view_drawn(bed.screen(), view), 20, 0.5), "the running program's view drawn after")
    finally:
        if second.poll() is None:
            second.kill()
            second.wait(30)


def main():
    bed = Bed(sys.argv[1:6], "trainee_mouse_managed")
    road = Road(bed, "V70B")
    bed.start()
    try:
        if road.started() and bed.check(road.find_keys(), "the V70B panel's keys"):
            bed.screen("1_started")
            road.click("estop")
            bed.check(view_drawn(bed.screen(), road.view), "the view still drawn after a click on the panel")
            dialog_round(bed, road.view, "2")
            second_start(bed, road.view, "3")
            frame_round(bed, road.view, "4")
            drag_edge(bed, 5)
    finally:
        bed.close()
        bed.gif("trainee_mouse.gif")
    bed.finish()


if __name__ == "__main__":
    main()
