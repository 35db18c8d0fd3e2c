"""The board and the preset window as a test sees them from outside: where the
cards are, what a card shows in a screenshot, and the preset window's coming
and going."""

import json
import os
import threading
import time

from desktop import BUILD_DIR, HarnessError, kill, wait_for
from glyphs import ink_box

# Where the controls sit, as the program's own forms give them: the build
# writes them out (tests/board/board_geometry.cpp). Rectangles are (left, top,
# width, height) on the window's client area.
with open(os.path.join(BUILD_DIR, "board_geometry.json"), encoding="utf-8") as _f:
    _GEOMETRY = json.load(_f)

# Face boxes on the board's client area, by card slot.
SLOTS = {int(n): tuple(at) for n, at in _GEOMETRY["slots"].items()}
CARD_W, CARD_H = _GEOMETRY["card"]
# The prize label inside a face box.
LABEL = tuple(_GEOMETRY["label"])
ENTRY_LIST = tuple(_GEOMETRY["entry_list"])
RESTART = tuple(_GEOMETRY["restart"])
FORUM_LINK = tuple(_GEOMETRY["forum_link"])
PRESET_OUTER = tuple(_GEOMETRY["preset_outer"])


def _centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


CONFIRM = _centre(_GEOMETRY["confirm"])  # the confirm button, in the preset window's client area


def card_point(slot, x, y):
    left, top = SLOTS[slot]
    return left + x, top + y


def egg_point(slot):
    """A point on the whole egg (off its crack), where the face picture has its gift box."""
    return card_point(slot, 215, 170)


def is_gold(rgb):
    r, g, b = rgb
    return r > 180 and 110 < g < 235 and b < 110


def is_yellow(rgb):
    r, g, b = rgb
    return r > 240 and g > 240 and b < 30


def is_blue_text(rgb):
    r, g, b = rgb
    return b > 150 and r < 120 and g < 120


def start_board(test, desktop, env=None, **kwargs):
    """Starts the program on desktop for a unittest case, which kills it at its
    cleanup; the board, once shown, activated. kwargs go to Desktop.eggdraw."""
    proc = desktop.eggdraw(env=env, **kwargs)
    test.addCleanup(kill, proc)
    board = Board(desktop, proc)
    desktop.activate(board.wid)
    return board


def width_class(box):
    """What a prize label shows, by the width of its text's bounding box (from
    Board.label_text_box): tests draw entries whose widths lie far apart, "i"
    narrow, "MM" middle, "MMMMM" wide, so a look tells which list an entry came from."""
    if box is None:
        return "empty"
    w, _ = box
    if w <= 12:
        return "narrow"
    if w <= 45:
        return "middle"
    return "wide"


class Board:
    """The running program's board window on a Desktop."""

    def __init__(self, desktop, proc, timeout=15):
        self.d = desktop
        self.proc = proc
        self.wid = desktop.wait_window(pid=proc.pid, timeout=timeout)
        self.origin = desktop.geometry(self.wid)[:2]
        self.settle()

    def settle(self, seconds=0.3):
        time.sleep(seconds)

    def root(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def click(self, x, y, times=1, gap_ms=50):
        self.d.click(*self.root(x, y), times=times, gap_ms=gap_ms)

    def press_egg(self, slot, times=1, gap_ms=50):
        self.click(*egg_point(slot), times=times, gap_ms=gap_ms)

    def press_eggs(self, *slots):
        """Presses the eggs in turn, about 100 ms apart (inside a draw's first wait)."""
        self.d.click_each([self.root(*egg_point(slot)) for slot in slots])

    def restart(self):
        self.click(*_centre(RESTART))

    def focus_entry_list(self):
        self.click(ENTRY_LIST[0] + 40, ENTRY_LIST[1] + 200)

    def shot(self):
        return self.d.screenshot()

    def card_shows_egg(self, slot, shot=None):
        """The cover box is up: its whole egg stands where the face picture's gift box is."""
        x, y = self.root(*egg_point(slot))
        return is_gold(shot.pixel(x, y) if shot else self.d.grab(x, y, 1, 1).pixel(0, 0))

    def label_text_box(self, slot, shot=None):
        """The bounding box (w, h) of the blue text in a card's prize label, or None."""
        lx, ly, lw, lh = LABEL
        x, y = self.root(*card_point(slot, lx, ly))
        region = shot.region(x, y, lw, lh) if shot else self.d.grab(x, y, lw, lh)
        box = ink_box(region, is_blue_text)
        if box is None:
            return None
        x0, y0, x1, y1 = box
        return x1 - x0 + 1, y1 - y0 + 1

    def watch_draws_begin(self, press, slots, timeout=3):
        """Runs press (an xdotool call) on a thread and returns when the draw of each
        slot began, by slot; a slot whose draw did not begin within timeout is
        missing. A draw first sets the smash animation, whose hammer lifts 50 ms
        later: yellow then covers the resting hammer's head."""
        heads = {slot: self.root(*card_point(slot, 260, 12)) for slot in slots}
        thread = threading.Thread(target=press)
        thread.start()
        began = {}
        deadline = time.monotonic() + timeout
        while len(began) < len(slots) and time.monotonic() < deadline:
            for slot, (x, y) in heads.items():
                if slot not in began and is_yellow(self.d.grab(x, y, 1, 1).pixel(0, 0)):
                    began[slot] = time.monotonic() - 0.05
        thread.join()
        return began

    def wait_until(self, predicate, timeout, what, interval=0.03):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return time.monotonic()
            time.sleep(interval)
        raise HarnessError(f"timed out after {timeout}s waiting for {what}")

    def close_with_escape(self):
        self.focus_entry_list()
        self.d.key("Escape")

    def exit_code(self, timeout=10):
        return self.proc.wait(timeout=timeout)

    # -- the preset window --------------------------------------------------------

    def preset_windows(self):
        """The program's windows other than the board."""
        return [w for w in self.d.windows(self.proc.pid) if w != self.wid]

    def wait_preset(self, timeout=5):
        """The preset window, once it is there and has had time to take the focus and paint."""
        found = wait_for(self.preset_windows, timeout, 0.05, "the preset window")
        time.sleep(0.2)
        return found[0]

    def wait_preset_gone(self, wid, timeout=5):
        wait_for(lambda: wid not in self.preset_windows(), timeout, 0.05,
                 f"preset window {wid} to close")
