"""An auto-clicker on the real program: 3,000 presses 15 ms apart, the six eggs
in turn. Every press lands in the first wait of the draw before it, so the
draws nest one level deeper every 15 ms and none of them opens its card while
the presses go on; unbounded, the nesting overflows the interface thread's
stack some 2,250 levels down, about 34 s in.

Bounded, the presses past the deepest draw do nothing, so that draw opens its
card 1.4 s after its press while the presses still come; the level it frees
takes the next press on an egg still smashing, and so card after card opens
during the flood. The test watches the cards open, then checks that every card
shows an entry of the list and that Esc ends the program with 0.
"""

import time
import unittest

from board import start_board
from board_operator import SLOTS, Operator
from desktop import Desktop

PRESSES = 3000
GAP_MS = 15


class PressFlood(unittest.TestCase):
    def test_every_card_opens_during_the_flood_and_esc_ends_with_0(self):
        with Desktop() as d:
            board = start_board(self, d)
            op = Operator(d, board)
            op.type_entry_list()
            began = time.monotonic()
            clicker = op.flood(list(SLOTS), PRESSES, GAP_MS)
            opened = {}
            while clicker.poll() is None:
                shot = board.shot()
                for slot in set(SLOTS) - set(opened) - op.eggs(shot):
                    opened[slot] = time.monotonic() - began
                time.sleep(0.1)
            print(f"{PRESSES} presses in {time.monotonic() - began:.1f} s; cards opened at "
                  f"{ {s: round(t, 1) for s, t in sorted(opened.items())} } s", flush=True)
            self.assertEqual(sorted(opened), list(SLOTS), "cards opened during the flood")
            self.assertEqual(set(op.classes().values()), {"narrow"}, "every card's entry")
            board.close_with_escape()
            self.assertEqual(board.exit_code(timeout=20), 0,
                             board.proc.stderr.read().decode(errors="replace"))

if __name__ == "__main__":
    unittest.main(verbosity=2)
