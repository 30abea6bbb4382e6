#!/usr/bin/env python3
"""A trainee's first part driven as a person drives it: pointer presses, holds and releases and
keys through the X server (xdotool) on the shipped Lathe.exe, judged by what the screen shows (X
screenshots) and by what the program's windows say (xroad_locate.exe reads the window tree as any
outside tool may).

  trainee_mouse.py BUILD STAGE PROGDIR LOCATE.exe SHOTS LEG

LEG "bed": the unmanaged test bed, the whole road. LEG "managed": under a window manager (run by
tools/with-managed-desktop.sh): start, a click, a window opened and closed, the view still drawn.
Screenshots go to SHOTS/trainee_mouse_<leg>_<n>.png, joined into SHOTS/trainee_mouse.gif."""
import os
import shutil
import subprocess
import sys
import time

build, stage, prog, locate_exe, shots = (os.path.abspath(a) for a in sys.argv[1:6])
leg = sys.argv[6]
src = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
wine_run = os.path.join(src, "tools", "wine-run")

env = dict(os.environ)
if not env.get("LATHE_DISPLAY"):
    for line in open(os.path.join(build, "winebed.env")):
        line = line.strip()
        if line.startswith("export DISPLAY="):
            env["DISPLAY"] = line.split("=", 1)[1]
else:
    env["DISPLAY"] = env["LATHE_DISPLAY"]

failures = []
passes = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    (passes if ok else failures).append(what)
    return ok


def locate(*args):
    r = subprocess.run([wine_run, build, stage, locate_exe] + [str(a) for a in args], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    return r.stdout.decode("utf-8", "replace").replace("\r", "")


def rect(what, *args):
    out = locate(what, *args).split()
    return tuple(int(v) for v in out[:4]) if len(out) >= 4 and out[0] != "none" else None


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True, timeout=60)


class Screen:
    """One X screenshot of the whole display as rows of RGB bytes."""

    def __init__(self, name=None):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, stdout=subprocess.PIPE,
                              check=True, timeout=60).stdout
        # P6 <w> <h> <max> then the pixels
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at) + 1
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        self.w, self.h = int(fields[1]), int(fields[2])
        assert fields[0] == b"P6" and int(fields[3]) == 255, fields
        self.px = data[at + 1:]
        if name:
            path = os.path.join(shots, "trainee_mouse_%s_%s.png" % (leg, name))
            subprocess.run(["convert", "ppm:-", path], input=data, env=env, check=True, timeout=60)
            album.append(path)

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def share(self, r, test, step=4):
        """The share of the pixels of rectangle r (x, y, w, h) for which test(rgb) holds."""
        x0, y0, w, h = r
        n = hit = 0
        for y in range(max(0, y0), min(self.h, y0 + h), step):
            for x in range(max(0, x0), min(self.w, x0 + w), step):
                n += 1
                hit += 1 if test(self.at(x, y)) else 0
        return hit / n if n else 0.0


album = []
VIEW_GREY = (64, 64, 64)  # the view's own background, seen when the 3-D window is not on top


def view_drawn(screen, view):
    # The machine drawn in 3-D: most of the view is not the view's plain grey.
    return screen.share(view, lambda p: p != VIEW_GREY) > 0.6


def wait(cond, seconds, step=0.3):
    end = time.time() + seconds
    while time.time() < end:
        if cond():
            return True
        time.sleep(step)
    return cond()


# Keys of the V70B panel.
ESTOP, POWER, EDIT, AUTO, REF, JOG = 3049, 3050, 3031, 3032, 3034, 3036
XPLUS, XMINUS, ZPLUS, ZMINUS = 3025, 3027, 3022, 3030
OFT, IN, RESET, CYCLE = 2042, 2051, 3006, 3047
STRIP = 1053  # the title line, whose page's text is what the line shows
ALL_KEYS = [ESTOP, POWER, EDIT, AUTO, REF, JOG, XPLUS, XMINUS, ZPLUS, ZMINUS, OFT, IN, RESET, CYCLE]
keys = {}


def find_keys():
    keys.clear()
    for line in locate("keys", *ALL_KEYS).splitlines():
        f = line.split()
        if len(f) == 3:
            keys[int(f[0])] = (int(f[1]), int(f[2]))
    return len(keys) == len(ALL_KEYS)


def click(key, button=1):
    x, y = keys[key]
    xdo("mousemove", "--sync", x, y, "click", button)
    time.sleep(0.6)


def hold(key, seconds):
    x, y = keys[key]
    xdo("mousemove", "--sync", x, y, "mousedown", 1)
    time.sleep(seconds)
    xdo("mouseup", 1)
    time.sleep(0.4)


def type_keys(*names):
    xdo("key", "--delay", 60, *names)
    time.sleep(0.3)


def type_text(text):
    names = []
    for c in text:
        if c.isalpha():
            names.append(c.lower())  # the key, without shift: the panel takes letters as capitals
        elif c.isdigit():
            names.append(c)
        elif c == ".":
            names.append("period")
        elif c == "-":
            names.append("KP_Subtract")
        elif c == "\n":
            names.append("semicolon")  # EOB
    type_keys(*names)


def title():
    return locate("text", STRIP).strip()


def open_workpiece_dialog():
    # The ribbon's workpiece tab ("毛坯"; its place is fixed by the bed's fonts), its first item.
    frame = rect("frame")
    xdo("mousemove", "--sync", frame[0] + 416, frame[1] + 47, "click", 1)
    time.sleep(1.0)
    type_keys("Down", "Return")
    time.sleep(1.5)


def start():
    for pattern in ("programs", "ncdata"):
        folder = os.path.join(prog, pattern)
        for f in os.listdir(folder) if os.path.isdir(folder) else []:
            if pattern == "ncdata" or f.startswith("O"):
                os.remove(os.path.join(folder, f))
    shutil.copy(os.path.join(stage, "config.ini"), os.path.join(prog, "config.ini"))
    # wine-run passes the program's output through; the program is ended at the end of the road.
    return subprocess.Popen([wine_run, build, stage, os.path.join(prog, "Lathe.exe")], env=env, cwd=prog,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def started():
    if not check(wait(lambda: rect("frame") is not None and find_keys(), 120, 1.0), "the main window and the panel"):
        return None
    if not check(wait(lambda: rect("render") is not None, 120, 1.0), "the 3-D view's window"):
        return None
    view = rect("render")
    # The load dialog and the first frames: the machine drawn.
    check(wait(lambda: view_drawn(Screen(), view), 90, 1.0), "the machine drawn in the view")
    # The panel may have moved while the frame took its size.
    find_keys()
    return rect("render")


def bed_road():
    view = started()
    if view is None:
        return
    Screen("1_started")

    # Emergency stop released, power on, reference return: the view stays after each click.
    click(ESTOP)
    check(view_drawn(Screen(), view), "the view still drawn after the first click on the panel")
    click(POWER)
    time.sleep(1.0)
    click(REF)
    click(XPLUS)
    click(ZPLUS)
    time.sleep(6)
    s = Screen("2_referenced")
    check(view_drawn(s, view), "the view still drawn after the reference return")

    # JOG from the reference position toward the part: -Z past the face, then -X until the tool
    # touches the bar with the spindle stopped: ALM 600 at the touch.
    click(JOG)
    hold(ZMINUS, 5.5)
    hold(XMINUS, 9.0)
    t = title()
    Screen("3_touched")
    check("600" in t and "快速移动撞上工件" in t, "the touch raises ALM 600 on the panel: " + t)
    click(RESET)
    check(wait(lambda: "报警" not in title(), 5), "RESET clears the alarm on the panel")

    # Back to the reference position; tool 1's offsets put in there on the offset page.
    click(REF)
    click(XPLUS)
    click(ZPLUS)
    time.sleep(8)
    click(JOG)
    click(OFT)
    type_text("X200.")
    click(IN)
    type_text("Z100.")
    click(IN)

    # A program typed on the PC keyboard, with a feed word left without its value.
    lines = ["G99T0101M03S1000", "G00X54Z2", "G01X46F", "Z-20", "X54", "G00X200Z100", "M30"]
    click(EDIT)
    type_text("O0100\n")
    type_keys("End", "Right", "Right", "Right", "Right", "Right")
    for line in lines:
        type_text("\n" + line)
    Screen("4_program_typed")
    click(AUTO)
    click(CYCLE)
    check(wait(lambda: "报警 005" in title(), 10), "cycle start refused with the alarm on the panel")
    t = title()
    Screen("5_alarm")
    check("地址后没有数据" in t and "O0100 第4行" in t, "the alarm's text and program line: " + t)

    # RESET, the line mended in the editor (the end of the fourth line), and the program runs.
    click(RESET)
    click(EDIT)
    type_keys("Down", "Down", "Down", "Down", "Left")
    type_text("0.3")
    stored = open(os.path.join(prog, "programs", "O0100.cnc"), encoding="utf-8", errors="replace").read()
    check("G01X46F0.3" in stored, "the mended line stored: " + " ".join(stored.split()))
    before = Screen()
    click(AUTO)
    click(CYCLE)
    time.sleep(2)
    check("报警" not in title(), "the mended program runs without an alarm")
    time.sleep(18)
    after = Screen("6_part_cut")
    changed = sum(1 for y in range(view[1], view[1] + view[3]) for x in range(view[0], view[0] + view[2])
                  if before.at(x, y) != after.at(x, y))
    # The tool is back where it started: what changed is the turned part and the tool's path.
    check(changed > 50, "the view shows the cut part and its path (%d pixels changed)" % changed)
    check(view_drawn(after, view), "the view drawn after the run")

    dialog_round(view, "7")


def dialog_round(view, n):
    # The workpiece dialog opened from the ribbon, over the view, and closed with its Cancel key.
    open_workpiece_dialog()
    win = rect("window", "#32770")
    s = Screen(n + "_dialog_open")
    if check(win is not None, "the workpiece dialog opened"):
        # Its part over the view shows the dialog (a light face), not the 3-D drawing.
        x0, y0 = max(win[0] + 8, view[0]), max(win[1] + 30, view[1])
        x1, y1 = min(win[0] + win[2] - 8, view[0] + view[2]), min(win[1] + win[3] - 8, view[1] + view[3])
        if check(x1 > x0 and y1 > y0, "the dialog lies partly over the view"):
            light = s.share((x0, y0, x1 - x0, y1 - y0), lambda p: min(p) >= 200, step=2)
            check(light > 0.8, "the dialog is above the view (%.2f of its part over the view light)" % light)
        cancel = locate("keys", 2).split()
        if check(len(cancel) == 3 and cancel[1] != "none", "the dialog's Cancel key"):
            xdo("mousemove", "--sync", cancel[1], cancel[2], "click", 1)
    check(wait(lambda: rect("window", "#32770") is None, 5), "the workpiece dialog closed")
    time.sleep(1.0)
    s = Screen(n + "_dialog_closed")
    check(view_drawn(s, view), "the view still drawn after the dialog closed")


def managed_leg():
    view = started()
    if view is None:
        return
    Screen("1_started")
    click(ESTOP)
    check(view_drawn(Screen(), view), "the view still drawn after a click on the panel")
    dialog_round(view, "2")


os.makedirs(shots, exist_ok=True)
for f in os.listdir(shots):
    if f.startswith("trainee_mouse_%s_" % leg):
        os.remove(os.path.join(shots, f))
app = start()
try:
    bed_road() if leg == "bed" else managed_leg()
finally:
    # Closed as a person closes it (the close box of the frame's caption), ended if it does not go.
    try:
        frame = rect("frame")
        if frame:
            xdo("mousemove", "--sync", frame[0] + frame[2] - 14, frame[1] + 10, "click", 1)
        app.wait(30)
    except Exception:
        pass
    if app.poll() is None:
        subprocess.run([wine_run, build, stage, "taskkill", "/F", "/IM", "Lathe.exe"], env=env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app.wait(30)
    if album:
        frames = sorted(os.path.join(shots, f) for f in os.listdir(shots)
                        if f.startswith("trainee_mouse_") and f.endswith(".png"))
        subprocess.run(["convert", "-delay", "150", "-loop", "0"] + frames + ["-resize", "50%",
                        os.path.join(shots, "trainee_mouse.gif")], env=env, timeout=300)

print("%d passed, %d failed" % (len(passes), len(failures)))
sys.exit(1 if failures else 0)
