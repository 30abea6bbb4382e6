#!/usr/bin/env python3
"""The program under a window manager (run by tools/with-managed-desktop.sh), driven as a person
drives it through the X server: start, a click on the panel, the workpiece dialog opened over the
3-D view and closed, the view still drawn; the frame on the screen, restored smaller and
maximized again; no ribbon tip over a menu. The whole road of each panel on the unmanaged bed is
panel_road.py.

  trainee_mouse.py BUILD STAGE PROGDIR LOCATE.exe SHOTS

Screenshots go to SHOTS/trainee_mouse_managed_<n>.png, joined into SHOTS/trainee_mouse.gif."""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road, dialog_round, frame_round  # noqa: E402
from xroad import Bed, view_drawn  # noqa: E402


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
            frame_round(bed, road.view, "3")
    finally:
        bed.close()
        bed.gif("trainee_mouse.gif")
    bed.finish()


if __name__ == "__main__":
    main()
