#!/usr/bin/env python3
"""A program deleted on the panel while the program folder takes no change (a locked-down account:
the folder and its files made immutable with chattr +i, which stops an administrator too), driven
as a person drives it through the X server on the shipped Lathe.exe: the delete is told as failed,
the program stays in the panel's list, on the disk and in the list file, and after a restart the
list still shows it; once the folder may change again the delete goes through, and after a restart
the program stays gone.

  delete_road.py BUILD STAGE PROGDIR LOCATE.exe SHOTS PANEL

Without chattr (no root, or a file system without the immutable flag) the locked part is left out
and said so. Screenshots go to SHOTS/delete_<panel>_<n>.png, joined into SHOTS/delete_<panel>.gif."""
import atexit
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_road import Road  # noqa: E402
from xroad import WINE_RUN, Bed, wait  # noqa: E402

# Per panel: the control that lists the programs; the keys (names of the panel road's table, or
# control ids) that show the list in EDIT, and those that delete the program under its cursor.
DELETE = {
    # EDIT with no program open shows the directory, its cursor on the first program; DEL deletes it.
    "V70B": dict(list=1068, show_list=["edit"], delete=[2048]),
    # PRG, 档案管理 (F8) shows the file list, its cursor on the first program; back, 删除档案 (F4),
    # 确定 (F1) deletes it.
    "C5T": dict(list=1070, show_list=["edit", "prg", "sk8"], delete=["soft_back", "sk4", "f1"]),
}
NOT_DELETED = "程序无法删除"
PROGRAMS = {200: b"O0200\r\nG00 X50 Z2\r\nM30\r\n", 300: b"O0300\r\nG00 X60 Z2\r\nM30\r\n"}


class Delete:
    def __init__(self, bed, name):
        self.bed, self.name, self.road = bed, name, Road(bed, name)
        self.d = DELETE[name]
        for k in self.d["delete"]:
            if isinstance(k, int):
                self.road.k[str(k)] = k
        self.programs = os.path.join(bed.prog, "programs")
        self.locked = False
        atexit.register(self.unlock)  # never leave the bed a folder it cannot clear

    # The program folder: its files and itself immutable, or changeable again.
    def chattr(self, flag, paths):
        return subprocess.run(["chattr", flag] + paths, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def lock(self):
        files = [os.path.join(self.programs, f) for f in sorted(os.listdir(self.programs))]
        self.locked = True
        if not (self.chattr("+i", files) and self.chattr("+i", [self.programs])):
            self.unlock()
            return False
        probe = os.path.join(self.programs, "probe~")
        try:
            open(probe, "wb").close()
        except OSError:
            return True
        os.remove(probe)
        self.unlock()
        return False

    def unlock(self):
        if not self.locked:
            return
        self.chattr("-i", [self.programs])
        self.chattr("-i", [os.path.join(self.programs, f) for f in os.listdir(self.programs)])
        self.locked = False

    def on_disk(self, number):
        return os.path.exists(os.path.join(self.programs, "O%04d.cnc" % number))

    def in_list_file(self, number):
        try:
            return ("O%04d" % number) in open(os.path.join(self.programs, "programs.lst"), encoding="utf-8").read()
        except OSError:
            return False

    def launch(self, fresh):
        """The program started on the folder as it is; `fresh`: first made the untouched one with
        O0200 and O0300 stored and none opened."""
        b, r = self.bed, self.road
        if fresh:
            # As the bed's start leaves the folder (no program, the untouched settings).
            os.makedirs(self.programs, exist_ok=True)
            for f in os.listdir(self.programs):
                if f.startswith("O"):
                    os.remove(os.path.join(self.programs, f))
            ncdata = os.path.join(b.prog, "ncdata")
            for f in os.listdir(ncdata) if os.path.isdir(ncdata) else []:
                os.remove(os.path.join(ncdata, f))
            shutil.copy(os.path.join(b.pristine, "config.ini"), os.path.join(b.prog, "config.ini"))
            for n, text in PROGRAMS.items():
                with open(os.path.join(self.programs, "O%04d.cnc" % n), "wb") as f:
                    f.write(text)
            with open(os.path.join(self.programs, "programs.lst"), "wb") as f:
                f.write(b"; programs of the store, in list order\r\nO0200\r\nO0300\r\n")
        b.app = subprocess.Popen([WINE_RUN, b.build, b.stage, os.path.join(b.prog, "Lathe.exe")], env=b.env,
                                 cwd=b.prog, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not r.started():
            return False
        if not (r.find_keys() and r.is_this_panel()) and not r.pick_panel():
            return False
        r.settled()
        r.scroll_keys_into_view()
        r.click("estop")
        r.click("power", 1.0)
        return True

    def box(self):
        return b_rect(self.bed, "#32770")

    def shown_list(self, shot):
        """The panel's list of programs as it shows now: (screenshot, the list's place)."""
        b, r = self.bed, self.road
        r.press(self.d["show_list"])
        at = None
        if not b.check(wait(lambda: b.rect("rect", self.d["list"]) is not None, 20), "the list of programs shown"):
            return None
        # Drawn: two screenshots alike.
        last = [b.screen()]

        def still():
            now = b.screen()
            same = crop_diff(now, b.rect("rect", self.d["list"]), last[0], b.rect("rect", self.d["list"])) == 0
            last[0] = now
            return same
        wait(still, 10, 0.5)
        at = b.rect("rect", self.d["list"])
        return (b.screen(shot), at)

    def delete(self, what):
        """The program under the list's cursor deleted on the panel's keys; answers whether a box
        told something (closed with Return)."""
        b, r = self.bed, self.road
        keys = [str(k) if isinstance(k, int) else k for k in self.d["delete"]]
        r.show([r.k[k] for k in keys])
        for k in keys:
            r.click(k)
        told = wait(lambda: self.box() is not None, 10, 0.3)
        if told:
            b.screen(what)
            says = b.locate("own", 65535).strip()  # the box's text
            told = b.check(NOT_DELETED in says, "%s: the box says the program is not deleted: %s" % (what, says))
            b.type_keys("Return")
            b.check(wait(lambda: self.box() is None, 20, 0.3), "%s: the box closed" % what)
        return told


def typed_delete(bed, d):
    """V70B, EDIT: O0300 open, the directory shown again by PRG (its cursor on O0300): "O0200"
    typed and DEL deletes O0200 and keeps O0300; "O-9999" and DEL names no program: told in a
    box, nothing deleted."""
    r = d.road
    r.k.update(prg=2041, down=3002)
    bed.close()
    if not d.launch(True):
        return
    r.click("edit")
    bed.type_text("O0300")
    r.click("down")  # opens the typed program
    r.click("prg")
    r.click("prg")
    if not bed.check(wait(lambda: bed.rect("rect", d.d["list"]) is not None, 20), "PRG shows the directory again"):
        return
    bed.type_text("O0200")
    bed.screen("8_typed_O0200")
    r.click("2048")
    bed.check(wait(lambda: not d.on_disk(200), 20), "DEL deletes the program typed, O0200")
    bed.check(d.on_disk(300), "the open program O0300 kept on the disk")
    bed.check(d.box() is None, "no box for a program deleted")
    bed.screen("9_typed_deleted")
    bed.type_text("O-9999")
    r.click("2048")
    told = wait(lambda: d.box() is not None, 10, 0.3)
    if bed.check(told, "O-9999 and DEL told in a box"):
        bed.screen("10_no_such_program")
        bed.type_keys("Return")
        bed.check(wait(lambda: d.box() is None, 20, 0.3), "the box closed")
    bed.check(d.on_disk(300) and d.in_list_file(300), "O0300 still on the disk and in the list file")


def b_rect(bed, cls):
    return bed.rect("window", cls)


def crop_diff(a, ra, b, rb, step=2):
    """Pixels of two screenshots' rectangles (of one size) that differ, the rectangles laid over
    each other; a large number when their sizes differ."""
    if not ra or not rb or ra[2:] != rb[2:]:
        return 1 << 30
    return sum(1 for y in range(0, ra[3], step) for x in range(0, ra[2], step)
               if a.at(ra[0] + x, ra[1] + y) != b.at(rb[0] + x, rb[1] + y))


def main():
    name = sys.argv[6]
    bed = Bed(sys.argv[1:6], "delete_" + name)
    d = Delete(bed, name)
    try:
        if not d.launch(True):
            return
        kept = d.shown_list("1_listed")
        if not kept:
            return
        if not d.lock():
            bed.log("the program folder cannot be made immutable here (chattr +i): the locked delete is left out")
        else:
            try:
                told = d.delete("2_not_deleted")
                bed.check(told, "the failed delete told")
                bed.check(d.on_disk(200) and d.in_list_file(200), "O0200 kept on the disk and in the list file")
                after = d.shown_list("3_kept")
                bed.check(after is not None and crop_diff(after[0], after[1], *kept) == 0,
                          "the panel's list still shows O0200")
                bed.close()
                if not d.launch(False):
                    return
                again = d.shown_list("4_kept_restarted")
                bed.check(again is not None and crop_diff(again[0], again[1], *kept) == 0,
                          "after a restart the panel's list shows O0200 as before")
                bed.check(d.on_disk(200), "after a restart O0200 still on the disk")
            finally:
                d.unlock()
        told = d.delete("5_deleted")
        bed.check(not told, "the delete goes through without a box")
        bed.check(wait(lambda: not d.on_disk(200), 10), "O0200 gone from the disk")
        bed.check(not d.in_list_file(200) and d.in_list_file(300), "the list file names O0300 alone")
        gone = d.shown_list("6_deleted")
        bed.check(gone is not None and crop_diff(gone[0], gone[1], *kept) > 0, "the panel's list no longer shows O0200")
        bed.close()
        if not d.launch(False):
            return
        restarted = d.shown_list("7_deleted_restarted")
        bed.check(restarted is not None and gone is not None and crop_diff(restarted[0], restarted[1], *gone) == 0,
                  "after a restart the panel's list is the one without O0200")
        bed.check(not d.on_disk(200) and d.on_disk(300), "after a restart O0200 still gone, O0300 kept")
        if name == "V70B":
            typed_delete(bed, d)
    finally:
        d.unlock()
        if bed.app:
            bed.close()
        bed.gif("delete_%s.gif" % name)
    bed.finish()


if __name__ == "__main__":
    main()
