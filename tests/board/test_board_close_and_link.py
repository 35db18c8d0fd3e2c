"""Closing the real program's board every way the desktop offers, and its forum
link handing the forum's address to the desktop's opener, under openbox.

The opener is the real xdg-open. Each case gives it a configuration of its own
in a private folder (opener.py): a stand-in browser script that records its
arguments is the handler of https addresses.
"""

import os
import subprocess
import tempfile
import time
import unittest

from board import ENTRY_LIST, FORUM_LINK, start_board
from desktop import Desktop, kill, wait_for
from opener import opener_env

FORUM = "https://www.velmora-forum.com/"
OUTER = (338, 273, 1244, 533)


def setUpModule():
    global DESKTOP
    DESKTOP = unittest.enterModuleContext(Desktop(sound=False))


class BoardTest(unittest.TestCase):
    def setUp(self):
        self.d = DESKTOP

    def start(self, env=None):
        return start_board(self, self.d, env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)



class Closing(BoardTest):
    def window_menu_close(self, board):
        # openbox opens its window menu on alt+space at the window's top left;
        # Close is its last entry.
        x, y = board.root(0, 0)
        before = self.d.grab(x, y, 150, 200).rgb
        self.d.key("alt+space")
        wait_for(lambda: self.d.grab(x, y, 150, 200).rgb != before, 3, what="the window menu")
        self.d.key("Up", "Return")

    def test_every_way_of_closing_ends_the_program_with_0(self):
        x, y, w, _ = OUTER
        cases = [
            ("Esc while typing in the entry list",
             lambda b: (b.focus_entry_list(), self.d.type_text("abc"), self.d.key("Escape"))),
            ("Esc in the preset list",
             lambda b: (b.focus_entry_list(), self.d.key("Tab", "Escape"))),
            ("Esc on the restart button",
             lambda b: (b.focus_entry_list(), self.d.key("Tab", "Tab", "Escape"))),
            ("the close box", lambda b: self.d.click(x + w - 11, y + 10)),
            ("Close in the window menu", self.window_menu_close),
            ("the window manager's close key, alt+F4", lambda b: self.d.key("alt+F4")),
        ]
        for name, close in cases:
            with self.subTest(name):
                board = self.start()
                close(board)
                self.assertEqual(board.exit_code(timeout=5), 0)
                self.assertEqual(self.d.windows(pid=board.proc.pid), [])


class ForumLink(BoardTest):
    link = (FORUM_LINK[0] + 48, FORUM_LINK[1] + 12)

    def board_pixels(self, board):
        """The board's client area but the entry list, whose caret blinks."""
        x, y = board.root(0, 0)
        return self.d.grab(x, y, ENTRY_LIST[0], 512).rgb, \
            self.d.grab(x + ENTRY_LIST[0] + ENTRY_LIST[2], y, 18, 512).rgb

    def assert_board_unchanged_and_working(self, board, before):
        self.assertIsNone(board.proc.poll(), "the program ended")
        self.assertEqual(self.d.windows(), [board.wid], "another window appeared")
        self.assertEqual(self.board_pixels(board), before, "the board changed")
        # It still draws: an entry typed, an egg pressed, the card opens.
        board.focus_entry_list()
        self.d.type_text("x")
        board.press_egg(4)
        board.wait_until(lambda: not board.card_shows_egg(4), 5, "card 4 to open")

    def press_link(self, board):
        self.d.move_pointer(*board.root(*self.link))
        time.sleep(0.2)
        before = self.board_pixels(board)
        self.d.click(*board.root(*self.link))
        return before

    def test_a_press_hands_exactly_the_address_to_the_browser_and_waits_for_nothing(self):
        with tempfile.TemporaryDirectory() as tmp:
            record, release = os.path.join(tmp, "record"), os.path.join(tmp, "release")
            # The browser stays until released: the board must not wait for it.
            env = opener_env(tmp, f'printf "%s\\n" "$@" >> {record}\n'
                                  f"for i in $(seq 400); do [ -e {release} ] && exit 0; "
                                  "sleep 0.05; done\n")
            board = self.start(env)
            # Just beside the link is the board, not the link.
            board.click(FORUM_LINK[0] - 2, self.link[1])
            time.sleep(1.0)
            self.assertFalse(os.path.exists(record), "a press beside the link opened it")

            before = self.press_link(board)
            wait_for(lambda: os.path.exists(record), 5, what="the browser to be started")
            time.sleep(0.3)
            with open(record) as f:
                self.assertEqual(f.read().splitlines(), [FORUM])
            self.assert_board_unchanged_and_working(board, before)
            open(release, "w").close()

    def test_the_browser_gets_the_environment_the_program_was_started_with(self):
        # Nothing the program or its toolkit sets for itself (a platform plugin
        # to use, the X11 plugin's switches) may reach the browser, which would
        # take it for its own; what the user set reaches it unchanged.
        cases = [
            ("nothing of the toolkit's set", {}),
            ("the user's own switch for the X11 plugin", {"QT_XCB_NO_XI2": "1"}),
        ]
        for name, own in cases:
            with self.subTest(name):
                self.assert_browser_environment(own)

    def assert_browser_environment(self, own):
        with tempfile.TemporaryDirectory() as tmp:
            record = os.path.join(tmp, "environment")
            env = opener_env(tmp, f"env -0 > {record}.part && mv {record}.part {record}\n")
            env.update(own)
            board = self.start(env)
            self.press_link(board)
            wait_for(lambda: os.path.exists(record), 5, what="the browser to be started")
            with open(record, "rb") as f:
                got = dict(v.decode().split("=", 1) for v in f.read().split(b"\0") if v)
            board.close_with_escape()
            board.exit_code()
        started = dict(self.d.env, **env)
        # What every shell sets for itself: xdg-open and the stand-in browser are
        # shell scripts.
        for shell_own in ("PWD", "OLDPWD", "SHLVL", "_"):
            got.pop(shell_own, None)
            started.pop(shell_own, None)
        changed = {k: (started.get(k), got.get(k)) for k in started.keys() | got.keys()
                   if started.get(k) != got.get(k)}
        self.assertEqual(changed, {}, "(at the start, in the browser)")

    def test_an_opener_that_fails_leaves_the_board_as_it_was(self):
        cases = [
            ("the browser exits with 1", 'touch "$(dirname "$0")/ran"\nexit 1\n'),
            ("no handler for https at all", None),
            ("no opener on the PATH", "exit 0\n"),
        ]
        for name, handler in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                env = opener_env(tmp, handler)
                if name == "no opener on the PATH":
                    env["PATH"] = tmp
                board = self.start(env)
                before = self.press_link(board)
                if name == "the browser exits with 1":
                    wait_for(lambda: os.path.exists(os.path.join(tmp, "ran")), 5,
                             what="the failing browser to run")
                time.sleep(1.0)
                self.assert_board_unchanged_and_working(board, before)
                kill(board.proc)


if __name__ == "__main__":
    unittest.main()
