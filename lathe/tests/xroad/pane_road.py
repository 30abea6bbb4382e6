#!/usr/bin/env python3
"""The panel pane and the 3-D view as a trainee meets them on a 1600 x 1000 screen, driven through
the X server (xdotool) on the shipped Lathe.exe and judged by the screen:
- every panel of the panel menu, on the lathe and on the milling machine, picked with the pointer:
  the pane takes the panel's width, every key of it on the screen with no scroll bar, the view the
  rest of the frame; the pane's edge dragged with the pointer widens and narrows it, the view
  following;
- the 2-D view at three widths of the view, on both lathes: the bar's length and diameter at one
  scale;
- the view's menu names what its door item does, its caption read off the screen: 开门 with the door
  shut, 关门 with it open, and started again in English "Open door" and "Close door"; the door slides
  as the item says.

  pane_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS

Screenshots go to SHOTS/pane_<n>.png, joined into SHOTS/pane.gif."""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import (PANE, changed_then_settled, context_command, drag_pane_to, menu_models,  # noqa: E402
                        open_menus, section_colour, section_share, settle_view, settled_frame)
from xroad import Bed, view_drawn, wait  # noqa: E402

SCROLL_VIEW = 65537  # the pane's scroll view, the panel's parent
PANEL_TAB, MACHINE_TAB = 351, 288  # the ribbon tabs' places under the bed's fonts
BAR = (100.0, 25.0)  # the default blank: length and radius, millimetres


def pane_state(b):
    """The scroll view's client area (x, y, w, h), its bars (horizontal, vertical) and the windows
    it holds: [(id, x, y, w, h, level, handle, class)], the panels at level 1 and their keys at level 2."""
    lines = b.locate("pane", SCROLL_VIEW).split("\n")
    head = lines[0].split()
    if len(head) != 6:
        return None
    client, bars = tuple(int(v) for v in head[:4]), (int(head[4]), int(head[5]))
    held = []
    for line in lines[1:]:
        f = line.split()
        if len(f) >= 8:
            held.append(tuple(int(v) for v in f[:6]) + (f[6], " ".join(f[7:])))
    return client, bars, held


def panels_of(state):
    return [h for h in state[2] if h[5] == 1] if state else []


def settled_pane(b, before):
    """The pane once a panel other than `before`'s (other windows) stands still in it."""
    seen = {"last": None, "since": time.time()}

    def still():
        s = pane_state(b)
        if s is None or not panels_of(s) or (before is not None and set(h[6] for h in panels_of(s)) &
                                             set(h[6] for h in panels_of(before))):
            seen["last"] = None
            return False
        if s != seen["last"]:
            seen["last"], seen["since"] = s, time.time()
            return False
        return time.time() - seen["since"] >= 1.5
    wait(still, 30, 0.3)
    return seen["last"]


def pick_panel(b, machine, name, before):
    """The panel menu's model picked with the pointer (family, then model); the pane once it holds
    the new panel."""
    families, models = menu_models(b, machine)
    family = next(f for f in families if name in models[f])
    frame = b.rect("frame")
    for attempt in range(3):
        b.click_at(frame[0] + PANEL_TAB + attempt, frame[1] + 47, 0.3)
        if not (wait(lambda: len(open_menus(b)) == 1, 3, 0.3) and b.menu_ready()):
            continue
        top = open_menus(b)[0]
        b.click_at(*b.menu_item_at(top, families.index(family), len(families)), settle=0.3)
        if not (wait(lambda: len(open_menus(b)) == 2, 3, 0.3) and b.menu_ready()):
            b.type_keys("Escape", "Escape")
            continue
        sub = next(m for m in open_menus(b) if m != top)
        b.click_at(*b.menu_item_at(sub, models[family].index(name), len(models[family])), settle=0.3)
        state = settled_pane(b, before)
        if state is not None:
            return state
    return None


def pick_machine(b, item, done):
    """The machine menu's item (the catalogue's flat lathe, slant lathe, milling machine) picked with
    the pointer; what done() returns once it has loaded."""
    frame = b.rect("frame")
    for attempt in range(6):
        # The menu opens once the frame takes commands (a machine still loading ignores it).
        b.click_at(frame[0] + MACHINE_TAB + attempt % 3, frame[1] + 47, 0.3)
        if not (wait(lambda: b.rect("window", "#32768") is not None, 3, 0.3) and b.menu_ready()):
            continue
        b.click_at(*b.menu_item_at(b.rect("window", "#32768"), item, 3), settle=0.5)
        return done()
    return None


def slant_lathe(b, n):
    """The slant-bed lathe (the bed turned 45 degrees): its 2-D view at one scale too."""
    view = b.rect("render")
    before = settle_view(b, view)
    if b.check(pick_machine(b, 1, lambda: wait(lambda: b.screen().changed(before, view, 8) > 2000, 60, 1.0)),
               "the slant-bed lathe picked from the machine menu"):
        wait(lambda: view_drawn(b.screen(), view), 60, 1.0)
        one_scale(b, view, n)


def view_and_pane(b):
    """The 3-D view's and the pane's places once the frame has laid them out."""
    wait(settled_frame(b, "render"), 20, 0.5)
    return b.rect("render"), b.rect("rect", PANE)


def fits(b, name, state, n):
    """Every key of the panel on the screen inside the pane, no scroll bar, the view the rest."""
    client, bars, held = state
    cx, cy, cw, ch = client
    view, pane = view_and_pane(b)
    # The first frame at the view's new size may come a while after the layout on a busy machine.
    wait(lambda: view is not None and view_drawn(b.screen(), view), 60, 0.5)
    shot = b.screen("%d_%s" % (n, name))
    width = shot.w
    # The panels, and their keys (windows with a control id: a nameless dialog some panels keep
    # above their top edge shows nothing).
    out = [h for h in held if (h[5] == 1 or h[0] != 0) and
           (h[1] < cx or h[2] < cy or h[1] + h[3] > cx + cw or h[2] + h[4] > cy + ch or h[1] + h[3] > width)]
    panel = max(panels_of(state), key=lambda h: h[3])
    b.check(not out and bars == (0, 0),
            "%s: its %d windows inside the pane's %d x %d with no scroll bar (outside: %s; bars %s)"
            % (name, len(held), cw, ch, out[:4], bars))
    # The pane no wider than the panel: the panel reaches the pane's right edge.
    beside = cx + cw - panel[1] - panel[3]
    b.check(beside <= 2, "%s: the pane as wide as the panel (%d pixels beside it)" % (name, beside))
    # The view the rest: from the frame's left to the pane, drawn.
    b.check(view is not None and pane is not None and abs(view[0] + view[2] - pane[0]) <= 2 and view_drawn(shot, view),
            "%s: the view %s drawn up to the pane at %s" % (name, view, pane and pane[0]))
    return view


def drag_edge(b, n):
    """The pane's left edge dragged left and back: the pane and the view follow the pointer."""
    view, pane = view_and_pane(b)
    for dx in (-120, 120):
        now = drag_pane_to(b, pane[0] + dx)
        now_view = b.rect("render")
        b.screen("%d_dragged_%+d" % (n, dx))
        b.check(now is not None and now[0] == pane[0] + dx and now[2] == pane[2] - dx and
                now_view is not None and abs(now_view[0] + now_view[2] - now[0]) <= 2,
                "the pane's edge dragged by %+d: the pane at %s (was %s), the view %s up to it"
                % (dx, now, pane, now_view))
        pane = now or pane


def section_box(shot, view):
    """The 2-D view's section of the bar: (width, height) in pixels of the rows and columns that
    hold a run of its colour."""
    x0, y0, w, h = view
    rows, cols = [0] * h, [0] * w
    for i in range(h):
        for j in range(w):
            if section_colour(shot.at(x0 + j, y0 + i)):
                rows[i] += 1
                cols[j] += 1
    rows = [i for i in range(h) if rows[i] > 20]
    cols = [j for j in range(w) if cols[j] > 20]
    return (cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1) if rows and cols else (0, 0)


def one_scale(b, view, n):
    """The 2-D view from the view's menu: the bar's length and diameter at one scale, within 1 %."""
    start = settle_view(b, view)
    if not b.check(context_command(b, view, ["Down"] * 4 + ["Return"]), "二维显示 chosen from the context menu"):
        return
    wait(lambda: section_share(b.screen(), view) > 0.01, 60, 0.5)
    shot = settle_view(b, view)
    shot.save(b, "%d_2d" % n)
    b.album.append(os.path.join(b.shots, "%s_%d_2d.png" % (b.prefix, n)))
    w, h = section_box(shot, view)
    want = BAR[0] / (2 * BAR[1])
    ratio = w / float(h) if h else 0.0
    b.check(h > 50 and abs(ratio / want - 1) < 0.01,
            "the 2-D view %d pixels wide: the %g mm bar %d x %d pixels, %.3f px/mm along and %.3f across"
            % (view[2], BAR[0], w, h, w / BAR[0], h / (2 * BAR[1])))
    b.check(context_command(b, view, ["Down"] * 4 + ["Return"]), "二维显示 chosen again to go back")
    back = changed_then_settled(b, view, shot, 5000)
    b.check(back.changed(start, view, 4) < 2000, "the 3-D view back (%d samples changed)" % back.changed(start, view, 4))


def cropped(mask):
    """The rows of a mask (lists of 0/1) cut to the box of its ink."""
    rows = [i for i, r in enumerate(mask) if any(r)]
    cols = [j for j in range(len(mask[0]) if mask else 0) if any(r[j] for r in mask)]
    if not rows or not cols:
        return []
    return [tuple(r[cols[0]:cols[-1] + 1]) for r in mask[rows[0]:rows[-1] + 1]]


def lit_caption(b, view):
    """The view's menu opened by a right click, the door item (above the last) lit by the keys: the
    ink of its caption as the screen shows it, then the menu closed."""
    x, y = view[0] + view[2] // 2, view[1] + view[3] // 2
    b.xdo(*(b.move(x, y) + ["click", 3]))
    b.pointer = (x, y)
    if not wait(lambda: b.rect("window", "#32768") is not None, 20, 0.2) or not b.menu_keys(["Up", "Up"]):
        return []
    menu = b.rect("window", "#32768")
    shot = b.screen()
    mx, my, mw, mh = menu
    face = shot.at(mx + mw // 2, my + 4)
    # The lit item: the longest run of rows of one colour other than the menu's (separators are
    # single rows).
    band, run = [], []
    for yy in range(my + 3, my + mh - 3):
        p = shot.at(mx + 6, yy)
        run = run + [yy] if p != face and run and shot.at(mx + 6, run[0]) == p else ([yy] if p != face else [])
        if len(run) > len(band):
            band = run
    mask = []
    if len(band) >= 10:
        lit = shot.at(mx + 6, band[0])
        inside = [xx for xx in range(mx, mx + mw) if shot.at(xx, band[0]) == lit]
        seen = {}
        for yy in band:
            for xx in inside:
                p = shot.at(xx, yy)
                if p != lit:
                    seen[p] = seen.get(p, 0) + 1
        if seen:
            text = max(seen, key=seen.get)
            near = lambda p, q: sum((a - c) ** 2 for a, c in zip(p, q))
            mask = cropped([[1 if near(shot.at(xx, yy), text) < near(shot.at(xx, yy), lit) else 0 for xx in inside]
                            for yy in band])
    b.type_keys("Escape")
    wait(lambda: b.rect("window", "#32768") is None, 20, 0.2)
    return mask


def unlike(b, mask, caption):
    """How far the ink differs from the caption drawn in the menus' font: the share of its pixels
    that differ (1.0 when the sizes differ)."""
    lines = b.locate("caption", caption.replace(" ", "_")).split()
    ref = cropped([[int(c) for c in line] for line in lines[2:]]) if len(lines) > 2 else []
    if not mask or len(ref) != len(mask) or len(ref[0]) != len(mask[0]):
        return 1.0
    ink = sum(sum(r) for r in ref) or 1
    return sum(a != c for r, s in zip(ref, mask) for a, c in zip(r, s)) / float(ink)


def door_item(b, view, n, opens, shuts):
    """The view's menu names what its door item does: `opens` with the door shut, `shuts` with it
    open; and the door slides as the item says."""
    for state, caption, other in (("shut", opens, shuts), ("open", shuts, opens)):
        settle_view(b, view)
        mask = lit_caption(b, view)
        own, wrong = unlike(b, mask, caption), unlike(b, mask, other)
        b.check(own < 0.1 and own < wrong, "the door %s, the item reads %s (%.0f %% of its pixels unlike it, %.0f %% "
                "unlike %s)" % (state, caption, 100 * own, 100 * wrong, other))
        was = b.screen()
        b.check(context_command(b, view, ["Up", "Up", "Return"]), "%s chosen with the door %s" % (caption, state))
        moved = changed_then_settled(b, view, was, 1000)
        moved.save(b, "%d_door_%s" % (n, state))
        b.album.append(os.path.join(b.shots, "%s_%d_door_%s.png" % (b.prefix, n, state)))
        b.check(moved.changed(was, view, 4) > 1000, "%s: the door slides" % caption)


def main():
    bed = Bed(sys.argv[1:6], "pane")
    bed.start()
    try:
        ok = bed.check(wait(lambda: bed.rect("render") is not None and pane_state(bed) is not None, 120, 1.0),
                       "the main window, the view and a panel")
        view = None
        if ok:
            wait(lambda: view_drawn(bed.screen(), bed.rect("render")), 120, 1.0)
            state = settled_pane(bed, None)
            view = fits(bed, "V70B", state, 1)
            one_scale(bed, view, 2)
            door_item(bed, view, 3, "开门", "关门")
            n = 4
            for name in ("V70C", "V70TI", "V50E", "C5T", "V70"):
                state = pick_panel(bed, "lathe", name, state)
                if not bed.check(state is not None, "%s picked from the panel menu" % name):
                    break
                view = fits(bed, name, state, n)
                n += 1
                if name == "C5T":
                    one_scale(bed, view, n)
                    n += 1
            drag_edge(bed, n)
            slant_lathe(bed, n + 1)
            n += 2
            # The milling machine's panel replaces the lathe's.
            state = pick_machine(bed, 2, lambda: settled_pane(bed, state))
            if bed.check(state is not None, "the milling machine picked, its panel in the pane"):
                for name in ("C5M", "V70MI"):
                    state = pick_panel(bed, "mill", name, state)
                    if not bed.check(state is not None, "%s picked from the panel menu" % name):
                        break
                    fits(bed, name, state, n)
                    n += 1
        bed.close()
        bed.start({("SYSTEM", "language"): "en"})
        view = None
        if wait(lambda: bed.rect("render") is not None, 120, 1.0):
            view, _ = view_and_pane(bed)
        if bed.check(view is not None and wait(lambda: view_drawn(bed.screen(), view), 120, 1.0),
                     "started in English, the view drawn"):
            door_item(bed, view, n + 1, "Open door", "Close door")
    finally:
        bed.close()
        bed.gif("pane.gif")
    bed.finish()


if __name__ == "__main__":
    main()
