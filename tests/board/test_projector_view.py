"""The projector view of the real program: F11 fills the screen the board is on
with its client area, scaled uniformly, centred on the board's yellow; F11 or
Esc brings the window back as it was.

Places in the view are the form's places times the view's factor, from the
stage's corner: where a press must land and where a screenshot must show the
eggs, the drawn entry and the margins. Screenshots are kept in /tmp for a look.
"""

import os
import time
import unittest

from board import (ENTRY_LIST, LABEL, PRESET_OUTER, SLOTS, card_point, egg_point,
                   is_blue_text, is_gold, is_yellow, start_board)
from desktop import Desktop, HarnessError, kill, wait_for
from glyphs import ink_box
from projector import View

SHOTS = "/tmp"


def ink_size(region):
    box = ink_box(region, is_blue_text)
    if box is None:
        return None
    x0, y0, x1, y1 = box
    return x1 - x0 + 1, y1 - y0 + 1


def outline_steepness(shot, rows, x0, x1):
    """The mean over rows of the steepest change of green between neighbours
    from x0 to x1 of each: across an outline drawn at the size it is shown, one
    or two pixels; across an enlarged one, as many more as the enlargement."""
    steps = []
    for y in rows:
        greens = [shot.pixel(x, y)[1] for x in range(x0, x1 + 1)]
        steps.append(max(abs(b - a) for a, b in zip(greens, greens[1:])))
    return sum(steps) / len(steps)


class ProjectorTest(unittest.TestCase):
    """Shared steps; each test starts its own program on its class's desktop."""

    screens = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.enterClassContext(Desktop(sound=False, screens=cls.screens))

    def setUp(self):
        self.board = start_board(self, self.desktop)
        self.proc = self.board.proc
        self.window = self.desktop.geometry(self.board.wid)
        self.outer = self.desktop.outer_geometry(self.board.wid)

    def geometry(self):
        return self.desktop.geometry(self.board.wid)

    def wait_geometry(self, expected, what, timeout=5):
        wait_for(lambda: self.geometry() == tuple(expected), timeout, 0.05, what)
        # The view lays its controls out as the new size arrives; a repaint follows.
        time.sleep(0.4)

    def enter_view(self, screen):
        self.desktop.key("F11")
        self.wait_geometry(screen, f"the view to fill the screen {screen}")
        return View(self.window[2:], screen)

    def leave_view(self, key="F11"):
        self.desktop.key(key)
        self.wait_geometry(self.window, "the window to come back")
        self.assertEqual(self.desktop.outer_geometry(self.board.wid), self.outer,
                         "the window's frame is where it was")

    def click(self, point):
        self.desktop.click(*point)

    def type_entries(self, text, click_at):
        self.click(click_at)
        self.desktop.type_text(text)

    def entry_list_text(self):
        """The entry list's text, copied through the clipboard (the focus must be in it)."""
        self.desktop.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        text = self.desktop.clipboard()
        self.desktop.key("ctrl+End")
        return text

    def wait_open(self, point, slot):
        wait_for(lambda: not is_gold(self.desktop.grab(*point, 1, 1).pixel(0, 0)), 5, 0.01,
                 f"card {slot} to open")
        time.sleep(0.3)

    def stacking(self):
        out = self.desktop.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in out.split("#", 1)[-1].replace(",", " ").split()]

    def new_windows(self, before, timeout=5):
        def found():
            return [w for w in self.desktop.windows(self.proc.pid) if w not in before]

        wins = wait_for(found, timeout, 0.05, "a new window of the program")
        time.sleep(0.3)
        return wins

    def assert_above_board(self, wid):
        order = self.stacking()
        self.assertIn(wid, order)
        self.assertGreater(order.index(wid), order.index(self.board.wid),
                           "the new window lies above the view")


class OneScreenTest(ProjectorTest):
    screens = [(1920, 1080)]
    screen = (0, 0, 1920, 1080)

    def test_the_view_fills_the_screen_and_works_at_its_scale(self):
        """Cards, entry and typing at scale, then back to the same window."""
        d = self.desktop
        x, y, w, h = self.window
        # F11 twice gives back the window's very pixels (all but the entry
        # list, whose caret blinks): place, size, fonts.
        before = d.grab(x, y, ENTRY_LIST[0], h)
        self.enter_view(self.screen)
        self.leave_view()
        self.assertEqual(d.grab(x, y, ENTRY_LIST[0], h).rgb, before.rgb,
                         "the window's pixels are those before the view")
        # A card drawn in the window first: its entry's size at the form's scale.
        self.type_entries("MMMMM", (x + ENTRY_LIST[0] + 40, y + 200))
        d.click(x + egg_point(1)[0], y + egg_point(1)[1])
        self.wait_open((x + egg_point(1)[0], y + egg_point(1)[1]), 1)
        lx, ly = card_point(1, *LABEL[:2])
        in_window = ink_size(d.grab(x + lx, y + ly, LABEL[2], LABEL[3]))
        self.assertIsNotNone(in_window, "the drawn entry shows in the window")

        view = self.enter_view(self.screen)
        shot = d.screenshot()
        shot.save_png(os.path.join(SHOTS, "eggdraw-projector-1920x1080.png"))
        # Margins in the board's yellow, above and below the stage.
        for row in (0, view.top - 1, view.top + view.height, self.screen[3] - 1):
            for col in range(0, self.screen[2], 97):
                self.assertTrue(is_yellow(shot.pixel(col, row)), f"margin at {col},{row}")
        # Eggs where the scaled cards are, the opened card without one.
        for slot in range(2, 7):
            self.assertTrue(is_gold(shot.pixel(*view.at(*egg_point(slot)))), f"egg {slot}")
        self.assertFalse(is_gold(shot.pixel(*view.at(*egg_point(1)))), "card 1 stays open")
        # The entry is drawn anew with a font of the view's size, not left small.
        scaled = ink_size(shot.region(*view.rect(*card_point(1, *LABEL[:2]), *LABEL[2:])))
        self.assertIsNotNone(scaled)
        for got, was in zip(scaled, in_window):
            self.assertGreater(got, was * view.factor * 0.75, (scaled, in_window, view.factor))
            self.assertLess(got, was * view.factor * 1.3, (scaled, in_window, view.factor))

        # A press on a scaled egg draws that card, legible at the view's size.
        egg = view.at(*egg_point(5))
        self.click(egg)
        self.wait_open(egg, 5)
        drawn = ink_size(d.grab(*view.rect(*card_point(5, *LABEL[:2]), *LABEL[2:])))
        self.assertIsNotNone(drawn, "card 5 shows its entry")
        self.assertGreater(drawn[1], in_window[1] * view.factor * 0.75)
        for slot in (2, 3, 4, 6):
            self.assertTrue(is_gold(d.grab(*view.at(*egg_point(slot)), 1, 1).pixel(0, 0)),
                            f"only the pressed card opened, egg {slot} stands")
        d.screenshot().save_png(os.path.join(SHOTS, "eggdraw-projector-drawn.png"))

        # Typing in the scaled entry list.
        ex, ey = view.at(ENTRY_LIST[0] + 40, 300)
        self.click((ex, ey))
        d.key("ctrl+End")
        d.type_text("\nii")
        self.assertEqual(self.entry_list_text(), "MMMMM\nii")

        # Back to the window: the same place and size, the same focus, the texts
        # and the cards as they were; the restart at the window's scale.
        self.leave_view()
        d.type_text("j")
        self.assertEqual(self.entry_list_text(), "MMMMM\niij", "the entry list keeps the focus")
        card5 = (x + egg_point(5)[0], y + egg_point(5)[1])
        self.assertFalse(is_gold(d.grab(*card5, 1, 1).pixel(0, 0)),
                         "card 5 is still open in the window")
        back = ink_size(d.grab(x + lx, y + ly, LABEL[2], LABEL[3]))
        self.assertEqual(back, in_window, "the entry is drawn at the window's size again")
        d.click(x + 568, y + 20)
        time.sleep(0.5)
        for slot in SLOTS:
            self.assertTrue(is_gold(d.grab(x + egg_point(slot)[0], y + egg_point(slot)[1], 1,
                                           1).pixel(0, 0)), f"egg {slot} back after the restart")

    def test_the_eggs_show_detail_an_enlarged_picture_lacks(self):
        """The cards' pictures in the view are drawn larger, not the window's enlarged."""
        d = self.desktop
        x, y, _, _ = self.window
        # Rows across the egg's left outline, around its widest (form places of card 2).
        rows = range(120, 200, 8)
        left, right = 105, 145
        cx, cy = card_point(2, 0, 0)
        window_shot = d.grab(x + cx, y + cy, 378, 216)
        in_window = outline_steepness(window_shot, rows, left, right)
        self.assertGreater(in_window, 60, "the rows cross the egg's outline")

        view = self.enter_view(self.screen)
        shot = d.screenshot()
        shot.save_png(os.path.join(SHOTS, "eggdraw-projector-eggs.png"))
        vrows = [view.at(cx, cy + row)[1] for row in rows]
        vleft, vright = view.at(cx + left, cy)[0], view.at(cx + right, cy)[0]
        in_view = outline_steepness(shot, vrows, vleft, vright)
        # The window's picture enlarged by the factor (1.54) spreads each step
        # of its outline over about as many pixels: its steepest steps fall to
        # about 1 / 1.54 of the window's.
        self.assertGreater(in_view, in_window * 0.85,
                           f"the egg's outline in the view is as crisp as in the window "
                           f"({in_view:.0f} against {in_window:.0f})")
        # And it is the egg, in its place: gold inside, yellow outside.
        self.assertTrue(is_gold(shot.pixel(*view.at(cx + 187, cy + 150))))
        self.assertTrue(is_yellow(shot.pixel(*view.at(cx + 100, cy + 150))))
        self.leave_view()

    def test_esc_in_the_view_returns_to_the_window_and_esc_in_the_window_closes(self):
        for focus in ("entry list", "preset list, by Tab"):
            with self.subTest(focus=focus):
                x, y, _, _ = self.window
                if focus == "entry list":
                    self.click((x + ENTRY_LIST[0] + 40, y + 200))
                else:
                    self.desktop.key("Tab")
                self.enter_view(self.screen)
                self.leave_view("Escape")
                self.assertIsNone(self.proc.poll(), "Esc in the view leaves the program running")
        # Held down, F11 toggles once and Esc, repeating, only leaves the view.
        self.hold("F11")
        self.wait_geometry(self.screen, "the view after F11 held down")
        self.assertEqual(self.geometry(), self.screen, "a held F11 did not toggle back")
        self.hold("Escape")
        self.wait_geometry(self.window, "the window after Esc held down")
        time.sleep(0.5)
        self.assertIsNone(self.proc.poll(), "a held Esc leaves the program running")
        self.desktop.key("Escape")
        self.assertEqual(self.board.exit_code(), 0)

    def hold(self, key, seconds=1.5):
        """Holds a key down long enough for the keyboard to repeat it many times."""
        self.desktop.run(["xdotool", "keydown", key])
        time.sleep(seconds)
        self.desktop.run(["xdotool", "keyup", key])
        time.sleep(0.5)

    def test_f1_opens_the_preset_window_above_the_view_at_its_own_size(self):
        view = self.enter_view(self.screen)
        before = self.desktop.windows(self.proc.pid)
        self.desktop.key("F1")
        preset = self.new_windows(before)[0]
        self.assertEqual(self.desktop.outer_geometry(preset)[2:], PRESET_OUTER)
        self.assert_above_board(preset)
        self.assertEqual(self.geometry(), self.screen, "the view stays")
        self.desktop.key("Escape")
        wait_for(lambda: preset not in self.desktop.windows(self.proc.pid), 5, 0.05,
                 "the preset window to close")
        # The board is still the view, and a press on an egg still reaches it.
        self.assertEqual(self.geometry(), self.screen)
        before = self.desktop.windows(self.proc.pid)
        self.click(view.at(*egg_point(3)))
        message = self.new_windows(before)[0]
        self.assert_above_board(message)
        self.desktop.key("Return")
        wait_for(lambda: message not in self.desktop.windows(self.proc.pid), 5, 0.05,
                 "the message to close")
        self.assertTrue(is_gold(self.desktop.grab(*view.at(*egg_point(3)), 1, 1).pixel(0, 0)),
                        "an empty entry list opens no card")
        self.assertEqual(self.geometry(), self.screen, "the view stays")


class TwoScreensTest(ProjectorTest):
    screens = [(1920, 1080), (1280, 1024)]

    def test_the_view_fills_the_screen_the_board_is_on(self):
        first, second = self.desktop.screen_rects()
        for screen, place in ((second, (2000, 100)), (first, (300, 250))):
            with self.subTest(screen=screen):
                self.desktop.run(["xdotool", "windowmove", "--sync", str(self.board.wid),
                                  str(place[0]), str(place[1])])
                time.sleep(0.3)
                self.window = self.geometry()
                self.outer = self.desktop.outer_geometry(self.board.wid)
                view = self.enter_view(screen)
                shot = self.desktop.screenshot()
                shot.save_png(os.path.join(SHOTS, f"eggdraw-projector-screen-{screen[0]}.png"))
                for slot in SLOTS:
                    self.assertTrue(is_gold(shot.pixel(*view.at(*egg_point(slot)))))
                # F1 opens the preset window above the view, on its screen.
                before = self.desktop.windows(self.proc.pid)
                self.desktop.key("F1")
                preset = self.new_windows(before)[0]
                px, py, pw, ph = self.desktop.outer_geometry(preset)
                self.assertEqual((pw, ph), PRESET_OUTER)
                sx, sy, sw, sh = screen
                self.assertTrue(sx <= px and px + pw <= sx + sw and sy <= py and py + ph <= sy + sh,
                                f"the preset window {px, py} lies on the view's screen {screen}")
                self.assert_above_board(preset)
                self.desktop.key("Escape")
                wait_for(lambda: preset not in self.desktop.windows(self.proc.pid), 5, 0.05,
                         "the preset window to close")
                self.leave_view()

    def test_a_screen_unplugged_in_the_view_brings_the_window_back_with_its_lists(self):
        d = self.desktop
        first, second = d.screen_rects()
        d.run(["xdotool", "windowmove", "--sync", str(self.board.wid), "2000", "100"])
        time.sleep(0.3)
        self.window = self.geometry()
        view = self.enter_view(second)
        self.click(view.at(ENTRY_LIST[0] + 40, 200))
        d.type_text("MMMMM")
        try:
            d.remove_monitor("S1")

            def back_on_first():
                x, y, w, h = self.geometry()
                return (w, h) == self.window[2:] and x + w <= first[2] and y + h <= first[3]

            wait_for(back_on_first, 10, 0.1, "the window back on the screen that is left")
            time.sleep(0.4)
            self.assertIsNone(self.proc.poll())
            self.assertEqual(self.entry_list_text(), "MMMMM", "the typed list is kept")
            # Esc now closes: the board is a window again.
            d.key("Escape")
            self.assertEqual(self.board.exit_code(), 0)
        finally:
            d.set_monitor("S1", second)


class SmallScreenTest(ProjectorTest):
    screens = [(1024, 768)]
    screen = (0, 0, 1024, 768)

    def test_a_screen_smaller_than_the_board_shows_all_of_it_scaled_down(self):
        view = self.enter_view(self.screen)
        self.assertLess(view.factor, 1)
        shot = self.desktop.screenshot()
        shot.save_png(os.path.join(SHOTS, "eggdraw-projector-1024x768.png"))
        for slot in SLOTS:
            self.assertTrue(is_gold(shot.pixel(*view.at(*egg_point(slot)))), f"egg {slot}")
        # The entry list and its hint at the right-hand edge are inside the screen.
        hint = view.rect(1224, 47, 16, 331)
        self.assertLessEqual(hint[0] + hint[2], self.screen[2])
        red = shot.region(*hint).count(lambda p: p[0] > 200 and p[1] < 80 and p[2] < 80)
        self.assertGreater(red, 20, "the hint beside the entry list shows")
        self.type_entries("MM", view.at(ENTRY_LIST[0] + 40, 200))
        egg = view.at(*egg_point(6))
        self.click(egg)
        self.wait_open(egg, 6)
        self.assertIsNotNone(ink_size(self.desktop.grab(
            *view.rect(*card_point(6, *LABEL[:2]), *LABEL[2:]))), "card 6 shows its entry")
        self.leave_view("Escape")


class NoAnswerTest(unittest.TestCase):
    """Without a window manager nobody grants the full screen: the board stays
    a window, and Esc closes it as a window's Esc does."""

    def test_a_refused_full_screen_leaves_the_board_a_window(self):
        with Desktop(sound=False, wm=False) as d:
            proc = d.eggdraw()
            self.addCleanup(kill, proc)

            def board():
                out = d.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                            check=False)
                ids = [int(w) for w in out.split()]
                return ids and max(ids, key=lambda w: d.geometry(w)[2])

            wid = wait_for(board, 15, 0.05, "the board")
            time.sleep(0.5)
            window = d.geometry(wid)
            x, y, w, h = window
            d.click(x + ENTRY_LIST[0] + 40, y + 200)
            d.type_text("MM")
            d.key("F11")
            time.sleep(4.5)
            self.assertEqual(d.geometry(wid), window)
            self.assertIsNone(proc.poll())
            # A press at the window's scale still draws.
            d.click(x + egg_point(2)[0], y + egg_point(2)[1])
            wait_for(lambda: not is_gold(d.grab(x + egg_point(2)[0], y + egg_point(2)[1], 1,
                                                1).pixel(0, 0)), 5, 0.01, "card 2 to open")
            d.click(x + ENTRY_LIST[0] + 40, y + 200)
            d.key("Escape")
            try:
                self.assertEqual(proc.wait(timeout=10), 0)
            except Exception as e:
                raise HarnessError("Esc did not close the board") from e


if __name__ == "__main__":
    unittest.main()
