"""F1 on a KDE Plasma Wayland desktop, where the hot key goes through the
desktop portal's global shortcuts: a headless kwin_wayland with XWayland, the
portal with its KDE backend, the program started through XWayland with the
session's environment, and keys pressed through KWin's fake input as a
keyboard would press them.

The application that must never see F1 is a native Wayland window
(key_window, printing every key it gets). It proves it has the keyboard by
receiving an ordinary key first.

Skips, saying why, where the desktop's packages are not installed (Debian 12
has no Plasma 6).
"""
import glob
import os
import re
import time
import unittest

from board import (CONFIRM, ENTRY_LIST, LABEL, card_point, egg_point, is_blue_text, is_gold,
                   width_class)
from clients import LineReader
from desktop import BUILD_DIR, SOURCE_DIR, kill, load_png, wait_for
from glyphs import ink_box
import plasma

EGGDRAW = os.path.join(BUILD_DIR, "eggdraw")
(DESKTOP_FILE,) = glob.glob(os.path.join(SOURCE_DIR, "packaging", "*.desktop"))
APP_ID = os.path.basename(DESKTOP_FILE)[: -len(".desktop")]
# The shortcut as the desktop keeps it: under the app id once the portal knows
# the program by it.
COMPONENT = "/component/" + APP_ID.replace(".", "_")
PRESET_DEADLINE = 2.0


class PortalHotKey(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = plasma.missing()
        if reason:
            raise unittest.SkipTest(reason)
        cls.s = cls.enterClassContext(plasma.PlasmaSession())
        # The portal knows a program by its installed desktop entry; this one
        # starts the program just built.
        applications = os.path.join(cls.s.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(DESKTOP_FILE) as src, open(os.path.join(applications, APP_ID + ".desktop"),
                                             "w") as dst:
            dst.write(re.sub(r"^(Try)?Exec=eggdraw", lambda m: f"{m.group(0)[:-7]}{EGGDRAW}",
                             src.read(), flags=re.M))

    # -- the program's windows, through XWayland ---------------------------------

    def windows(self, proc, among=None):
        """The program's managed top-level windows; only those not in among."""
        out = self.s.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid),
                          "--name", ".*"], check=False)
        return [w for w in map(int, out.split())
                if (among is None or w not in among) and self.managed(w)]

    def all_windows(self, proc):
        out = self.s.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                         check=False)
        return set(map(int, out.split()))

    def managed(self, wid):
        out = self.s.run(["xprop", "-id", str(wid), "WM_STATE"], check=False)
        return "WM_STATE" in out and "not found" not in out

    def geometry(self, wid):
        out = self.s.run(["xwininfo", "-id", str(wid)])
        return tuple(int(re.search(rf"{k}:\s+(-?\d+)", out).group(1))
                     for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                               "Height"))

    def shot(self, wid):
        path = os.path.join(self.s.tmp, "shot.png")
        self.s.run(["import", "-window", str(wid), path])
        return load_png(path)

    def start(self):
        """The program, its board shown, and its shortcut bound by the desktop."""
        proc = self.s.launch([EGGDRAW])
        self.addCleanup(kill, proc)
        board = wait_for(lambda: self.windows(proc), 15, 0.05, "the board")[0]
        wait_for(self.bound, 10, 0.05, "the desktop to bind the shortcut")
        self.s.click(*self.inside(board, ENTRY_LIST[0] + 40, ENTRY_LIST[1] + 200))
        time.sleep(0.3)
        return proc, board

    def bound(self):
        out = self.s.run(["gdbus", "call", "--session", "--dest", "org.kde.kglobalaccel",
                          "--object-path", COMPONENT, "--method",
                          "org.kde.kglobalaccel.Component.shortcutNames"], check=False)
        return "'open-preset'" in out

    def inside(self, wid, x, y):
        left, top, _, _ = self.geometry(wid)
        return left + x, top + y

    def key_window(self):
        """A native Wayland window that has the keyboard, and the keys it gets."""
        proc = self.s.launch([plasma.KEY_WINDOW, "-platform", "wayland"])
        self.addCleanup(kill, proc)
        log = LineReader(proc)
        log.until("focus", timeout=10)
        self.s.key("b")
        self.assertIn("key B", log.drain(), "the Wayland window does not have the keyboard")
        return log

    def press_f1_and_wait_preset(self, proc, board):
        before = self.all_windows(proc)
        pressed = time.monotonic()
        self.s.key("F1")
        new = wait_for(lambda: self.windows(proc, among=before), 5, 0.01, "the preset window")
        took = time.monotonic() - pressed
        print(f"F1 to the preset window: {took * 1000:.0f} ms", flush=True)
        self.assertLess(took, PRESET_DEADLINE)
        self.assertEqual(len(new), 1)
        return new[0]

    def assert_no_new_window(self, proc, windows, wait=1.0):
        time.sleep(wait)
        self.assertEqual(sorted(self.windows(proc)), sorted(windows))

    # -- the cases ---------------------------------------------------------------

    def test_f1_over_a_wayland_window_opens_the_preset_and_decides_the_draw(self):
        proc, board = self.start()
        # The entry list holds one narrow entry, "i": a draw from the preset
        # list's "mmmmm" shows far wider ink.
        self.s.key("i")
        keys = self.key_window()
        preset = self.press_f1_and_wait_preset(proc, board)
        with self.subTest("the Wayland window never sees F1"):
            self.assertNotIn("key F1", keys.drain())
        with self.subTest("F2 changes nothing"):
            self.s.key("F2")
            self.assert_no_new_window(proc, [board, preset])
        with self.subTest("F1 again brings the same window forward"):
            self.s.key("F1")
            self.assert_no_new_window(proc, [board, preset])
            self.assertNotIn("key F1", keys.drain())
        with self.subTest("what is typed and confirmed is the next draw"):
            # Typed straight away: the preset window has the keyboard.
            self.s.type_text("mmmmm")
            self.assertEqual(keys.drain(), [], "the keys went to the Wayland window")
            self.s.click(*self.inside(preset, *CONFIRM))
            wait_for(lambda: preset not in self.windows(proc), 5, 0.05,
                     "the preset window to close")
            self.s.click(*self.inside(board, *egg_point(1)))
            wait_for(lambda: not is_gold(self.shot(board).pixel(*egg_point(1))), 5, 0.1,
                     "card 1 to open")
            time.sleep(0.3)
            lx, ly, lw, lh = LABEL
            x, y = card_point(1, lx, ly)
            box = ink_box(self.shot(board).region(x, y, lw, lh), is_blue_text)
            self.assertIsNotNone(box, "the drawn entry shows")
            self.assertNotEqual(width_class((box[2] - box[0] + 1, box[3] - box[1] + 1)), "narrow",
                                "the draw did not take the confirmed preset")

    def test_f1_with_the_board_focused(self):
        proc, board = self.start()
        preset = self.press_f1_and_wait_preset(proc, board)
        self.assertEqual(sorted(self.windows(proc)), sorted([board, preset]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
