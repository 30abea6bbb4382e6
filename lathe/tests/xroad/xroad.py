"""What the X-driven roads share: the display, the window tree as an outside tool reads it
(xroad_locate.exe), pointer and key events through the X server (xdotool), X screenshots, the
program started in a folder of its own and closed as a person closes it, the album of screenshots
joined into a GIF."""
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import subprocess
import sys
import time

SRC = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
WINE_RUN = os.path.join(SRC, "tools", "wine-run")
sys.path.insert(0, os.path.join(SRC, "tools"))
import pngwrite  # noqa: E402


class Bed:
    """BUILD STAGE PROGDIR LOCATE.exe SHOTS: the build, its staged program, the untouched program
    folder that the road's own is copied from, the locator and the folder of screenshots named
    <prefix>_<n>.png."""

    def __init__(self, argv, prefix):
        self.build, self.stage, self.pristine, self.locate_exe, self.shots = (os.path.abspath(a) for a in argv[:5])
        self.prefix = prefix
        self.env = dict(os.environ)
        # The test bed CTest gave the road (tools/bedenv.sh): its display, and a program folder of
        # its own, copied afresh from the untouched one, so roads on other beds never share files.
        m = re.search(r"id:(\d+)", self.env.get("CTEST_RESOURCE_GROUP_0_DISPLAYS", ""))
        bed = int(m.group(1)) if m else 0
        if not self.env.get("LATHE_DISPLAY"):
            envfile = "winebed.env" if bed == 0 else "winebed-bed%d.env" % bed
            for line in open(os.path.join(self.build, envfile)):
                line = line.strip()
                if line.startswith("export DISPLAY="):
                    self.env["DISPLAY"] = line.split("=", 1)[1]
        else:
            self.env["DISPLAY"] = self.env["LATHE_DISPLAY"]
        self.prog = "%s-bed%d" % (self.pristine, bed)
        shutil.rmtree(self.prog, ignore_errors=True)
        shutil.copytree(self.pristine, self.prog, symlinks=True)
        self.failures, self.passes, self.album = [], [], []
        self.clear_shots(prefix)
        self.keys = {}
        self.pointer = None
        self.app = None
        self._image_bases = {}  # debug file -> image base, for naming a stuck program's frames
        self._locator = None  # the locator answering on, while the road goes
        self._grabber = None  # the X connection screenshots are read through
        self._answer = b""
        self.t0 = time.time()

    def clear_shots(self, prefix):
        os.makedirs(self.shots, exist_ok=True)
        for f in os.listdir(self.shots):
            if f.startswith(prefix + "_") and f.endswith(".png"):
                os.remove(os.path.join(self.shots, f))

    def album_of(self, prefix):
        """Screenshots from now on named <prefix>_<n>.png into an album of their own (a road run on
        the program another road left); answers the album and prefix before, to be given back."""
        was = (self.prefix, self.album)
        self.prefix, self.album = prefix, []
        self.clear_shots(prefix)
        return was

    # What the road finds.
    def check(self, ok, what):
        print("%5.1fs %s %s" % (time.time() - self.t0, "ok  " if ok else "FAIL", what), flush=True)
        (self.passes if ok else self.failures).append(what)
        return ok

    # The window tree, read as any outside tool may: one locator asked again and again (a Windows
    # program started for each question costs far more than its answer).
    def locate(self, *args):
        for attempt in range(2):
            if self._locator is None or self._locator.poll() is not None:
                self._locator = subprocess.Popen([WINE_RUN, self.build, self.stage, self.locate_exe, "serve"],
                                                 env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                                 stderr=subprocess.DEVNULL)
                self._answer = b""
            try:
                self._locator.stdin.write((" ".join(str(a) for a in args) + "\n").encode())
                self._locator.stdin.flush()
                answer = self._read_answer(60)
            except (OSError, TimeoutError):
                self.stop_locator()
                continue
            return answer.decode("utf-8", "replace").replace("\r", "")
        raise TimeoutError("the locator does not answer: %s" % (args,))

    def _read_answer(self, seconds):
        # Lines up to the one that holds only "." (tail may split what the locator wrote).
        end = time.time() + seconds
        out = self._locator.stdout.fileno()
        while True:
            lines = self._answer.replace(b"\r", b"").split(b"\n")
            if b"." in lines[:-1]:
                at = lines.index(b".")
                self._answer = b"\n".join(lines[at + 1:])
                return b"".join(line + b"\n" for line in lines[:at])
            left = end - time.time()
            if left <= 0 or not select.select([out], [], [], left)[0]:
                raise TimeoutError("no answer")
            chunk = os.read(out, 65536)
            if not chunk:
                raise OSError("the locator ended")
            self._answer += chunk

    def stop_locator(self):
        if self._locator is None:
            return
        try:
            self._locator.stdin.close()
            self._locator.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self._locator.kill()
            self._locator.wait(10)
        self._locator = None

    def rect(self, what, *args):
        out = self.locate(what, *args).split()
        return tuple(int(v) for v in out[:4]) if len(out) >= 4 and out[0] != "none" else None

    def find_keys(self, ids):
        """The centres of the panel's keys with these control ids; true when all are there."""
        self.keys.clear()
        for line in self.locate("keys", *ids).splitlines():
            f = line.split()
            if len(f) == 3 and f[1] != "none":
                self.keys[int(f[0])] = (int(f[1]), int(f[2]))
        return all(i in self.keys for i in ids)

    def text(self, control_id):
        return self.locate("text", control_id).strip()

    # Pointer and keys through the X server.
    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True, timeout=60)

    def move(self, x, y):
        # A move to where the pointer already is must not wait for a motion that never comes.
        return ["mousemove", "--sync", x, y] if (x, y) != self.pointer else []

    def click_at(self, x, y, settle=0.4):
        self.xdo(*(self.move(x, y) + ["click", 1]))
        self.pointer = (x, y)
        time.sleep(settle)

    def click(self, key, settle=0.4):
        self.click_at(*self.keys[key], settle=settle)

    def tap_keys(self, ids, gap=0.3):
        """Keys clicked one after another in one go (a key given twice in a row is tapped twice
        within its multi-tap second, slower than a double click)."""
        args = []
        for i, k in enumerate(ids):
            if i and k == ids[i - 1]:
                args += ["sleep", 0.6, "click", 1]
            else:
                if i:
                    args += ["sleep", gap]
                args += self.move(*self.keys[k]) + ["click", 1]
                self.pointer = self.keys[k]
        self.xdo(*args)
        time.sleep(gap)

    # Popup menus: keys and clicks go to a menu once its loop runs and it is drawn; sent before,
    # they reach another window or nothing.
    def menus(self):
        """The popup menus on the screen (x, y, w, h)."""
        return [tuple(int(v) for v in line.split()) for line in self.locate("windows", "#32768").splitlines()
                if len(line.split()) == 4]

    def in_menu(self):
        """Whether the program's user-interface thread tracks a menu (its menu loop takes input)."""
        m = re.search(r"menu owner (\S+)", self.locate("stack"))
        try:
            return m is not None and int(m.group(1).lower().replace("0x", ""), 16) != 0
        except ValueError:
            return False  # "(nil)": none

    def menu_ready(self, seconds=20):
        """A popup menu open, its loop running and every open menu drawn: two looks at them alike."""
        seen = {}

        def ready():
            menus = self.menus()
            if not menus or not self.in_menu():
                seen.clear()
                return False
            shot = self.screen()
            was, seen["m"], seen["s"] = (seen.get("m"), seen.get("s")), menus, shot
            return was[0] == menus and all(shot.changed(was[1], m, 2) == 0 for m in menus)
        return wait(ready, seconds, 0.2)

    def menu_keys(self, keys, seconds=20):
        """Keys typed into the open popup menu one at a time, each once the menu shows the one before
        (an item lit, a submenu opened); true once they are shown (a last Return or Escape: once it
        closed the menu). A key the menu shows no
        sign of is told with what was seen, and typed once more."""
        if not self.menu_ready(seconds):
            self.log("no popup menu ready for the keys %s; the windows, top first:\n%s" % (keys, self.locate("stack")))
            return False
        for k in keys:
            if k in ("Return", "KP_Enter", "Escape"):
                self.type_keys(k)
                continue
            menus, shot = self.menus(), self.screen()

            def shown():
                now = self.menus()
                if now != menus:
                    return True
                s = self.screen()
                return any(s.changed(shot, m, 2) > 0 for m in now)
            for attempt in range(2):
                self.type_keys(k)
                if wait(shown, seconds, 0.2):
                    break
                self.log("the menu shows no sign of the key %s (attempt %d); menus %s; the windows, top first:\n%s"
                         % (k, attempt + 1, menus, self.locate("stack")))
            else:
                return False
            # The menu as the key left it, drawn whole, before the next.
            self.menu_ready(seconds)
        if keys and keys[-1] in ("Return", "KP_Enter", "Escape"):
            return wait(lambda: self.rect("window", "#32768") is None, seconds, 0.2)
        return True

    @staticmethod
    def menu_item_at(menu, index, count):
        """The middle of a menu's item: its items are of one height between the menu's borders."""
        x, y, w, h = menu
        return x + w // 2, y + 3 + (h - 6) * (2 * index + 1) // (2 * count)

    def menu_item(self, tab_x, index, count):
        """A ribbon tab's menu (the tab at its place under the bed's fonts), its item by the pointer."""
        frame = self.rect("frame")
        self.click_at(frame[0] + tab_x, frame[1] + 47, 0.3)
        if not self.menu_ready(10):
            return False
        self.click_at(*self.menu_item_at(self.rect("window", "#32768"), index, count), settle=0.5)
        return True

    def file_dialog_from_menu(self, tab_x, index, count, shot):
        """A ribbon menu's item that opens a file dialog, clicked until the dialog shows. A click that
        opened nothing is told, with the windows then up, the program's threads and a screenshot
        (<shot>_<n>), and made once more, as a person would; a dialog slow to come is still taken."""
        def dialog_up():
            return self.rect("window", "#32770") is not None
        for attempt in range(2):
            if self.menu_item(tab_x, index, count) and wait(dialog_up, 15, 0.3):
                return True
            self.log("no file dialog after the menu's item (attempt %d); the windows, top first:\n%s\n%s"
                     % (attempt + 1, self.locate("stack"), self.x_input()))
            self.screen("%s_%d" % (shot, attempt + 1))
            if attempt == 0:
                self.log("the program's threads:\n%s\n%s" % (self.backtrace(), self.native_stacks()))
            if self.rect("window", "#32768") is not None:
                self.type_keys("Escape")
                time.sleep(0.5)
        return dialog_up()

    def dialog_active(self):
        """Whether a dialog box of the program is its active window (what is typed goes to it)."""
        stack = self.locate("stack")
        boxes = [line.split()[0] for line in stack.splitlines() if len(line.split()) > 1 and line.split()[1] == "#32770"]
        m = re.search(r"active (\S+)", stack)
        return bool(boxes) and m is not None and m.group(1) in boxes

    def dialog_ready(self, seconds=20):
        """A dialog box open and active, so that keys typed reach it, not the window under it."""
        if wait(lambda: self.rect("window", "#32770") is not None and self.dialog_active(), seconds, 0.3):
            return True
        self.log("no active dialog box; the windows, top first:\n%s" % self.locate("stack"))
        return False

    def file_answer(self, path):
        # The file dialog takes the typed name in its name box, Return answers it.
        if not wait(lambda: self.rect("window", "#32770") is not None, 20, 0.3):
            return False
        self.dialog_ready()
        self.xdo("type", "--delay", 20, "Z:" + path.replace("/", "\\"))
        self.type_keys("Return")
        if wait(lambda: self.rect("window", "#32770") is None, 20, 0.3):
            return True
        # Still open: what a person would see, and whether the program still works its messages.
        self.log("the file dialog still open after the typed answer; the windows, top first:\n%s\n%s"
                 % (self.locate("stack"), self.x_input()))
        self.screen("file_answer_left_open")
        self.log("the program's threads:\n%s\n%s" % (self.backtrace(), self.native_stacks()))
        return False

    def x_input(self):
        """Where the X server sends input now: the window with the keyboard focus (its name and
        owner's process) and whether some client holds the pointer grabbed (a stray grab takes
        every click, whatever the program's windows say)."""
        try:
            x = xlib()
        except RuntimeError as e:
            return "X input: %s" % e
        d = x.XOpenDisplay(self.env["DISPLAY"].encode())
        if not d:
            return "X input: the display does not open"
        try:
            focus, revert = ctypes.c_ulong(0), ctypes.c_int(0)
            x.XGetInputFocus(d, ctypes.byref(focus), ctypes.byref(revert))
            grab = x.XGrabPointer(d, x.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)  # async modes, CurrentTime
            if grab == 0:
                x.XUngrabPointer(d, 0)
        finally:
            x.XCloseDisplay(d)
        grabs = {0: "free", 1: "grabbed by another client", 2: "invalid time", 3: "not viewable", 4: "frozen"}
        name = ""
        if focus.value > 1:
            r = subprocess.run(["xprop", "-id", hex(focus.value), "WM_NAME", "WM_CLASS", "_NET_WM_PID"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=10)
            name = " ".join(r.stdout.decode("utf-8", "replace").split())
        return "X input: focus 0x%x %s; pointer %s" % (focus.value, name, grabs.get(grab, str(grab)))

    def native_stacks(self):
        """The program's threads with Wine's own Unix side (the window system, X, GL), where a
        debugger of Windows programs shows no more than a system call: from gdb, when installed."""
        exe = os.path.join(self.prog, "Lathe.exe")
        listing = subprocess.run(["pgrep", "-af", "Lathe.exe"], stdout=subprocess.PIPE, timeout=10).stdout.decode()
        pids = [line.split(None, 1)[0] for line in listing.splitlines()
                if len(line.split(None, 1)) == 2 and line.split(None, 1)[1].strip() == exe]
        if not pids or not shutil.which("gdb"):
            return "native stacks: %s" % ("no gdb" if pids else "no program process")
        r = subprocess.run(["gdb", "-nx", "-batch", "-p", pids[0], "-ex", "set pagination off",
                            "-ex", "thread apply all bt 25"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=180)
        lines = r.stdout.decode("utf-8", "replace").splitlines()
        return "\n".join(l for l in lines if l.startswith("Thread ") or l.startswith("#"))

    def backtrace(self):
        """The processes under the bed's Wine and the program's threads as a debugger sees them, its
        own frames named from the build's debug files: what a stuck road tells of why."""
        procs = subprocess.run([WINE_RUN, self.build, self.stage, "winedbg", "--command", "info proc"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        r = subprocess.run([WINE_RUN, self.build, self.stage, "winedbg", "--command", "bt all"], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        keep, lines = False, procs.stdout.decode("utf-8", "replace").replace("\r", "").splitlines()
        for line in r.stdout.decode("utf-8", "replace").replace("\r", "").splitlines():
            if line.startswith("Backtracing for thread"):
                keep = "Lathe.exe" in line
            if keep and line.strip():
                lines.append(self._named_frame(line))
        return "\n".join(lines)

    def _named_frame(self, line):
        # "in lathe (+0x4f517)": the module's debug file and image base give the function.
        m = re.search(r" in (\w+) \(\+0x([0-9a-f]+)\)", line)
        if not m:
            return line
        debug = [f for f in os.listdir(os.path.join(self.build, "Lathe-debug"))
                 if f.lower().split(".")[0] == m.group(1).lower() and f.endswith(".debug")]
        if not debug:
            return line
        path = os.path.join(self.build, "Lathe-debug", debug[0])
        tools = "x86_64-w64-mingw32-" if "x86_64" in self.build else "i686-w64-mingw32-"
        try:
            if path not in self._image_bases:  # read once a module, not once a frame
                head = subprocess.run([tools + "objdump", "-p", path], stdout=subprocess.PIPE, timeout=30).stdout
                self._image_bases[path] = int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", head.decode()).group(1), 16)
            name = subprocess.run([tools + "addr2line", "-f", "-C", "-e", path,
                                   hex(self._image_bases[path] + int(m.group(2), 16))],
                                  stdout=subprocess.PIPE, timeout=30).stdout.decode().split("\n")[0]
        except (OSError, AttributeError, subprocess.SubprocessError):
            return line
        return "%s  [%s]" % (line, name)

    def log(self, what):
        print("%5.1fs      %s" % (time.time() - self.t0, what), flush=True)

    def hold(self, key, seconds):
        x, y = self.keys[key]
        self.xdo(*(self.move(x, y) + ["mousedown", 1]))
        self.pointer = (x, y)
        time.sleep(seconds)
        self.xdo("mouseup", 1)
        time.sleep(0.3)

    def press_until(self, key, cond, seconds):
        """Holds the key down until cond() holds or the deadline passes; whether it held."""
        x, y = self.keys[key]
        self.xdo(*(self.move(x, y) + ["mousedown", 1]))
        self.pointer = (x, y)
        try:
            return wait(cond, seconds, 0.2)
        finally:
            self.xdo("mouseup", 1)
            time.sleep(0.3)

    def type_keys(self, *names):
        if names:
            self.xdo("key", "--delay", 40, *names)
        time.sleep(0.2)

    def type_text(self, text):
        """Text typed on the PC keyboard: letters without shift (the panels take them as capitals),
        '\\n' as the end-of-block key."""
        names = []
        for c in text:
            if c.isalpha():
                names.append(c.lower())
            elif c.isdigit():
                names.append(c)
            elif c == ".":
                names.append("period")
            elif c == "-":
                names.append("KP_Subtract")
            elif c == "\n":
                names.append("semicolon")
            elif c == "/":
                names.append("slash")
        self.type_keys(*names)

    # The screen.
    def screen(self, name=None):
        return Screen(self, name)

    # The program.
    def start(self, settings=None, files=None):
        """The program started on the untouched config.ini, with settings ({(section, key): value})
        first in their sections (a key's first line is the one read), and files ({path in the
        program folder: text}) written into the emptied folders, as a set-up left them."""
        for pattern in ("programs", "ncdata"):
            folder = os.path.join(self.prog, pattern)
            for f in os.listdir(folder) if os.path.isdir(folder) else []:
                if pattern == "ncdata" or f.startswith("O"):
                    os.remove(os.path.join(folder, f))
        for path, text in (files or {}).items():
            full = os.path.join(self.prog, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8", newline="") as f:
                f.write(text)
        config = os.path.join(self.prog, "config.ini")
        shutil.copy(os.path.join(self.pristine, "config.ini"), config)
        if settings:
            text = open(config, encoding="utf-8").read()
            for (section, key), value in settings.items():
                text = re.sub(r"(?m)^(\[%s\]\r?\n)" % re.escape(section), lambda m: "%s%s=%s\n" % (m.group(1), key, value),
                              text, count=1)
            open(config, "w", encoding="utf-8").write(text)
        # wine-run passes the program's output through; the program is ended at the end of the road.
        self.app = subprocess.Popen([WINE_RUN, self.build, self.stage, os.path.join(self.prog, "Lathe.exe")],
                                    env=self.env, cwd=self.prog, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        # Closed as a person closes it (the close box of the frame's caption), ended if it does not go.
        try:
            frame = self.rect("frame")
            if frame:
                self.xdo(*(self.move(frame[0] + frame[2] - 14, frame[1] + 10) + ["click", 1]))
                self.pointer = (frame[0] + frame[2] - 14, frame[1] + 10)
            self.app.wait(30)
        except Exception:
            pass
        if self.app.poll() is None:
            subprocess.run([WINE_RUN, self.build, self.stage, "taskkill", "/F", "/IM", "Lathe.exe"], env=self.env,
                           timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.app.wait(30)
        self.stop_locator()

    def gif(self, name, inset=None):
        """The album joined into a GIF at half size; inset (x, y, w, h, at_x, at_y): that part of
        each screenshot shown four times larger at that place, framed, so a small work shows."""
        if not self.album:
            return
        frames = list(self.album)
        if inset:
            x, y, w, h, ax, ay = inset
            framed = []
            for i, f in enumerate(frames):
                out = os.path.join(self.shots, ".gif_%s_frame_%02d.png" % (self.prefix, i))
                subprocess.run(["convert", f, "(", f, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-scale", "400%",
                                "-bordercolor", "yellow", "-border", "3", ")", "-geometry", "+%d+%d" % (ax, ay),
                                "-composite", out], env=self.env, timeout=120, check=True)
                framed.append(out)
            frames = framed
        # One plain 255-colour table, no dithering: a screen's flat colours need no more, and the
        # default per-frame dithering costs a road about 15 s of a processor.
        subprocess.run(["convert", "-delay", "150", "-loop", "0"] + frames +
                       ["-resize", "50%", "+dither", "-colors", "255", os.path.join(self.shots, name)],
                       env=self.env, timeout=300)
        for f in frames:
            if os.path.basename(f).startswith(".gif_%s_frame_" % self.prefix):
                os.remove(f)

    def finish(self):
        print("%d passed, %d failed, %.0f s" % (len(self.passes), len(self.failures), time.time() - self.t0))
        sys.exit(1 if self.failures else 0)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_X11 = []


def xlib():
    """libX11 with the prototypes the roads call, loaded once."""
    if _X11:
        return _X11[0]
    lib = ctypes.util.find_library("X11")
    if not lib:
        raise RuntimeError("no libX11")
    x = ctypes.CDLL(lib)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.POINTER(_XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                               ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
    _X11.append(x)
    return x


class RootGrabber:
    """The display's root window read with XGetImage over one connection. The roads poll the
    screen several times a second; an ImageMagick process per screenshot cost each road tens of
    seconds of a processor."""

    def __init__(self, display):
        x = self.x = xlib()
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("display %s does not open" % display)
        screen = x.XDefaultScreen(self.d)
        self.root = x.XDefaultRootWindow(self.d)
        self.w, self.h = x.XDisplayWidth(self.d, screen), x.XDisplayHeight(self.d, screen)

    def grab(self):
        """(width, height, RGB bytes row by row)."""
        img = self.x.XGetImage(self.d, self.root, 0, 0, self.w, self.h, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not img:
            raise RuntimeError("XGetImage of the root window failed")
        im = img.contents
        try:
            # The test displays are 24-bit TrueColor kept in 32-bit little-endian pixels (B, G, R, x).
            if (im.bits_per_pixel, im.byte_order, im.red_mask, im.green_mask, im.blue_mask) != \
                    (32, 0, 0xFF0000, 0xFF00, 0xFF) or im.bytes_per_line != im.width * 4:
                raise RuntimeError("unexpected root image: %d bits a pixel, byte order %d, masks %x %x %x"
                                   % (im.bits_per_pixel, im.byte_order, im.red_mask, im.green_mask, im.blue_mask))
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        finally:
            self.x.XFree(im.data)
            self.x.XFree(img)
        px = bytearray(self.w * self.h * 3)
        px[0::3], px[1::3], px[2::3] = raw[2::4], raw[1::4], raw[0::4]
        return self.w, self.h, bytes(px)

    def close(self):
        if self.d:
            self.x.XCloseDisplay(self.d)
            self.d = None


class Screen:
    """One X screenshot of the whole display as rows of RGB bytes."""

    def __init__(self, bed, name=None):
        if bed._grabber is None:
            bed._grabber = RootGrabber(bed.env["DISPLAY"])
        self.w, self.h, self.px = bed._grabber.grab()
        if name:
            bed.album.append(self.save(bed, name))

    def save(self, bed, name):
        """Written as SHOTS/<prefix>_<name>.png; returns the path."""
        path = os.path.join(bed.shots, "%s_%s.png" % (bed.prefix, name))
        # Written here: a road saves dozens, and a converter started for each cost it seconds.
        stride = self.w * 3
        rows = [self.px[y * stride:(y + 1) * stride] for y in range(self.h)]
        with open(path, "wb") as f:
            f.write(pngwrite.png(self.w, self.h, rows, colour_type=2, level=6))
        return path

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

    def changed(self, other, r, step=1):
        """How many pixels of rectangle r differ from the other screenshot's."""
        x0, y0, w, h = r
        return sum(1 for y in range(max(0, y0), min(self.h, y0 + h), step)
                   for x in range(max(0, x0), min(self.w, x0 + w), step) if self.at(x, y) != other.at(x, y))


def changed_box(a, b, r, step=2):
    """The bounding box (x0, y0, x1, y1) of the pixels of rectangle r that differ, None if none."""
    x0, y0, w, h = r
    xs, ys = [], []
    for y in range(y0, y0 + h, step):
        for x in range(x0, x0 + w, step):
            if a.at(x, y) != b.at(x, y):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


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
