"""The whole program on desktops that lack something it uses, one desktop each:
no sound server or one that never answers, no font with Chinese characters, F1
held by another client, a screen narrower than the board, and a default browser
that fails.

Each environment runs the same course on the real program: the board opens in
its place, an entry is typed and an egg drawn (its card opens at its time with
the entry, and the smash sound plays where there is a sound server), F1 opens
the preset window where F1 is free, the forum link hands the forum's address to
the browser, the restart brings the eggs back and Esc ends the program with 0.
Nothing is reported on the way: no window but the board's own appears, the
program says nothing on its standard output or error, and it stays alive until
Esc.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from board import FORUM_LINK, Board
from clients import XK_F1, grab_key
from desktop import Desktop, first_heard, read_wav_channel, wait_for
from opener import opener_env

FORUM = "https://www.velmora-forum.com/"
OUTER_W, OUTER_H = 1244, 533
DRAW_SECONDS = 1.4
NON_CJK_FONTS = "/usr/share/fonts/truetype/dejavu"


def no_sound_server(desktop, folder):
    # The desktop starts none; as root libpulse never spawns one of its own, and
    # this keeps it from doing so for anyone else.
    conf = os.path.join(folder, "client.conf")
    with open(conf, "w") as f:
        f.write("autospawn = no\n")
    return {"PULSE_CLIENTCONFIG": conf}


def mute_sound_server(desktop, folder):
    # A socket that takes every connection and never says a word, as a server
    # that hangs does: playbacks wait on it, the board must not.
    path = os.path.join(folder, "mute-server")
    desktop.launch([sys.executable, "-c",
                    "import socket, sys\n"
                    "s = socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])\ns.listen(64)\n"
                    "held = []\nwhile True:\n    held.append(s.accept()[0])\n", path])
    wait_for(lambda: os.path.exists(path), 5, 0.01, "the mute server")
    return {"PULSE_SERVER": "unix:" + path}


def no_cjk_font(desktop, folder):
    # The system's rules, but one folder of Latin, Greek and Cyrillic fonts.
    conf = os.path.join(folder, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f"<fontconfig>\n  <dir>{NON_CJK_FONTS}</dir>\n"
                f"  <cachedir>{folder}/fontconfig-cache</cachedir>\n"
                '  <include ignore_missing="yes">/etc/fonts/conf.d</include>\n</fontconfig>\n')
    env = {"FONTCONFIG_FILE": conf}
    fonts = subprocess.run(["fc-list", ":", "family"], env=dict(desktop.env, **env),
                           capture_output=True, text=True, check=True).stdout
    chinese = subprocess.run(["fc-list", ":lang=zh", "family"], env=dict(desktop.env, **env),
                             capture_output=True, text=True, check=True).stdout
    assert fonts.strip() and not chinese.strip(), f"fonts {fonts!r}, Chinese {chinese!r}"
    return env


def f1_taken(desktop, folder):
    grab_key(desktop, XK_F1, 0)
    return {}


def nothing(desktop, folder):
    return {}


class Environment:
    def __init__(self, name, prepare=nothing, screen=(1920, 1080), place=(338, 273), sound=True,
                 f1_free=True, browser_exit=0):
        """place: the board's outer top left corner, half the screen's room on each side."""
        self.name, self.prepare = name, prepare
        self.screen, self.place, self.sound = screen, place, sound
        self.f1_free, self.browser_exit = f1_free, browser_exit


ENVIRONMENTS = [
    Environment("no sound server", no_sound_server, sound=False),
    # Ending the program waits for the playbacks, but not for ever.
    Environment("a sound server that never answers", mute_sound_server, sound=False),
    Environment("no font with Chinese characters", no_cjk_font),
    Environment("F1 held by another client", f1_taken, f1_free=False),
    # The board sticks out on both sides; its entry list lies off the screen,
    # but has the keyboard from the start.
    Environment("a screen 1024 x 768", screen=(1024, 768), place=(-110, 117)),
    Environment("a browser that fails", browser_exit=1),
]


class HostileDesktop(unittest.TestCase):
    def test_the_whole_program_in_each_environment(self):
        for environment in ENVIRONMENTS:
            with self.subTest(environment.name), tempfile.TemporaryDirectory() as folder, \
                    Desktop(*environment.screen, sound=environment.sound) as d:
                self.run_course(d, environment, folder)

    def test_smaller_screens_still_centre_the_board_halving_toward_zero(self):
        # Openbox leaves the board where it asks to be, off the screen or not.
        cases = [
            ("an odd overhang", (1023, 767), (-110, 117)),
            ("a screen lower than the board: the title bar above it", (799, 480), (-222, -26)),
        ]
        for name, (width, height), (left, top) in cases:
            with self.subTest(name), Desktop(width=width, height=height, sound=False) as d:
                board = Board(d, d.eggdraw())
                d.activate(board.wid)
                self.assertEqual(d.outer_geometry(board.wid), (left, top, OUTER_W, OUTER_H))
                self.assert_nothing_reported(d, board)
                d.key("Escape")
                self.assertEqual(board.exit_code(timeout=5), 0)

    def run_course(self, d, environment, folder):
        record = os.path.join(folder, "browser-ran")
        env = opener_env(folder, f'printf "%s\\n" "$@" >> {record}\n'
                                 f"exit {environment.browser_exit}\n")
        env.update(environment.prepare(d, folder))
        proc = d.eggdraw(env=env)
        board = Board(d, proc)
        placed = (*environment.place, OUTER_W, OUTER_H)
        self.assertEqual(d.outer_geometry(board.wid), placed)
        d.activate(board.wid)
        self.assert_nothing_reported(d, board)

        # The entry list has the keyboard at the first activation.
        d.type_text("abc")
        self.draw(d, board, environment.sound)
        self.assert_nothing_reported(d, board)

        d.key("F1")
        if environment.f1_free:
            preset = board.wait_preset()
            d.activate(preset)
            d.key("Escape")
            wait_for(lambda: d.windows() == [board.wid], 5, 0.05, "the preset window to close")
        else:
            time.sleep(1.0)
        self.assert_nothing_reported(d, board)

        d.activate(board.wid)
        board.click(FORUM_LINK[0] + 48, FORUM_LINK[1] + 12)
        wait_for(lambda: os.path.exists(record), 5, 0.05, "the browser to be started")
        time.sleep(1.0)
        with open(record) as f:
            self.assertEqual(f.read().splitlines(), [FORUM])
        self.assert_nothing_reported(d, board)

        board.restart()
        board.wait_until(lambda: all(board.card_shows_egg(s) for s in range(1, 7)), 3,
                         "six eggs back")
        self.assertEqual(d.outer_geometry(board.wid), placed, "the board moved")
        d.key("Escape")
        self.assertEqual(board.exit_code(timeout=5), 0)
        self.assertEqual(proc.stdout.read(), b"")
        self.assertEqual(proc.stderr.read(), b"")

    def draw(self, d, board, sound):
        def press_and_open():
            pressed = time.monotonic()
            board.press_egg(1)
            opened = board.wait_until(lambda: not board.card_shows_egg(1), 5, "card 1 to open",
                                      interval=0.01)
            # Never early; the late bound is generous, for a loaded machine.
            self.assertGreaterEqual(opened - pressed, DRAW_SECONDS)
            self.assertLess(opened - pressed, DRAW_SECONDS + 2.0)

        if sound:
            with d.record() as rec:
                press_and_open()
            samples, _ = read_wav_channel(rec.path)
            self.assertIsNotNone(first_heard(samples), "the smash sound")
        else:
            press_and_open()
        time.sleep(0.2)
        self.assertIsNotNone(board.label_text_box(1), "the entry in the opened card")

    def assert_nothing_reported(self, d, board):
        self.assertIsNone(board.proc.poll(), "the program ended")
        self.assertEqual(d.windows(), [board.wid], "a window besides the board")


if __name__ == "__main__":
    unittest.main(verbosity=2)
