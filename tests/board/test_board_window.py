"""The board window of the real program under openbox on a 1920 x 1080 screen:
where and how it appears, what the window manager may do with it, what its
pixels show, and the pointer over it.

Geometry is watched straight through Xlib from the moment the program starts
(xprobe.py); pixels are read from the X server and compared with the form's
places and colours, the card pictures with the generated media themselves.
"""

import os
import subprocess
import time
import unicodedata
import unittest

from board import (CARD_H, CARD_W, FORUM_LINK, SLOTS, Board, egg_point, is_blue_text,
                   start_board)
from desktop import BUILD_DIR, Desktop, HarnessError, kill, load_png
from glyphs import bands, bitmap, ink_box, is_dark_text, is_missing_glyph_box, is_red_text
from cursor_theme import CursorTheme
from xprobe import CONFIGURE_NOTIFY, MAP_NOTIFY, XProbe, poll

OUTER = (338, 273, 1244, 533)  # (1920 - 1244) / 2, (1080 - 533) / 2, the form's outer size
YELLOW = (255, 255, 0)
MEDIA = os.path.join(BUILD_DIR, "media", "generated")
SHOT_PATH = "/tmp/board-shot.png"

# The names a cursor theme may give each shape the board uses.
HAND = ("pointer", "hand2", "hand1", "pointing_hand", "hand")
ARROW = ("left_ptr", "default", "arrow", "top_left_arrow")
TEXT_BEAM = ("xterm", "text", "ibeam")


def is_strong_blue(rgb):
    r, g, b = rgb
    return b > 200 and r < 60 and g < 60


def visible_characters(text):
    """The characters of a title that a title bar would show."""
    return [c for c in text if not (c.isspace() or unicodedata.category(c) in ("Cf", "Cc"))]


DESKTOP = None
PROBE = None


def launch(desktop):
    return desktop.eggdraw(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def setUpModule():
    global DESKTOP, PROBE
    DESKTOP = unittest.enterModuleContext(Desktop(sound=False))
    PROBE = unittest.enterModuleContext(XProbe(DESKTOP))


class BoardWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.d, cls.x = DESKTOP, PROBE

    def start(self):
        return start_board(self, self.d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def outer(self, wid):
        return self.x.outer_rect(wid)

    def title_bar_shows_text(self, wid):
        """Whether anything but the frame's own gradient lies between the title bar's
        icon and its buttons: the gradient runs top to bottom, so every column of an
        empty title is the same."""
        x, y, w, _ = self.outer(wid)
        strip = self.d.grab(x + 30, y + 2, w - 110, 16)
        first = [strip.pixel(0, row) for row in range(strip.height)]
        return any([strip.pixel(col, row) for row in range(strip.height)] != first
                   for col in range(strip.width))


class Appearing(BoardWindowTest):
    def test_outer_place_and_size_hold_from_the_first_frame_on(self):
        self.x.structure_events()  # what came before is not this program's
        self.x.watch_root()
        proc = launch(self.d)
        self.addCleanup(kill, proc)
        client = poll(lambda: self.x.client_of(proc.pid), 15, what="the board to be managed")
        seen = []
        first_shown = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.x.viewable(client):
                seen.append(self.outer(client))
                if first_shown is None:
                    first_shown = time.monotonic()
                elif time.monotonic() - first_shown > 1.0:
                    break
        self.assertIsNotNone(first_shown, "the board was never shown")
        self.assertGreater(len(seen), 50, "too few looks to trust")
        self.assertEqual(set(seen), {OUTER}, f"first {seen[0]}, then {set(seen) - {OUTER}}")

        # The frame's own moves, from the root window's events: none lands anywhere
        # but the board's place once it is mapped.
        frame = self.x.top_frame(client)
        events = [e for e in self.x.structure_events() if e[1] == frame]
        kinds = [e[0] for e in events]
        self.assertIn(MAP_NOTIFY, kinds)
        mapped = kinds.index(MAP_NOTIFY)
        before = [e[2] for e in events[:mapped] if e[0] == CONFIGURE_NOTIFY]
        after = [e[2] for e in events[mapped:] if e[0] == CONFIGURE_NOTIFY]
        self.assertEqual(before[-1:], [OUTER], "the frame was mapped somewhere else")
        self.assertEqual(set(after) - {OUTER}, set(), "the frame moved after it was shown")


class WindowSettings(BoardWindowTest):
    def test_title_hints_actions_and_icon(self):
        board = self.start()
        wid = board.wid
        name = self.x.text(wid, "_NET_WM_NAME")
        self.assertIsNotNone(name)
        self.assertEqual(visible_characters(name), [], repr(name))
        self.assertFalse(self.title_bar_shows_text(wid), "the title bar shows text")

        hints = self.x.cardinals(wid, "WM_NORMAL_HINTS")
        client_size = self.x.client_rect(wid)[2:]
        min_and_max_size = 16 | 32
        self.assertEqual(hints[0] & min_and_max_size, min_and_max_size)
        self.assertEqual((hints[5], hints[6]), client_size, "minimum size")
        self.assertEqual((hints[7], hints[8]), client_size, "maximum size")

        actions = set(self.x.atoms(wid, "_NET_WM_ALLOWED_ACTIONS"))
        for allowed in ("CLOSE", "MINIMIZE", "MOVE"):
            self.assertIn("_NET_WM_ACTION_" + allowed, actions)
        for refused in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
            self.assertNotIn("_NET_WM_ACTION_" + refused, actions)
        state = set(self.x.atoms(wid, "_NET_WM_STATE"))
        self.assertFalse(state & {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE"}, state)
        self.assertEqual(self.x.atoms(wid, "_NET_WM_WINDOW_TYPE"), ["_NET_WM_WINDOW_TYPE_NORMAL"])

        # The icon is the program's own: the generated icon's pixels, alpha for
        # alpha; colours where it is see-through only as close as premultiplied
        # storage keeps them.
        icon = self.x.cardinals(wid, "_NET_WM_ICON")
        self.assertIsNotNone(icon, "no _NET_WM_ICON")
        w, h = icon[0], icon[1]
        self.assertEqual((w, h), (64, 64))
        ref = load_png(os.path.join(MEDIA, "icons", "eggdraw-64.png"), "rgba")
        worst = 0
        for i, argb in enumerate(icon[2 : 2 + w * h]):
            a, rgb = argb >> 24 & 255, (argb >> 16 & 255, argb >> 8 & 255, argb & 255)
            r_rgb, r_a = tuple(ref[4 * i : 4 * i + 3]), ref[4 * i + 3]
            self.assertEqual(a, r_a, f"alpha of icon pixel {i % w},{i // w}")
            if a == 255:
                self.assertEqual(rgb, r_rgb, f"icon pixel {i % w},{i // w}")
            elif a:
                worst = max(worst, *(abs(p - q) for p, q in zip(rgb, r_rgb)))
        self.assertLessEqual(worst, 8)
        self.assertGreater(sum(1 for v in icon[2:] if v >> 24), w * h // 10, "icon nearly empty")

    def drag(self, start, button, modifier=None):
        """A drag in small steps, as a hand makes it: the window manager takes a
        single jump for no drag at all."""
        self.d.run(["xdotool", "mousemove", *map(str, start)])
        if modifier:
            self.d.run(["xdotool", "keydown", modifier])
        self.d.run(["xdotool", "mousedown", str(button)])
        for step in range(1, 9):
            self.d.run(["xdotool", "mousemove", str(start[0] + 15 * step),
                        str(start[1] + 10 * step)])
            time.sleep(0.02)
        self.d.run(["xdotool", "mouseup", str(button)])
        if modifier:
            self.d.run(["xdotool", "keyup", modifier])

    def frame_attempts(self, wid):
        """What an operator or a program can do to resize or maximise a window."""
        x, y, w, h = self.outer(wid)
        return [
            ("a maximise request", lambda: self.d.run(
                ["wmctrl", "-i", "-r", str(wid), "-b", "add,maximized_vert,maximized_horz"])),
            ("a double click on the title bar", lambda: self.d.run(
                ["xdotool", "mousemove", str(x + w // 2), str(y + 10), "click", "--repeat", "2",
                 "--delay", "80", "1"])),
            ("a drag on the lower right corner", lambda: self.drag((x + w - 1, y + h - 1), 1)),
            ("alt and a right-button drag",
             lambda: self.drag((x + w * 9 // 10, y + h * 9 // 10), 3, "alt")),
        ]

    def test_the_checks_see_a_title_and_a_resize_on_an_ordinary_window(self):
        xlogo = self.d.launch(["xlogo", "-name", "Titled", "-geometry", "600x200+100+100"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(kill, xlogo)
        wid = self.d.wait_window(name="^Titled$")
        time.sleep(0.3)
        self.assertTrue(self.title_bar_shows_text(wid))
        start = self.outer(wid)
        for i, (name, _) in enumerate(self.frame_attempts(wid)):
            with self.subTest(name):
                self.d.run(["wmctrl", "-i", "-r", str(wid), "-b",
                            "remove,maximized_vert,maximized_horz"])
                self.d.run(["xdotool", "windowsize", "--sync", str(wid), "600", "200",
                            "windowmove", "--sync", str(wid), "100", "100"])
                time.sleep(0.2)
                self.assertEqual(self.outer(wid), start)
                self.d.activate(wid)
                self.frame_attempts(wid)[i][1]()
                poll(lambda: self.outer(wid) != start, 3, 0.02, "the window to change")

    def test_neither_resized_nor_maximised_but_minimised_and_restored(self):
        board = self.start()
        wid = board.wid
        x, y, w, h = OUTER
        for name, attempt in self.frame_attempts(wid):
            with self.subTest(name):
                self.d.activate(wid)
                attempt()
                time.sleep(0.4)
                self.assertEqual(self.outer(wid), OUTER)
                state = set(self.x.atoms(wid, "_NET_WM_STATE"))
                self.assertFalse({s for s in state if "MAXIMIZED" in s}, state)

        with self.subTest("the minimise button, then activation"):
            self.d.activate(wid)
            self.d.click(x + w - 43, y + 10)
            poll(lambda: not self.x.viewable(wid), 3, 0.02, "the board to be minimised")
            self.assertEqual(self.x.cardinals(wid, "WM_STATE")[0], 3, "WM_STATE not Iconic")
            self.d.activate(wid)
            # openbox animates the frame on its way back: its place once it has come back.
            poll(lambda: self.x.viewable(wid) and self.outer(wid) == OUTER, 3, 0.02,
                 "the board to come back to its place")
            self.assertIsNone(board.proc.poll())


class Pixels(BoardWindowTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        proc = launch(cls.d)
        cls.proc = proc
        cls.board = Board(cls.d, proc)
        cls.d.activate(cls.board.wid)
        cls.d.move_pointer(5, 5)  # away from the board: no hover look
        time.sleep(0.3)
        cls.shot = cls.d.screenshot()
        x, y, w, h = cls.x.outer_rect(cls.board.wid)
        cls.shot.region(x, y, w, h).save_png(SHOT_PATH)

    @classmethod
    def tearDownClass(cls):
        kill(cls.proc)
        super().tearDownClass()

    def client(self, x, y, w, h):
        """A part of the screenshot, in the board's client coordinates."""
        ox, oy = self.board.origin
        return self.shot.region(ox + x, oy + y, w, h)

    def px(self, x, y):
        return self.client(x, y, 1, 1).pixel(0, 0)

    def test_the_board_is_plain_yellow_between_its_controls(self):
        # The client area is 1242 x 512.
        for where in [(300, 480), (1100, 511), (20, 500), (1134, 100), (1135, 300), (1230, 20),
                      (1230, 450), (1180, 505), (1241, 511), (620, 495)]:
            with self.subTest(where=where):
                self.assertEqual(self.px(*where), YELLOW)

    def test_six_eggs_in_three_columns_and_two_rows_below_the_restart_button(self):
        cover = load_png(os.path.join(MEDIA, "cover.png"))
        self.assertEqual((cover.width, cover.height), (CARD_W, CARD_H))
        for slot, (left, top) in SLOTS.items():
            with self.subTest(slot=slot):
                card = self.client(left, top, CARD_W, CARD_H)
                differ = sum(1 for i in range(0, len(card.rgb), 3)
                             if card.rgb[i : i + 3] != cover.rgb[i : i + 3])
                self.assertEqual(differ, 0, "pixels unlike the cover picture")
                self.assertTrue(self.board.card_shows_egg(slot, self.shot))
        # Nothing of the cards reaches the restart button or the foot of the board.
        self.assertEqual(SLOTS[1][1], 40)
        self.assertEqual(max(top for _, top in SLOTS.values()) + CARD_H, 472)

    def test_entry_list_is_a_yellow_box_inside_a_frame(self):
        x0, y0, w, h = 1136, 0, 88, 496
        frame = [(x, y0) for x in range(x0 + 2, x0 + w - 2)] + \
                [(x, y0 + h - 1) for x in range(x0 + 2, x0 + w - 2)] + \
                [(x0, y) for y in range(y0 + 2, y0 + h - 2)] + \
                [(x0 + w - 1, y) for y in range(y0 + 2, y0 + h - 2)]
        off_frame = [p for p in frame if self.px(*p) == YELLOW or sum(self.px(*p)) > sum(YELLOW)]
        self.assertEqual(off_frame, [], "the frame is not darker than the box all round")
        inside = self.client(x0 + 2, y0 + 2, w - 4, h - 4)
        # Only the caret (a thin line at the start) may differ from the yellow.
        not_yellow = inside.count(lambda p: p != YELLOW)
        self.assertLess(not_yellow, 40)
        outside = [(x0 - 1, 300), (x0 + w, 300), (x0 + 40, y0 + h)]
        self.assertEqual([self.px(*p) for p in outside], [YELLOW] * 3, "the box is larger")

    def test_entry_hint_is_a_red_column_of_real_characters(self):
        hint = self.client(1224, 47, 16, 331)
        # Red drawn over yellow: (255, 0, 0) where a stroke covers a pixel fully.
        self.assertGreater(hint.count(lambda p: p[0] == 255 and p[1] < 80 and p[2] == 0), 100,
                           "no red strokes")
        # Nothing of it outside its rectangle.
        around = self.client(1224, 30, 16, 17), self.client(1224, 378, 16, 40)
        self.assertEqual([a.count(is_red_text) for a in around], [0, 0])

        glyphs = [hint.region(0, top, 16, bottom - top + 1)
                  for top, bottom in bands(hint, is_red_text)]
        # 这里输入抽奖内容，一行为一个: fourteen characters, two of them the same.
        self.assertEqual(len(glyphs), 14)
        shapes = [bitmap(g, is_red_text) for g in glyphs]
        self.assertEqual(shapes[9], shapes[12], "the two 一 differ")
        self.assertEqual(len(set(shapes)), 13, "characters drawn alike: missing glyphs?")
        for i, g in enumerate(glyphs):
            self.assertFalse(is_missing_glyph_box(g, is_red_text), f"character {i + 1}")
        box = ink_box(hint, is_red_text)
        self.assertLessEqual(abs((box[0] + box[2]) / 2 - 7.5), 1.5, "not centred")

    def test_restart_button_carries_its_two_characters_centred(self):
        button = self.client(0, 0, 1136, 40)
        self.assertGreater(button.count(lambda p: min(p) > 200 and p != YELLOW), 30000,
                           "no button face")
        columns = bands(button, is_dark_text, along="columns")
        glyphs = [button.region(a, 0, b - a + 1, 40) for a, b in columns]
        self.assertEqual(len(glyphs), 2, columns)
        self.assertNotEqual(bitmap(glyphs[0], is_dark_text), bitmap(glyphs[1], is_dark_text))
        for g in glyphs:
            self.assertFalse(is_missing_glyph_box(g, is_dark_text))
        x0, y0, x1, y1 = ink_box(button, is_dark_text)
        # A 37-pixel character height, and twelve spaces between the characters.
        self.assertTrue(28 <= y1 - y0 + 1 <= 38, (y0, y1))
        self.assertGreater(columns[1][0] - columns[0][1], 100)
        # The button spans -64 to 1136: its middle is at 536. The leading space
        # shifts the ink half a space to the right.
        self.assertLessEqual(abs((x0 + x1) / 2 - 536 - 5), 12, (x0, x1))
        self.assertLessEqual(abs((y0 + y1) / 2 - 19.5), 3, (y0, y1))

    def test_forum_link_is_blue_underlined_text_in_its_place(self):
        lx, ly, lw, lh = FORUM_LINK
        link = self.client(lx, ly, lw, lh)
        self.assertGreater(link.count(is_blue_text), 150)
        x0, y0, x1, y1 = ink_box(link, is_blue_text)
        self.assertLessEqual(x0, 1, "not left-aligned")
        self.assertTrue(y0 > 0 and y1 < lh - 1, "not inside the label's height")
        underline = [y for y in range(lh)
                     if sum(is_strong_blue(link.pixel(x, y)) for x in range(lw)) > 0.85 * lw]
        self.assertEqual(len(underline), 1, "one underline row")
        text = link.region(0, 0, lw, underline[0])
        segments = bands(text, is_blue_text, along="columns")
        self.assertGreaterEqual(len(segments), 6, "characters of 进入Velmora论坛")
        for a, b in segments:
            self.assertFalse(is_missing_glyph_box(text.region(a, 0, b - a + 1, text.height),
                                                  is_blue_text))
        around = self.client(lx - 10, ly - 10, lw + 20, lh + 20)
        self.assertEqual(around.count(is_blue_text), link.count(is_blue_text),
                         "blue outside the link")


class ScaledDesktop(unittest.TestCase):
    def test_outer_size_and_place_scale_with_the_desktop(self):
        """The form's outer rectangle, centred in the toolkit's own pixels, and on
        the screen in the X server's: the frame the window manager draws is in
        the latter. The toolkit places windows in whole pixels of its own, so an
        odd frame (openbox's 1-pixel border and 20-pixel title bar) leaves an
        edge up to one device pixel off."""
        width, height = 3840, 2160
        with Desktop(width=width, height=height, sound=False) as d:
            for scale in (2, 1.5):
                with self.subTest(scale=scale):
                    proc = d.eggdraw(env={"QT_SCALE_FACTOR": str(scale)},
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.addCleanup(kill, proc)
                    wid = d.wait_window(pid=proc.pid, timeout=15)
                    x, y = (width / scale - OUTER[2]) // 2, (height / scale - OUTER[3]) // 2
                    expected = [v * scale for v in (x, y, *OUTER[2:])]
                    got = d.outer_geometry(wid)
                    self.assertLessEqual(max(abs(g - e) for g, e in zip(got, expected)), 1,
                                         f"outer {got}, expected {expected}")
                    kill(proc)


class Pointer(BoardWindowTest):
    def cursor_at(self, theme, board, where, reference):
        """The shape of the cursor at a point of the board, told by its picture
        against the desktop's cursor theme, once it has changed from the cursor at
        the reference point (so a stale cursor is never read)."""

        def shape():
            return theme.label(*self.x.cursor()[2])

        self.d.move_pointer(*board.root(*reference))
        poll(shape, 3, 0.02, "a cursor of the theme")
        time.sleep(0.1)
        ref = self.x.cursor()[1]
        self.d.move_pointer(*board.root(*where))
        try:
            poll(lambda: self.x.cursor()[1] != ref, 3, 0.01, "the cursor to change")
        except HarnessError:
            pass
        else:
            time.sleep(0.1)
        return shape()

    def test_a_hand_over_the_forum_link_and_the_arrow_elsewhere(self):
        board = self.start()
        theme = CursorTheme({"hand": HAND, "arrow": ARROW, "text beam": TEXT_BEAM}, self.d.env)
        link, egg = (560, 495), egg_point(1)
        lx, ly, lw, lh = FORUM_LINK
        cases = [
            ("forum link, its text", (560, 495), egg, "hand"),
            ("forum link, its left end", (lx + 1, ly + 12), egg, "hand"),
            ("forum link, below its text", (lx + 60, ly + lh - 2), egg, "hand"),
            ("just left of the forum link", (lx - 2, ly + 12), link, "arrow"),
            ("just below the forum link", (lx + 40, ly + lh + 1), link, "arrow"),
            ("the yellow board", (1100, 500), link, "arrow"),
            ("an egg", egg_point(5), link, "arrow"),
            ("a card's prize label, under the egg", (378 + 180, 256 + 115), link, "arrow"),
            ("the restart button", (568, 20), link, "arrow"),
            ("the entry hint", (1232, 100), link, "arrow"),
            ("the entry list: an edit box's text beam", (1180, 200), link, "text beam"),
        ]
        for name, where, reference, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.cursor_at(theme, board, where, reference), expected)


if __name__ == "__main__":
    unittest.main()
