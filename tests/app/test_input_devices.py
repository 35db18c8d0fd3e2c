"""Input devices coming and going under the real program: a presenter's dongle
plugged in, used and pulled out, the mouse and keyboard moved to a second seat
and back, a Bluetooth mouse dropping off and coming back. The toolkit's X11
plugin follows every such change, and some versions of it die in the middle of
one (SIGSEGV): everything typed into the lists would be lost with the program.

Each change comes on an idle board, in the middle of draws and with the preset
window open. Afterwards the program still runs, its lists hold what was typed,
a draw opens its card with an entry, the wheel scrolls the entry list and
typing reaches it. A pointer whose button is held when its device goes leaves
no button stuck down, and an X server that goes away still ends the program at
once.
"""

import time
import unittest

from board import (CONFIRM, ENTRY_LIST, Board, card_point, egg_point, is_yellow,
                   start_board, width_class)
from desktop import Desktop, HarnessError
from input_devices import CORE_KEYBOARD, CORE_POINTER, REAL_KEYBOARD, REAL_MOUSE, Devices

ENTRIES = "\n".join(f"entry {n:02d}" for n in range(1, 41))
# Where each change moves the core pointer: over a card, the entry list and the
# link, never pressing.
MOVES = [(650, 650), (700, 500), (1500, 400)]


def plug_and_pull_a_dongle(dev, d):
    """The sequence that a presenter's dongle makes: a new master pointer and
    keyboard, the pointer used, the master removed."""
    dev.add_master("presenter")
    # The server refuses to move an XTEST device to another master (BadDevice);
    # a user's script tries it all the same.
    dev.xinput("reattach", str(dev.device_id("presenter XTEST pointer")), CORE_POINTER,
               check=False)
    d.run(["xdotool", "mousemove", *map(str, MOVES[0])])
    dev.remove_master("presenter")
    d.run(["xdotool", "mousemove", *map(str, MOVES[1])])


def plug_and_pull_ten_times(dev, d):
    for n in range(10):
        dev.add_master(f"dongle{n}")
        d.run(["xdotool", "mousemove", *map(str, MOVES[n % len(MOVES)])])
        dev.remove_master(f"dongle{n}")


def move_to_a_second_seat_and_back(dev, d):
    """The real mouse and keyboard go over to a new master pair and come back."""
    dev.add_master("seat")
    dev.reattach(REAL_MOUSE, "seat pointer")
    dev.reattach(REAL_KEYBOARD, "seat keyboard")
    d.run(["xdotool", "mousemove", *map(str, MOVES[2])])
    dev.reattach(REAL_MOUSE, CORE_POINTER)
    dev.reattach(REAL_KEYBOARD, CORE_KEYBOARD)
    dev.remove_master("seat")


def remove_the_master_of_a_mouse(dev, d):
    """The master goes while a mouse is attached to it: the mouse floats, attached
    to no master, until it is attached again."""
    dev.add_master("borrowed")
    dev.reattach(REAL_MOUSE, "borrowed pointer")
    dev.remove_master("borrowed")
    d.run(["xdotool", "mousemove", *map(str, MOVES[0])])
    dev.reattach(REAL_MOUSE, CORE_POINTER)


def float_a_mouse_and_attach_it_again(dev, d):
    """A Bluetooth mouse going to sleep and waking up."""
    dev.float(REAL_MOUSE)
    d.run(["xdotool", "mousemove", *map(str, MOVES[1])])
    dev.reattach(REAL_MOUSE, CORE_POINTER)


CHANGES = [
    ("a dongle plugged in, used and pulled out", plug_and_pull_a_dongle),
    ("a dongle plugged and pulled ten times", plug_and_pull_ten_times),
    ("mouse and keyboard moved to a second seat and back", move_to_a_second_seat_and_back),
    ("the master of a mouse removed", remove_the_master_of_a_mouse),
    ("a mouse floated and attached again", float_a_mouse_and_attach_it_again),
]


class InputDevicesTest(unittest.TestCase):
    def setUp(self):
        self.d = self.enterContext(Desktop(sound=False))
        self.dev = Devices(self.d)
        self.addCleanup(self.dev.close)
        self.board = start_board(self, self.d)
        self.fill_entry_list()

    # -- the board, as the operator sees it ------------------------------------------

    def fill_entry_list(self):
        self.d.set_clipboard(ENTRIES)
        self.board.focus_entry_list()
        self.d.key("ctrl+v")
        time.sleep(0.3)

    def entry_list_text(self):
        self.d.activate(self.board.wid)
        self.board.focus_entry_list()
        unset = "<nothing copied>"
        self.d.set_clipboard(unset)
        self.d.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        text = self.d.clipboard()
        self.d.key("ctrl+End")
        return "" if text == unset else text.replace("\r\n", "\n")

    def list_pixels(self):
        x, y = self.board.root(ENTRY_LIST[0] + 4, ENTRY_LIST[1] + 4)
        return self.d.grab(x, y, ENTRY_LIST[2] - 8, ENTRY_LIST[3] - 8).rgb

    def wheel(self, button, clicks=3):
        x, y = self.board.root(ENTRY_LIST[0] + 40, ENTRY_LIST[1] + 200)
        self.d.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(clicks),
                    "--delay", "30", str(button)])
        time.sleep(0.4)

    def eggs_up(self):
        return [slot for slot in range(1, 7) if self.board.card_shows_egg(slot)]

    def wait_opened(self, slot, timeout=6):
        self.board.wait_until(lambda: self.alive() and not self.board.card_shows_egg(slot),
                              timeout, f"card {slot} to open")
        time.sleep(0.2)
        self.assertIsNotNone(self.board.label_text_box(slot), f"the entry in card {slot}")

    def wait_draw_began(self, slot):
        """A draw first sets the smash animation, whose hammer lifts at once:
        yellow then covers the resting hammer's head."""
        x, y = self.board.root(*card_point(slot, 260, 12))
        self.board.wait_until(
            lambda: self.alive() and is_yellow(self.d.grab(x, y, 1, 1).pixel(0, 0)), 3,
            f"the draw of card {slot} to begin", interval=0.01)

    def alive(self):
        code = self.board.proc.poll()
        if code is not None:
            raise HarnessError(f"the program ended with {code}")
        return True

    def assert_board_works(self, entries=ENTRIES):
        """What the operator relies on after the devices changed."""
        self.alive()
        self.assertEqual(self.entry_list_text(), entries, "the entry list")

        # The wheel scrolls the list down and back up to where it was. Tab first
        # takes the focus (and the blinking caret) off the list; the wheel goes to
        # the box under the pointer.
        self.d.key("ctrl+Home", "Tab")
        time.sleep(0.3)
        top = self.list_pixels()
        self.wheel(5)
        self.assertNotEqual(self.list_pixels(), top, "the wheel scrolled the list down")
        self.wheel(4)
        self.assertEqual(self.list_pixels(), top, "the wheel scrolled the list back up")

        # Typing reaches the list.
        self.board.focus_entry_list()
        self.d.key("ctrl+End", "Return")
        self.d.type_text("typed later")
        self.assertEqual(self.entry_list_text(), entries + "\ntyped later", "typing")

        # A draw opens its card with an entry.
        slot = self.eggs_up()[0]
        self.board.press_egg(slot)
        self.wait_opened(slot)

    def change(self, name, change):
        change(self.dev, self.d)
        time.sleep(0.3)
        self.assertIsNone(self.board.proc.poll(), f"the program ended after: {name}")


class DevicesComeAndGo(InputDevicesTest):
    def test_on_an_idle_board(self):
        for name, change in CHANGES:
            with self.subTest(name):
                self.change(name, change)
        self.assert_board_works()

    def test_in_the_middle_of_draws(self):
        # Each change runs inside a draw's waits; the draw then opens its card.
        for slot, (name, change) in zip(range(1, 7), CHANGES):
            with self.subTest(name):
                self.board.press_egg(slot)
                self.change(name, change)
                self.wait_opened(slot)
        self.board.restart()
        self.board.wait_until(lambda: len(self.eggs_up()) == 6, 3, "six eggs back")
        self.assert_board_works()

    def test_with_the_preset_window_open(self):
        self.d.key("F1")
        preset = self.board.wait_preset()
        self.d.activate(preset)
        self.d.type_text("i")
        for name, change in CHANGES:
            with self.subTest(name):
                self.change(name, change)
        # The preset window kept its text and still confirms it: draws take it
        # ("i", narrow, where every entry of the list is wide).
        self.d.activate(preset)
        self.d.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        self.assertEqual(self.d.clipboard(), "i", "the preset window's text")
        self.d.click_in(preset, *CONFIRM)
        self.board.wait_preset_gone(preset)
        self.board.press_egg(4)
        self.wait_opened(4)
        self.assertEqual(width_class(self.board.label_text_box(4)), "narrow", "a preset entry")
        self.assert_board_works()


class ButtonHeldWhenItsDeviceGoes(InputDevicesTest):
    def assert_no_button_stuck(self):
        """A button the toolkit still took for held would turn the next click into
        a drag of the pressed egg: the restart would never be clicked."""
        self.board.restart()
        self.board.wait_until(lambda: len(self.eggs_up()) == 6, 3, "six eggs back")
        self.board.press_egg(3)
        self.wait_opened(3)

    def test_the_pressing_pointer_removed_while_its_button_is_down(self):
        self.dev.add_master("presenter")
        time.sleep(0.3)  # a hand needs longer to reach a dongle just plugged in
        self.dev.press("presenter", *self.board.root(*egg_point(1)))
        # The device goes once the press has reached the program: its draw began.
        # (Pulled out within the same moment, the press may be lost on its way
        # through the window manager's grab, which is no concern of the program.)
        self.wait_draw_began(1)
        self.dev.remove_master("presenter")
        self.wait_opened(1)
        self.assert_no_button_stuck()
        self.assert_board_works()

    def test_a_device_removed_while_the_core_pointer_holds_its_button(self):
        x, y = self.board.root(*egg_point(2))
        self.d.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"])
        plug_and_pull_a_dongle(self.dev, self.d)
        remove_the_master_of_a_mouse(self.dev, self.d)
        self.d.run(["xdotool", "mouseup", "1"])
        self.wait_opened(2)
        self.assert_no_button_stuck()
        self.assert_board_works()


class XServerGoesAway(unittest.TestCase):
    def test_the_program_ends_within_a_second(self):
        for moment in ("an idle board", "a draw running"):
            with self.subTest(moment), Desktop(sound=True) as d:
                board = Board(d, d.eggdraw())
                d.activate(board.wid)
                d.key("x")
                if moment == "a draw running":
                    board.press_egg(1)
                    time.sleep(0.5)
                gone = d.kill_x_server()
                code = board.proc.wait(timeout=10)
                ended = time.monotonic() - gone
                print(f"{moment}: ended {ended:.3f} s after the X server, code {code}",
                      flush=True)
                self.assertLess(ended, 1.0)
                self.assertGreaterEqual(code, 0, "ended by a signal")


if __name__ == "__main__":
    unittest.main(verbosity=2)
