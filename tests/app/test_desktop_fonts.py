"""The red hints on desktops whose interface font is larger than the toolkit's
own 12 pixels: GNOME's Cantarell 11, which reaches the toolkit through its GTK
platform theme, and KDE's 10 pt from kdeglobals. The hints are laid out for
12-pixel characters, the board's one character to a line down a narrow column,
the preset window's two characters to a line; on every desktop each must draw
every character in its place, as it does where the toolkit keeps its own font.

The preset window is read with `import`, which shows secondary windows as drawn
under Xvfb.
"""

import os
import subprocess
import tempfile
import time
import unittest

from board import Board
from desktop import Desktop, kill, load_png
from glyphs import bands, bitmap, is_dark_text, is_red_text

BOARD_HINT = (1224, 47, 16, 331)  # in the board's client area
PRESET_HINT = (117, 0, 24, 216)  # in the preset window's client area
CONFIRM_BUTTON = (0, 0, 32, 224)
LINE = 12  # pixels a line of the preset hint takes


def toolkit_font(folder):
    return {}


def gnome(folder):
    # Without a settings daemon GTK reads the user's settings.ini.
    config = os.path.join(folder, "gnome")
    os.makedirs(os.path.join(config, "gtk-3.0"))
    with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-font-name=Cantarell 11\n")
    return {"XDG_CONFIG_HOME": config, "XDG_CURRENT_DESKTOP": "GNOME"}


def kde(folder):
    config = os.path.join(folder, "kde")
    os.makedirs(config)
    with open(os.path.join(config, "kdeglobals"), "w") as f:
        f.write("[General]\nfont=DejaVu Sans,10,-1,5,50,0,0,0,0,0\n")
    return {"XDG_CONFIG_HOME": config, "XDG_CURRENT_DESKTOP": "KDE",
            "KDE_SESSION_VERSION": "5", "KDE_FULL_SESSION": "true"}


DESKTOPS = [("the toolkit's own font", toolkit_font), ("GNOME, Cantarell 11", gnome),
            ("KDE, 10 pt", kde)]


def composed_screenshot(desktop, folder):
    path = os.path.join(folder, "screen.png")
    subprocess.run(["import", "-window", "root", path], env=desktop.env, check=True)
    return load_png(path)


def looks(desktop, folder, env):
    """The board's hint, and the preset window's hint and confirm button, as the
    program draws them with env added to its environment."""
    proc = desktop.eggdraw(env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        board = Board(desktop, proc)
        desktop.activate(board.wid)
        time.sleep(0.3)
        x, y, w, h = BOARD_HINT
        board_hint = desktop.grab(x + board.origin[0], y + board.origin[1], w, h)
        desktop.key("F1")
        preset = board.wait_preset()
        desktop.activate(preset)
        time.sleep(0.3)
        px, py, _, _ = desktop.geometry(preset)
        shot = composed_screenshot(desktop, folder)
        return {"board hint": board_hint,
                "preset hint": shot.region(px + PRESET_HINT[0], py + PRESET_HINT[1],
                                           *PRESET_HINT[2:]),
                "confirm button": shot.region(px, py, *CONFIRM_BUTTON[2:])}
    finally:
        kill(proc)


class HintFonts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.looks = {}
        with Desktop(sound=False) as d:
            for name, prepare in DESKTOPS:
                with tempfile.TemporaryDirectory() as folder:
                    cls.looks[name] = looks(d, folder, prepare(folder))

    def larger_font_desktops(self):
        return [(name, self.looks[name]) for name, _ in DESKTOPS[1:]]

    def test_the_desktops_set_a_larger_interface_font(self):
        # The confirm button keeps the desktop's font: its first character is
        # taller there than in the toolkit's own font.
        def first_character_height(look):
            top, bottom = bands(look["confirm button"], is_dark_text)[0]
            return bottom - top + 1

        own = first_character_height(self.looks[DESKTOPS[0][0]])
        for name, look in self.larger_font_desktops():
            with self.subTest(name):
                self.assertGreater(first_character_height(look), own)

    def test_board_hint_draws_every_character_down_its_column(self):
        own = self.looks[DESKTOPS[0][0]]["board hint"]
        own_glyphs = bands(own, is_red_text)
        # 这里输入抽奖内容，一行为一个: fourteen characters, one a line.
        self.assertEqual(len(own_glyphs), 14)
        for name, look in self.larger_font_desktops():
            with self.subTest(name):
                hint = look["board hint"]
                self.assertEqual(bands(hint, is_red_text), own_glyphs, "characters lost or moved")
                unlike = sum(a != b for row, own_row in zip(bitmap(hint, is_red_text),
                                                            bitmap(own, is_red_text))
                             for a, b in zip(row, own_row))
                self.assertEqual(unlike, 0, "pixels unlike the toolkit's own font's characters")

    def test_preset_hint_reads_in_two_columns_line_by_line(self):
        for name, _ in DESKTOPS:
            with self.subTest(name):
                hint = self.looks[name]["preset hint"]
                first, second = hint.region(0, 0, 12, 216), hint.region(12, 0, 12, 216)
                self.assertEqual(len(bands(hint, is_red_text, along="columns")), 2,
                                 "not two columns")
                # Eighteen lines; the second column's characters end with the
                # thirteenth.
                inked = [[column.region(0, LINE * i, 12, LINE).count(is_red_text) > 0
                          for i in range(18)] for column in (first, second)]
                self.assertEqual(inked, [[True] * 18, [True] * 13 + [False] * 5])


if __name__ == "__main__":
    unittest.main(verbosity=2)
