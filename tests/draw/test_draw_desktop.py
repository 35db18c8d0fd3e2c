"""Draws on the real program, driven from outside through the X server: what only
a desktop shows, the times of the egg's smash, sound and opening, the message
box, the pixels of the cards. Which list a draw takes, whatever the lists hold,
is tested in-process on the fake platform (test_draw_handlers.cpp).

The prize label's text is read back from the screen by its width (width_class:
"i" narrow, "MM" middle, "MMMMM" wide), so a look at the label tells which list
a drawn entry came from. Sounds are found in the null sink's recording sample
for sample (find_copies).
"""

import time
import unittest

from board import LABEL, card_point, start_board, width_class
from desktop import Desktop, find_copies, read_wav_channel, smash_sound

DRAW_SECONDS = 1.4


class DrawTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.enterClassContext(Desktop())
        cls.smash = smash_sound()
        cls.stalls = cls.desktop.stalls()

    def setUp(self):
        self.board = start_board(self, self.desktop)
        self.proc = self.board.proc

    def type_lists(self, entries=None, preset=None):
        """Types into the entry list, then Tab into the hidden preset list."""
        self.board.focus_entry_list()
        if entries:
            self.desktop.type_text(entries)
        if preset is not None:
            self.desktop.key("Tab")
            self.desktop.type_text(preset)

    def wait_open(self, slot, timeout=5):
        return self.board.wait_until(lambda: not self.board.card_shows_egg(slot), timeout,
                                     f"card {slot} to open", interval=0.005)

    def watch_presses(self, press, slots, timeout=3):
        """Runs press and returns when the draw of each slot began, as the
        screen shows it; self.sent is a moment just before the press was sent,
        before which no draw began."""
        self.sent = time.monotonic()
        began = self.board.watch_draws_begin(press, slots, timeout)
        self.assertEqual(set(began), set(slots), "every pressed egg began to smash")
        return began

    def assert_after(self, moment, began, seconds, late, what, earliest=None):
        """moment lies seconds after a draw began, late by at most late seconds
        beyond the stalls of the machine in between. earliest: a moment before
        which the draw did not begin (the press being sent). A draw is seen to
        begin when its hammer lifts, which a busy machine can show tens of
        milliseconds late, so a moment that comes too soon is told by earliest,
        which is never late."""
        self.assertGreaterEqual(moment - (began if earliest is None else earliest),
                                seconds - 0.02, what)
        self.assertLessEqual(moment - began, seconds + late + self.stalls.between(began, moment),
                             what)

    def draw(self, slot):
        self.board.press_egg(slot)
        self.wait_open(slot)
        time.sleep(0.1)
        return width_class(self.board.label_text_box(slot))

    def sounds(self, rec):
        """When each smash sound in the recording began, on the monotonic clock."""
        samples, rate = read_wav_channel(rec.path)
        starts, left = find_copies(samples, self.smash)
        self.assertLess(left, rate // 100, "the recording holds nothing but smash sounds")
        return [rec.at(s / rate) for s in starts]


class EmptyEntryList(DrawTest):
    def test_message_box_and_no_card_changes(self):
        self.type_lists(None, "MM")  # the preset alone does not make a draw possible
        with self.desktop.record() as rec:
            self.board.press_egg(2)
            box = self.desktop.wait_window(pid=self.proc.pid, name="^信息：$", timeout=5)
            # Out of the way of the eggs it sits over, to look at them all.
            self.desktop.run(["xdotool", "windowmove", "--sync", str(box), "0", "0"])
            time.sleep(DRAW_SECONDS + 0.3)
            shot = self.board.shot()
        for slot in range(1, 7):
            self.assertTrue(self.board.card_shows_egg(slot, shot), f"card {slot}")
        self.assertEqual(self.sounds(rec), [], "no smash")
        self.desktop.activate(box)
        self.desktop.key("Return")
        self.board.wait_until(lambda: not self.desktop.windows(self.proc.pid, "^信息：$"), 5,
                              "the message box to close")
        self.assertIsNone(self.proc.poll())
        # Closed, the board draws again as soon as the entry list has text.
        self.type_lists("MM")
        self.assertEqual(self.draw(2), "middle")


    def test_a_list_of_one_line_break_gets_the_message_too(self):
        self.type_lists("\n")
        self.board.press_egg(5)
        box = self.desktop.wait_window(pid=self.proc.pid, name="^信息：$", timeout=5)
        self.desktop.activate(box)
        self.desktop.key("Return")
        self.board.wait_until(lambda: not self.desktop.windows(self.proc.pid, "^信息：$"), 5,
                              "the message box to close")
        time.sleep(DRAW_SECONDS)
        self.assertTrue(self.board.card_shows_egg(5), "no draw")


class Timing(DrawTest):
    def test_sound_after_200ms_and_egg_gone_after_1400ms(self):
        self.type_lists("MM")
        with self.desktop.record() as rec:
            time.sleep(0.3)
            began = self.watch_presses(lambda: self.board.press_egg(3), [3])[3]
            opened = self.wait_open(3)
            time.sleep(0.3)
        self.assert_after(opened, began, DRAW_SECONDS, 0.15, "the egg vanishes", self.sent)
        sounds = self.sounds(rec)
        self.assertEqual(len(sounds), 1, "one smash")
        self.assert_after(sounds[0], began, 0.2, 0.08, "the smash sounds", self.sent)


class Nesting(DrawTest):
    def open_times(self, slots, timeout=8):
        opened = {}
        deadline = time.monotonic() + timeout
        while len(opened) < len(slots) and time.monotonic() < deadline:
            for slot in slots:
                if slot not in opened and not self.board.card_shows_egg(slot):
                    opened[slot] = time.monotonic()
            time.sleep(0.005)
        self.assertEqual(set(opened), set(slots), "every card opened")
        return opened

    def test_second_egg_pressed_in_the_first_wait_opens_first(self):
        # B arrives inside A's 200 ms wait: B runs to its end first, and only then
        # does A start its sound and wait its 1200 ms.
        self.type_lists("MM")
        with self.desktop.record() as rec:
            time.sleep(0.3)
            began = self.watch_presses(lambda: self.board.press_eggs(1, 2), [1, 2])
            opened = self.open_times((1, 2))
            time.sleep(0.3)
        self.assertLess(began[2] - began[1], 0.2, "B was pressed inside A's first wait")
        self.assert_after(opened[2], began[2], DRAW_SECONDS, 0.15, "B opens", self.sent)
        self.assert_after(opened[1], opened[2], 1.2, 0.15, "A opens 1200 ms after B")
        sound_b, sound_a = self.sounds(rec)
        self.assert_after(sound_b, began[2], 0.2, 0.08, "B's smash sounds", self.sent)
        self.assert_after(sound_a, opened[2], 0.0, 0.08, "A's smash sounds when B has opened")
        for slot in (1, 2):
            self.assertEqual(width_class(self.board.label_text_box(slot)), "middle")

    def test_second_egg_pressed_in_the_long_wait_opens_no_later(self):
        # B arrives inside A's 1200 ms wait: A's time passes while B waits, so A
        # opens the moment B's run returns, not before.
        self.type_lists("MM")
        self.board.press_egg(1)
        time.sleep(0.5)
        began = self.watch_presses(lambda: self.board.press_egg(2), [2])
        opened = self.open_times((1, 2))
        self.assert_after(opened[2], began[2], DRAW_SECONDS, 0.15, "B opens", self.sent)
        self.assertGreaterEqual(opened[1], opened[2] - 0.02, "A does not open before B")
        self.assertLess(opened[1] - opened[2], 0.1 + self.stalls.between(opened[2], opened[1]))

    def test_egg_pressed_again_during_its_draw_gives_one_winner_and_one_smash(self):
        # A double-click (its second press inside the draw's 200 ms wait) and a
        # second press inside the 1200 ms wait are the draw's own press again:
        # one smash sound, and the card opens once with one entry, which stays
        # when the list then changes (a second draw of the card would write the
        # new list's entry over it).
        for slot, gap_ms in ((6, 150), (4, 300)):
            with self.subTest(gap_ms=gap_ms):
                self.type_lists("MM")
                with self.desktop.record() as rec:
                    time.sleep(0.3)
                    began = self.watch_presses(
                        lambda: self.board.press_egg(slot, times=2, gap_ms=gap_ms), [slot])[slot]
                    opened = self.wait_open(slot)
                    time.sleep(0.1)
                    self.assertEqual(width_class(self.board.label_text_box(slot)), "middle")
                    self.desktop.key("ctrl+a")
                    self.desktop.type_text("i")  # the entry list still has the focus
                    time.sleep(4.3)  # past the end of the 4.1 s sound, and of a second
                self.assert_after(opened, began, DRAW_SECONDS, 0.15, "the card opens", self.sent)
                self.assertEqual(len(self.sounds(rec)), 1, "one smash")
                self.assertEqual(width_class(self.board.label_text_box(slot)), "middle",
                                 "the winner on screen stays")
                self.assertFalse(self.board.card_shows_egg(slot))
                self.board.focus_entry_list()
                self.desktop.key("ctrl+a", "BackSpace")

    def test_restart_during_smash_brings_every_egg_back_then_that_egg_opens(self):
        self.type_lists("i")
        self.draw(1)
        self.board.press_egg(6)
        time.sleep(0.5)
        self.board.restart()
        time.sleep(0.2)
        shot = self.board.shot()
        for slot in range(1, 7):
            self.assertTrue(self.board.card_shows_egg(slot, shot), f"card {slot} is back")
        self.wait_open(6, timeout=4)
        time.sleep(0.1)
        self.assertEqual(width_class(self.board.label_text_box(6)), "narrow")
        self.assertTrue(self.board.card_shows_egg(1))

    def test_open_card_ignores_presses(self):
        self.type_lists("MM")
        with self.desktop.record() as rec:
            time.sleep(0.3)
            self.draw(5)
            self.board.press_egg(5)
            time.sleep(4.5)
        self.assertEqual(len(self.sounds(rec)), 1, "no second smash")
        self.assertFalse(self.board.card_shows_egg(5))

    def test_message_box_inside_a_wait_holds_that_run_but_not_its_egg_or_sound(self):
        # Egg 3 is smashing when a press on egg 5 finds the entry list emptied: the
        # message box stops run 3 from going on until it is closed, while egg 3's
        # animation and sound keep their own time.
        self.type_lists("MM")
        with self.desktop.record() as rec:
            time.sleep(0.3)
            self.board.press_egg(3)
            time.sleep(0.4)
            self.desktop.key("ctrl+a", "BackSpace")  # the entry list still has the focus
            self.board.press_egg(5)
            box = self.desktop.wait_window(pid=self.proc.pid, name="^信息：$", timeout=5)
            time.sleep(2.0)
            self.assertTrue(self.board.card_shows_egg(3), "run 3 waits for the box")
            self.assertGreater(self.crack_pixels(3), 200, "the crack ran down the egg meanwhile")
            self.desktop.activate(box)
            self.desktop.key("Return")
            self.wait_open(3, timeout=2)
            time.sleep(2.0)
        self.assertEqual(len(self.sounds(rec)), 1, "egg 3's sound, whole, and no other")
        self.assertTrue(self.board.card_shows_egg(5))
        self.assertEqual(width_class(self.board.label_text_box(3)), "empty")

    def crack_pixels(self, slot):
        """Dark pixels in the band of the egg where the crack runs: none on a whole egg."""
        x, y = self.board.root(*card_point(slot, 176, 49))
        return self.desktop.grab(x, y, 25, 166).count(
            lambda p: p[0] < 140 and p[1] < 140 and p[2] < 60)

    def test_closing_during_a_wait_ends_with_zero_and_cuts_the_sound(self):
        self.type_lists("MMMMM")
        with self.desktop.record() as rec:
            time.sleep(0.3)
            self.board.press_egg(1)
            time.sleep(0.5)
            closed = time.monotonic()
            self.desktop.key("Escape")
            self.assertEqual(self.proc.wait(timeout=5), 0)
            time.sleep(0.5)
        samples, rate = read_wav_channel(rec.path)
        after = int((closed - rec.started + 0.2) * rate)
        self.assertGreater(len(samples), after)
        self.assertLess(max(abs(s) for s in samples[after:]), 100, "the sound stops with it")


class StalledSoundServer(DrawTest):
    def test_draws_while_the_server_is_stopped_leave_no_late_sound(self):
        # The sound server stops (as a hung daemon or device stops it) while
        # three draws run, and goes on after five seconds: the draws are not
        # held up, none of their sounds is heard late, and the next draw's
        # sound is heard on time, alone.
        self.type_lists("MM")
        with self.desktop.record() as rec:
            time.sleep(0.3)
            with self.desktop.sound_server_stopped():
                stopped = time.monotonic()
                for slot in (1, 2, 3):
                    began = self.watch_presses(lambda s=slot: self.board.press_egg(s), [slot])
                    self.assert_after(self.wait_open(slot), began[slot], DRAW_SECONDS, 0.15,
                                      f"egg {slot} vanishes while the server is stopped",
                                      self.sent)
                time.sleep(max(0.0, stopped + 5.0 - time.monotonic()))
            time.sleep(1.5)
            began = self.watch_presses(lambda: self.board.press_egg(4), [4])[4]
            self.wait_open(4)
            time.sleep(4.5)
        # The recording is real time from the moment the server went on, and
        # is read from its end.
        sounds = self.sounds(rec)
        self.assertEqual(len(sounds), 1, "the last draw's sound alone")
        self.assert_after(sounds[0], began, 0.2, 0.08, "the last draw's smash sounds", self.sent)


class PrizeLabel(DrawTest):
    def test_tabs_in_an_entry_show_as_spaces_and_stay_in_the_list(self):
        # Rows copied from a spreadsheet keep their columns apart with tabs. Each
        # entry is drawn on one card and its twin with spaces on another: both
        # labels show the same pixels (a tab jumping to the next tab stop broke
        # the line in the middle of the name).
        cases = [
            ("number, name and department", "10086\t张三丰\t市场部"),
            ("a leading tab and two in a row", "\t张三\t\t丰"),
        ]
        cards = iter(range(1, 7))
        for name, tabbed in cases:
            with self.subTest(name):
                shown = {}
                for entry in (tabbed, tabbed.replace("\t", " ")):
                    self.replace_entry_list(entry)
                    slot = next(cards)
                    self.board.press_egg(slot)
                    self.wait_open(slot)
                    time.sleep(0.2)
                    shown[entry] = self.label_pixels(slot)
                    self.assertIsNotNone(self.board.label_text_box(slot), "the entry shows")
                    if entry == tabbed:
                        self.assertEqual(self.copy_entry_list(), tabbed, "the list keeps its tabs")
                with_tabs, with_spaces = shown.values()
                self.assertTrue(with_tabs == with_spaces, "the tabbed entry looks like its twin")

    def replace_entry_list(self, text):
        self.desktop.set_clipboard(text)
        self.board.focus_entry_list()
        self.desktop.key("ctrl+a", "ctrl+v")
        time.sleep(0.2)

    def copy_entry_list(self):
        self.board.focus_entry_list()
        self.desktop.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        return self.desktop.clipboard()

    def label_pixels(self, slot):
        lx, ly, lw, lh = LABEL
        x, y = self.board.root(*card_point(slot, lx, ly))
        return self.desktop.grab(x, y, lw, lh).rgb


if __name__ == "__main__":
    unittest.main(verbosity=2)
