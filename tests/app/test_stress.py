"""Over three hundred operator actions on the real program, fired faster than its
draws finish: egg presses (one to three at once, the same egg twice too),
restarts, F1 and preset confirms, a seeded random choice of them 20 to 200 ms
apart. Nearly every press lands in the first wait of the draw before it, so the
runs nest ever deeper, and the board must keep answering all the while.

Which list a card's entry must come from: a draw reads its lists after its
waits, so a confirm made while draws wait decides what all of them show. After
each burst of random actions comes a sweep: a preset is typed, the board is
restarted until all six eggs are seen, the six eggs are pressed 300 ms apart
(each inside the previous draw's long wait, all of them on top of whatever the
burst left waiting), and only then is the preset confirmed, inside the waits of
every draw that is still running. Every card must then show an entry of the
confirmed preset, which is always another list than the one before it. A card
that a draw left over from the burst opened between the restart and its press
in the sweep (its press then finds no egg) is left out of that check: its entry
was picked before the confirm.

At the end a restart must show all six eggs, and Esc must end the program
with 0 while draws still wait.

The seed is printed; run it again with EGGDRAW_STRESS_SEED=<seed>.
"""

import os
import random
import time
import unittest
from collections import Counter

from board import Board
from board_operator import SLOTS, Operator, list_class
from desktop import Desktop

SEED = int(os.environ.get("EGGDRAW_STRESS_SEED", "4711"))
BURSTS = 5
BURST_ACTIONS = 55
# Presets a confirm types: middle and wide entries; empty gives the entry list back.
PRESETS = ["MM", "MMMMM", "", "MM\nMM", "MMMMM\nMMMMM\nMMMMM"]
SWEEP_GAP = 0.3


class Stress(unittest.TestCase):
    def test_actions_faster_than_draws_finish(self):
        print(f"seed {SEED} (EGGDRAW_STRESS_SEED)", flush=True)
        rng = random.Random(SEED)
        self.counts = Counter()
        self.seconds = Counter()
        self.checked = 0
        started = time.monotonic()
        with Desktop() as d:
            proc = d.eggdraw()
            try:
                board = Board(d, proc)
                op = Operator(d, board)
                d.activate(board.wid)
                op.type_entry_list()
                for burst in range(BURSTS):
                    self.burst(op, rng)
                    self.sweep(op, rng, burst)
                op.restart_until_all_eggs()
                board.close_with_escape()
                code = proc.wait(timeout=20)
                stderr = proc.stderr.read().decode(errors="replace")
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
        self.counts["restart"] += op.restarts
        total = sum(self.counts.values())
        print(f"{total} actions {dict(self.counts)}, {self.checked} cards checked, "
              f"{time.monotonic() - started:.1f} s; seconds spent "
              f"{ {k: round(v, 1) for k, v in self.seconds.items()} }", flush=True)
        self.assertEqual(code, 0, stderr)
        self.assertGreaterEqual(total, 300)
        # The sweeps look at six cards each; only a rare race leaves one out.
        self.assertGreaterEqual(self.checked, BURSTS * 6 * 2 // 3)

    def burst(self, op, rng):
        for _ in range(BURST_ACTIONS):
            kind = rng.choices(["press", "restart", "f1", "confirm"], [60, 12, 10, 18])[0]
            began = time.monotonic()
            if kind == "press":
                slots = rng.choices(SLOTS, k=rng.choice([1, 1, 1, 2, 3]))
                op.press(*slots)
                self.counts["press"] += len(slots)
            elif kind == "restart":
                op.restart()
                self.counts["restart"] += 1
            elif kind == "f1":
                op.f1()
                self.counts["f1"] += 1
            else:
                op.confirm(rng.choice(PRESETS))
                self.counts["confirm"] += 1
            op.check_alive()
            self.seconds[kind] += time.monotonic() - began
            time.sleep(rng.uniform(0.02, 0.2))

    def sweep(self, op, rng, burst):
        began = time.monotonic()
        before = list_class(op.preset)
        preset = rng.choice([p for p in PRESETS if list_class(p) != before])
        op.type_preset(preset)
        # The restart click from an xdotool of its own: a move right after a click
        # can carry its release off the button, which then does not click. The
        # burst's runs still waiting end first, or they would open cards that the
        # sweep has not pressed yet.
        op.restart_until_quiet()
        for i, slot in enumerate(SLOTS):
            if i:
                time.sleep(SWEEP_GAP)
            op.press(slot)
        pressed = op.eggs()
        op.click_confirm()
        op.wait_preset_gone()
        op.preset = preset
        self.counts.update(press=len(SLOTS), confirm=1)
        op.wait_open(SLOTS, timeout=30)
        got = op.classes(pressed)
        print(f"sweep {burst + 1}: preset {preset!r}, {before} before; cards {got}"
              f"{'' if len(got) == 6 else ', the others opened before their press'}", flush=True)
        self.assertEqual(set(got.values()) - {list_class(preset)}, set(),
                         f"sweep {burst + 1}: {got}")
        self.checked += len(got)
        self.seconds["sweep"] += time.monotonic() - began


if __name__ == "__main__":
    unittest.main(verbosity=2)
