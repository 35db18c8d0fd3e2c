"""Where the keyboard goes when a window of the program closes, on the real
program: the preset window (Esc, or its confirm button) and the message box of a
draw on an empty list.

With no window manager nobody hands the keyboard on: the X server drops it on
the root window, and Esc and typing went nowhere until the board was clicked.
The board takes it back, with the entry list that had it, so the operator goes
on typing. Where a window manager hands it on, to another program the operator
was using, the board leaves it there.
"""

import subprocess
import time
import unittest

from board import CONFIRM, Board
from clients import LineReader
from desktop import Desktop, kill

AWAY = (5, 5)  # the pointer over the bare root window: keys never follow it to the board


def close_preset_with_escape(d, board):
    d.key("F1")
    wid = board.wait_preset()
    # Without a window manager only a click gives a new window the keyboard.
    d.click_in(wid, 70, 100)
    d.run(["xdotool", "mousemove", *map(str, AWAY)])
    d.type_text("not confirmed")
    d.key("Escape")
    board.wait_preset_gone(wid)


def confirm_the_preset(d, board):
    d.key("F1")
    wid = board.wait_preset()
    d.click_in(wid, 70, 100)
    d.type_text("preset")
    d.click_in(wid, *CONFIRM)
    d.run(["xdotool", "mousemove", *map(str, AWAY)])
    board.wait_preset_gone(wid)


def close_the_message_box(d, board):
    # The entry list is cleared first: a draw on an empty list shows the box.
    d.key("ctrl+a", "BackSpace")
    board.press_egg(1)
    d.run(["xdotool", "mousemove", *map(str, AWAY)])
    time.sleep(1.0)
    assert len(d.windows(board.proc.pid)) == 2, "the message box"
    d.key("Return")
    time.sleep(0.3)
    assert d.windows(board.proc.pid) == [board.wid], "the message box closed"


CLOSINGS = [
    ("the preset window closed with Esc", close_preset_with_escape, "abc"),
    ("the preset window confirmed", confirm_the_preset, "abc"),
    ("the message box closed", close_the_message_box, ""),
]


class KeyboardAfterClosing(unittest.TestCase):
    def copy_entry_list(self, d, board):
        board.focus_entry_list()
        d.set_clipboard("<nothing copied>")
        d.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        return d.clipboard()

    def test_without_a_window_manager_the_board_takes_the_keyboard_back(self):
        for name, close, before in CLOSINGS:
            with self.subTest(name), Desktop(sound=False, wm=False) as d:
                board = Board(d, d.eggdraw())
                # The first click gives the board the keyboard, the entry list
                # the focus.
                board.focus_entry_list()
                d.type_text("abc")
                close(d, board)
                time.sleep(0.5)
                # Typed without a click: it reaches the entry list.
                d.type_text("def")
                self.assertIsNone(board.proc.poll(), "the program ended")
                self.assertEqual(self.copy_entry_list(d, board), before + "def")
                # Esc reaches the board as well, wherever the pointer is.
                d.run(["xdotool", "mousemove", *map(str, AWAY)])
                d.key("Escape")
                self.assertEqual(board.exit_code(timeout=5), 0)

    def test_a_window_manager_hands_it_to_another_program_and_the_board_leaves_it_there(self):
        with Desktop(sound=False) as d:
            board = Board(d, d.eggdraw())
            self.addCleanup(kill, board.proc)
            xev = d.launch(["xev", "-event", "keyboard", "-name", "keylog"],
                           stderr=subprocess.DEVNULL)
            self.addCleanup(kill, xev)
            log = LineReader(xev)
            d.activate(d.wait_window(name="^keylog$"))
            d.key("F1")
            wid = board.wait_preset()
            d.activate(wid)
            d.key("Escape")
            board.wait_preset_gone(wid)
            time.sleep(0.5)
            log.drain()
            d.type_text("x")
            self.assertIn("(keysym 0x78, x)", " ".join(log.drain()),
                          "the other program got the keyboard back")


if __name__ == "__main__":
    unittest.main(verbosity=2)
