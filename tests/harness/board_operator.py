"""An operator at the real program's board: typing the entry list, pressing eggs,
the restart button, F1, and confirming preset lists, as the whole-session tests
drive it.

Drawn entries are read back from the screen by their width (width_class): with
the entry list "i" (narrow) and presets of "MM" (middle) or "MMMMM" (wide)
lines, a prize label tells which list its entry came from. The preset window
opens over the middle of the board; it is parked at the top left corner of the
screen, away from every egg, as soon as it is seen.
"""

import time

from board import CONFIRM, RESTART, egg_point, width_class
from desktop import HarnessError, wait_for

ENTRY_LIST = "i"
SLOTS = range(1, 7)
PARKED = (0, 0)  # the client area; its frame lies off the screen


def list_class(preset):
    """The width class of what a draw shows while the preset list holds preset."""
    if not preset:
        return "narrow"  # the entry list's "i"
    return {"MM": "middle", "MMMMM": "wide"}[preset.split("\n")[0]]


class Operator:
    def __init__(self, desktop, board):
        self.d = desktop
        self.board = board
        self.preset_wid = None
        self.preset = ""  # what the last confirm put into the preset list
        self.restarts = 0  # clicks of restart_until_all_eggs

    # -- the board ---------------------------------------------------------------

    def type_entry_list(self, text=ENTRY_LIST):
        self.d.activate(self.board.wid)
        self.board.focus_entry_list()
        self.d.type_text(text)

    def egg_root(self, slot):
        return self.board.root(*egg_point(slot))

    def click_argv(self, point):
        # xdotool waits 100 ms after every click unless told otherwise; the waits
        # here are the callers' own.
        return ["mousemove", str(point[0]), str(point[1]), "click", "--delay", "0", "1"]

    def restart_root(self):
        return self.board.root(RESTART[0] + RESTART[2] // 2, RESTART[1] + RESTART[3] // 2)

    def press(self, *slots):
        """Presses the eggs in turn, a few ms apart. Each press is an xdotool of its
        own: presses that the X server takes in the same millisecond reach the
        toolkit as one."""
        for slot in slots:
            self.d.run(["xdotool", *self.click_argv(self.egg_root(slot))])

    def restart(self):
        self.d.run(["xdotool", *self.click_argv(self.restart_root())])

    def flood(self, slots, presses, gap_ms=15):
        """Starts an auto-clicker and returns its process at once: presses the eggs
        of slots in turn, presses of them in all, gap_ms apart (a click with a delay
        waits that long after itself), from one xdotool."""
        argv = ["xdotool"]
        for i in range(presses):
            x, y = self.egg_root(slots[i % len(slots)])
            argv += ["mousemove", str(x), str(y), "click", "--delay", str(gap_ms), "1"]
        return self.d.launch(argv)

    def check_alive(self):
        """Every wait looks here first, so that a program that died fails at once."""
        code = self.board.proc.poll()
        if code is not None:
            raise HarnessError(f"the program ended with {code}")

    def eggs(self, shot=None):
        """The slots whose egg is up (whole, or smashing)."""
        self.check_alive()
        return {slot for slot in SLOTS if self.board.card_shows_egg(slot, shot)}

    def classes(self, slots=SLOTS, shot=None):
        shot = shot or self.board.shot()
        return {slot: width_class(self.board.label_text_box(slot, shot)) for slot in slots}

    def wait_open(self, slots, timeout=15):
        slots = set(slots)
        wait_for(lambda: not (self.eggs() & slots), timeout, 0.02, f"cards {sorted(slots)} to open")
        time.sleep(0.15)  # the label is painted with the card

    def restart_until_all_eggs(self, tries=10):
        """Restarts until all six eggs are seen at once. A run still waiting may open
        its card again right after a restart; the runs waiting are finite."""
        for _ in range(tries):
            self.restart()
            self.restarts += 1
            try:
                wait_for(lambda: self.eggs() == set(SLOTS), 1.5, 0.02, "six eggs")
                return
            except HarnessError:
                continue
        raise HarnessError(f"no restart showed six eggs in {tries} tries")

    def restart_until_quiet(self, quiet=2.0, tries=12):
        """Restarts until the six eggs stay up for quiet seconds: no run is left
        waiting then, since a waiting run opens its card again within 1.2 s of
        the one inside it ending, and a busy machine may keep several waiting."""
        for _ in range(tries):
            self.restart_until_all_eggs()
            try:
                wait_for(lambda: self.eggs() != set(SLOTS), quiet, 0.02, "a card to open")
            except HarnessError:
                return
        raise HarnessError(f"the board did not settle in {tries} restarts")

    # -- the preset window -------------------------------------------------------

    def preset_windows(self):
        self.check_alive()
        return self.board.preset_windows()

    def f1(self):
        """Presses F1: the preset window opens (parked at once) or comes forward."""
        self.d.key("F1")
        self.preset_wid = self.wait_preset()

    def wait_preset(self, timeout=10):
        found = wait_for(self.preset_windows, timeout, 0.02, "the preset window")
        wid = found[0]
        if wid != self.preset_wid:
            wait_for(lambda: self.park(wid), 5, 0.05, f"preset window {wid} parked")
        return wid

    def park(self, wid):
        self.d.run(["xdotool", "windowmove", "--sync", str(wid), *map(str, PARKED)], check=False)
        return self.d.geometry(wid)[:2] == PARKED

    def open_preset(self):
        if self.preset_wid not in self.preset_windows():
            self.f1()
        return self.preset_wid

    def type_preset(self, text):
        """Replaces what the preset window's entry box holds with text."""
        wid = self.open_preset()
        # Keys meant for the preset window must never reach the board's lists.
        wait_for(lambda: self.activate(wid), 5, 0.05, f"preset window {wid} active")
        self.d.key("ctrl+a", "BackSpace")
        self.d.type_text(text)
        return wid

    def activate(self, wid):
        self.d.activate(wid)
        return self.d.run(["xdotool", "getactivewindow"], check=False).strip() == str(wid)

    def confirm_root(self):
        x, y, _, _ = self.d.geometry(self.preset_wid)
        return x + CONFIRM[0], y + CONFIRM[1]

    def click_confirm(self):
        self.d.run(["xdotool", *self.click_argv(self.confirm_root())])

    def wait_preset_gone(self, timeout=10):
        wid = self.preset_wid
        wait_for(lambda: wid not in self.preset_windows(), timeout, 0.02,
                 f"preset window {wid} to close")
        self.preset_wid = None

    def confirm(self, text):
        """Types text into the preset window and confirms it."""
        self.type_preset(text)
        self.click_confirm()
        self.wait_preset_gone()
        self.preset = text
