"""F1 and the preset window on the real program, under openbox, keys through XTEST.

The board's preset list lies below its client area and cannot be seen. The tests
read it the way an operator could reach it: a click into the entry list, Tab into
the preset list, select all and copy, then the clipboard is read with xclip. Draws
confirm it from the other side: the entry list holds a narrow entry ("i") and the
preset entries are wide ("MMMMM"), so a screenshot of a prize label tells which
list the draw took.
"""
import subprocess
import time
import unittest

from board import CONFIRM, PRESET_OUTER, start_board, width_class
from clients import XK_F1, LineReader, grab_key
from desktop import Desktop, kill

NARROW_ENTRY = "i"


class PresetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Desktop(width=1920, height=1080, sound=False, wm=True))

    def start(self):
        return start_board(self, self.d)

    def assert_no_preset(self, board, wait=1.0):
        time.sleep(wait)
        self.assertEqual(board.preset_windows(), [])

    def open_preset(self, board):
        self.d.key("F1")
        wid = board.wait_preset()
        self.d.activate(wid)
        return wid

    def copy_out(self):
        """Select all in the focused box and copy; the clipboard's text. An empty box
        copies nothing, so the clipboard is set aside first and found unchanged."""
        unset = "<nothing copied>"
        self.d.set_clipboard(unset)
        self.d.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        text = self.d.clipboard()
        return "" if text == unset else text

    def read_preset_list(self, board):
        self.d.activate(board.wid)
        board.focus_entry_list()
        self.d.key("Tab")
        text = self.copy_out()
        self.d.key("shift+Tab")
        return text

    def type_lines(self, *lines):
        """Types the lines with Return between them, as the operator would."""
        for i, line in enumerate(lines):
            if i:
                self.d.key("Return")
            if line:
                self.d.type_text(line)

    def confirm(self, wid):
        self.d.click_in(wid, *CONFIRM)

    def drawn(self, board, slot):
        """Draws on slot; "wide" when its label shows a preset entry, "narrow" when
        it shows the entry list's."""
        board.press_egg(slot)
        self.wait_opened(board, slot)
        time.sleep(0.2)
        return width_class(board.label_text_box(slot))

    def wait_opened(self, board, slot):
        return board.wait_until(lambda: not board.card_shows_egg(slot), 5,
                                f"card {slot} to open")

    def type_entry_list(self, board, text):
        self.d.activate(board.wid)
        board.focus_entry_list()
        self.d.type_text(text)


class OpeningWithF1(PresetTest):
    def test_opens_centred_while_another_client_has_the_keyboard(self):
        board = self.start()
        xev = self.d.launch(["xev", "-event", "keyboard", "-name", "keylog"],
                            stderr=subprocess.DEVNULL)
        self.addCleanup(kill, xev)
        self.d.activate(self.d.wait_window(name="^keylog$"))
        log = LineReader(xev)
        self.d.key("F1")
        wid = board.wait_preset()
        self.assertEqual(self.d.outer_geometry(wid),
                         ((1920 - 149) // 2, (1080 - 253) // 2, *PRESET_OUTER))
        self.assertNotIn("F1", " ".join(log.drain()))

    def test_again_brings_the_same_window_forward_with_its_text(self):
        board = self.start()
        wid = self.open_preset(board)
        self.d.type_text("kept")
        for name, step in [("board in front", lambda: self.d.activate(board.wid)),
                           ("minimised", lambda: self.d.run(["xdotool", "windowminimize",
                                                             "--sync", str(wid)]))]:
            with self.subTest(name):
                step()
                self.d.key("F1")
                time.sleep(0.5)
                self.assertEqual(board.preset_windows(), [wid])
                self.d.activate(wid)
                self.assertEqual(self.copy_out(), "kept")

    def test_held_down_opens_one_window(self):
        board = self.start()
        self.d.run(["xdotool", "keydown", "F1"])
        time.sleep(1.2)
        self.d.run(["xdotool", "keyup", "F1"])
        time.sleep(0.5)
        self.assertEqual(len(board.preset_windows()), 1)

    def test_lock_keys_on(self):
        board = self.start()
        for name, lock in [("Num Lock", "Num_Lock"), ("Caps Lock", "Caps_Lock")]:
            with self.subTest(name):
                self.d.key(lock)
                try:
                    wid = self.open_preset(board)
                    self.d.key("Escape")
                    board.wait_preset_gone(wid)
                finally:
                    self.d.key(lock)

    def test_taken_by_another_client_before_start(self):
        self.addCleanup(kill, grab_key(self.d, XK_F1, 0))
        board = self.start()
        # No message box or any other window: the board alone.
        self.assertEqual(self.d.windows(board.proc.pid), [board.wid])
        self.d.key("F1")
        self.assert_no_preset(board)

    def test_only_the_first_copy_opens_it(self):
        first = self.start()
        second = self.start()
        self.d.key("F1")
        first.wait_preset()
        self.assert_no_preset(second, wait=0.5)
        self.assertEqual(len(first.preset_windows()), 1)


class ConfirmingThePreset(PresetTest):
    def test_confirmed_lines_feed_the_draws_until_emptied(self):
        board = self.start()
        self.type_entry_list(board, NARROW_ENTRY)
        wid = self.open_preset(board)
        self.type_lines("MMMMM", "MMMMM", "MMMMM")
        self.confirm(wid)
        board.wait_preset_gone(wid)
        self.assertEqual(self.read_preset_list(board), "MMMMM\nMMMMM\nMMMMM")
        self.assertEqual(self.drawn(board, 1), "wide")
        self.assertEqual(self.drawn(board, 3), "wide")

        # A new window starts empty; confirming it empties the preset list.
        wid = self.open_preset(board)
        self.assertEqual(self.copy_out(), "")
        self.confirm(wid)
        board.wait_preset_gone(wid)
        self.assertEqual(self.read_preset_list(board), "")
        self.assertEqual(self.drawn(board, 4), "narrow")

    def test_closing_without_confirming_keeps_the_preset_list(self):
        board = self.start()
        wid = self.open_preset(board)
        self.d.type_text("first")
        self.confirm(wid)
        board.wait_preset_gone(wid)

        def close_box(wid):
            x, y, w, _ = self.d.outer_geometry(wid)
            self.d.click(x + w - 12, y + 10)  # openbox's close button, top right

        for name, close in [("Esc", lambda wid: self.d.key("Escape")), ("close box", close_box)]:
            with self.subTest(name):
                wid = self.open_preset(board)
                self.d.type_text("second")
                close(wid)
                board.wait_preset_gone(wid)
                self.assertEqual(self.read_preset_list(board), "first")
                self.assertIsNone(board.proc.poll(), "the board stays")

    def test_keys_in_the_preset_window(self):
        board = self.start()
        wid = self.open_preset(board)
        self.type_lines("MM", "i")  # typed at once: the caret starts in the entry box
        self.d.key("Tab", "Return")
        time.sleep(0.5)
        self.assertEqual(board.preset_windows(), [wid], "Enter on the button does nothing")
        self.d.key("shift+Tab")
        self.d.type_text("x")  # back in the entry box, where the caret was
        self.d.key("Tab", "space")  # the space bar presses the focused button: confirm
        board.wait_preset_gone(wid)
        self.assertEqual(self.read_preset_list(board), "MM\nix")

    def test_during_a_draw(self):
        board = self.start()
        self.type_entry_list(board, NARROW_ENTRY)
        # F1 served inside a draw's waits: the window opens before the card does.
        board.press_egg(4)
        self.d.key("F1")
        wid = board.wait_preset()
        shown = time.monotonic()
        opened = self.wait_opened(board, 4)
        self.assertLess(shown, opened)

        # Confirmed while a draw waits: that very draw takes the preset. The
        # window moves off the board, which comes in front when its egg is pressed.
        self.d.run(["xdotool", "windowmove", "--sync", str(wid), "0", "0"])
        self.d.activate(wid)
        self.d.type_text("MMMMM")
        board.press_egg(1)
        self.confirm(wid)
        self.wait_opened(board, 1)
        time.sleep(0.2)
        self.assertEqual(width_class(board.label_text_box(1)), "wide")

    def test_a_blank_preset_leaves_the_draws_to_the_entry_list(self):
        # A preset list of only a line break (F1, Return, confirm), or of lines of
        # spaces, holds no entry: the draws come from the entry list.
        board = self.start()
        self.type_entry_list(board, NARROW_ENTRY)
        for slot, lines, kept in ((2, ("", ""), "\n"), (5, ("  ", " ", ""), "  \n \n")):
            with self.subTest(kept=kept):
                wid = self.open_preset(board)
                self.type_lines(*lines)
                self.confirm(wid)
                board.wait_preset_gone(wid)
                self.assertEqual(self.read_preset_list(board), kept)
                self.assertEqual(self.drawn(board, slot), "narrow")

    def test_closing_the_board_ends_both_with_code_0(self):
        board = self.start()
        self.open_preset(board)
        self.d.type_text("unsaved")
        board.close_with_escape()
        self.assertEqual(board.exit_code(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
