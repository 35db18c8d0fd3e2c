"""The program beside the session bus, on an X desktop (Xvfb and openbox).

With no session bus at all, nothing may be started on the program's behalf:
client libraries would otherwise start a bus of their own, and the desktop
services that it starts in turn, all of which outlive the program. Everything
the program started carries its environment, so a marker in it finds them.

With a Wayland session announced and a portal that takes every call and never
answers, the board appears at once, the X11 hot key serves, and the program
ends at once when the board is closed; so it does after the portal is gone.

With a portal that grants the shortcut (scripted_portal, which sends the
signals a desktop would), the program names itself and its shortcut, and
only the Activated signals of its own shortcut in its own session open the
preset window, one window however many presses and routes. (The desktop's
own portal is tried for real on a KDE Plasma session: test_portal_hot_key.)
"""
import os
import subprocess
import time
import unittest
import uuid

from board import start_board
from clients import LineReader
from desktop import BUILD_DIR, Desktop, kill, wait_for, write_session_bus_config

SILENT_PORTAL = os.path.join(BUILD_DIR, "tests", "platform", "silent_portal")
SCRIPTED_PORTAL = os.path.join(BUILD_DIR, "tests", "platform", "scripted_portal")
APP_ID = "io.github.eggdraw.eggdraw"
# A blocking call to a portal that never answers would wait the bus's 25 s.
BOARD_WITHIN = 8.0
EXIT_WITHIN = 3.0


def processes_carrying(marker):
    """The processes whose environment holds marker, as (pid, command line)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker.encode() not in f.read():
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                found.append((int(pid), f.read().replace(b"\0", b" ").decode(errors="replace")))
        except OSError:
            continue
    return found


class SessionBus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Desktop(width=1920, height=1080, sound=False, wm=True))

    def private_bus(self):
        """A session bus of the test's own that starts no service; its address."""
        folder = os.path.join(self.d.env["XDG_RUNTIME_DIR"], f"bus-{uuid.uuid4().hex[:8]}")
        os.makedirs(folder)
        config = write_session_bus_config(os.path.join(folder, "bus.conf"))
        address = f"unix:path={folder}/socket"
        bus = self.d.launch(["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}",
                             f"--address={address}"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
        self.addCleanup(kill, bus)
        wait_for(lambda: os.path.exists(f"{folder}/socket"), 10, 0.02, "the session bus")
        return address

    def end_with_escape(self, board):
        ended = time.monotonic()
        board.close_with_escape()
        self.assertEqual(board.exit_code(timeout=10), 0)
        return time.monotonic() - ended

    def assert_f1_opens_the_preset(self, board):
        self.d.key("F1")
        wid = board.wait_preset()
        self.d.run(["xdotool", "key", "Escape"])
        board.wait_preset_gone(wid)

    def test_no_bus_starts_none_and_leaves_nothing_running(self):
        self.assertNotIn("DBUS_SESSION_BUS_ADDRESS", self.d.env)
        self.assertFalse(os.path.exists(os.path.join(self.d.env["XDG_RUNTIME_DIR"], "bus")))
        marker = uuid.uuid4().hex
        board = start_board(self, self.d, env={"EGGDRAW_TEST_MARK": marker})
        self.assert_f1_opens_the_preset(board)
        self.end_with_escape(board)
        time.sleep(0.5)
        left = processes_carrying(marker)
        for pid, _ in left:
            os.kill(pid, 9)
        # A document portal among them leaves its file system mounted (and,
        # its server gone, no longer answering, so not even seen as a mount).
        if left:
            subprocess.run(["fusermount3", "-u", "-z",
                            os.path.join(self.d.env["XDG_RUNTIME_DIR"], "doc")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        self.assertEqual(left, [])

    def test_a_portal_that_never_answers_holds_nothing_up(self):
        address = self.private_bus()
        env = {"DBUS_SESSION_BUS_ADDRESS": address, "XDG_SESSION_TYPE": "wayland"}
        portal = self.d.launch([SILENT_PORTAL], env=env, stderr=subprocess.DEVNULL)
        self.addCleanup(kill, portal)
        calls = LineReader(portal)
        calls.until("ready")
        with self.subTest("the portal hangs"):
            self.check_prompt(env, "the portal hangs")
            # It was asked, and the answer never came.
            self.assertTrue(any(line.startswith("call ") for line in calls.drain()))
        kill(portal)
        with self.subTest("the portal is gone"):
            self.check_prompt(env, "the portal is gone")

    def check_prompt(self, env, case):
        """The board at once, F1 through the X11 grab, the end at once."""
        started = time.monotonic()
        board = start_board(self, self.d, env=env)
        shown = time.monotonic() - started
        print(f"{case}: board shown after {shown * 1000:.0f} ms", flush=True)
        self.assertLess(shown, BOARD_WITHIN)
        self.assert_f1_opens_the_preset(board)
        self.assertLess(self.end_with_escape(board), EXIT_WITHIN)

    def scripted_portal(self, *args):
        """A granting portal on a private bus; the program's environment, the
        portal and the lines it prints."""
        env = {"DBUS_SESSION_BUS_ADDRESS": self.private_bus(), "XDG_SESSION_TYPE": "wayland"}
        portal = self.d.launch([SCRIPTED_PORTAL, *args], env=env, stdin=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(kill, portal)
        lines = LineReader(portal)
        lines.until("ready")
        return env, portal, lines

    def calls_until_bound(self, lines):
        seen = []

        def bound():
            seen.extend(lines.drain(settle=0.05))
            return any(line.startswith("bind ") for line in seen)

        wait_for(bound, 5, 0.01, "the program to bind its shortcut")
        return seen

    def activate(self, portal, lines, *words):
        portal.stdin.write(("activate " + " ".join(words) + "\n").encode())
        portal.stdin.flush()
        lines.until("sent")

    def test_the_portal_binds_the_preset_key_and_only_its_own_presses_open_it(self):
        env, portal, lines = self.scripted_portal()
        board = start_board(self, self.d, env=env)
        calls = self.calls_until_bound(lines)
        self.assertEqual(calls[0], f"register {APP_ID}")
        session = calls[1].removeprefix("session ")
        (shortcut,) = calls[2].removeprefix(f"bind {session} ").split(" ")
        shortcut_id, description, trigger = shortcut.split("|")
        self.assertEqual((shortcut_id, trigger), ("open-preset", "F1"))
        self.assertTrue(description)
        # (case, Activated's session and shortcut id, what the program shows then)
        rows = [
            ("another shortcut of its session", ["ours", "other-shortcut"], "board"),
            ("its shortcut in another session", ["other", "open-preset"], "board"),
            ("its shortcut", ["ours", "open-preset"], "preset"),
            ("again while the preset window is open", ["ours", "open-preset"], "same"),
            ("with an activation token", ["ours", "open-preset", "token-1"], "same"),
        ]
        preset = None
        for case, words, shows in rows:
            with self.subTest(case):
                self.activate(portal, lines, *words)
                time.sleep(0.5)
                windows = board.preset_windows()
                if shows == "board":
                    self.assertEqual(windows, [])
                elif shows == "preset":
                    preset = board.wait_preset()
                else:
                    self.assertEqual(windows, [preset])
        with self.subTest("one press by both routes"):
            self.d.key("Escape")
            board.wait_preset_gone(preset)
            self.activate(portal, lines, "ours", "open-preset")
            self.d.key("F1")
            time.sleep(0.8)
            self.assertEqual(len(board.preset_windows()), 1)

    def test_a_refused_binding_leaves_the_x11_key(self):
        env, _, lines = self.scripted_portal("--refuse")
        board = start_board(self, self.d, env=env)
        self.calls_until_bound(lines)
        self.assert_f1_opens_the_preset(board)
        self.assertLess(self.end_with_escape(board), EXIT_WITHIN)


if __name__ == "__main__":
    unittest.main(verbosity=2)
