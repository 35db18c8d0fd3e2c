"""Prints what one very long line costs the real program, for lines of 10,000 to
5,000,000 characters, one word of "M" with nowhere to break it:

- pasted into the entry list: the seconds from Ctrl+V to the program's exit on
  the Esc pressed right after it, that is until the board answers a key again
  (floor: 2 s up to 1,000,000 characters);
- drawn: the seconds from the press on an egg until its card shows, the prize
  label painted with the line cut off at its lower edge (floor: 1.5 s).

    PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build python3 tests/board/bench_long_line.py

EGGDRAW_LINE_SIZES (lengths, comma-separated) picks other lines; a step that
takes longer than EGGDRAW_LINE_PATIENCE seconds (60) is printed as such.
"""

import os
import time

from board import ENTRY_LIST, Board
from desktop import Desktop, HarnessError, kill, wait_for

SIZES = [int(n) for n in os.environ.get("EGGDRAW_LINE_SIZES",
                                        "10000,100000,1000000,5000000").split(",")]
PATIENCE = float(os.environ.get("EGGDRAW_LINE_PATIENCE", "60"))
PASTE_FLOOR, PASTE_FLOOR_UP_TO, OPEN_FLOOR = 2.0, 1_000_000, 1.5


def start(d, line):
    proc = d.eggdraw()
    board = Board(d, proc)
    d.activate(board.wid)
    board.focus_entry_list()
    d.set_clipboard(line)
    return board


def paste_then_escape(d, line):
    board = start(d, line)
    began = time.monotonic()
    d.key("ctrl+v", "Escape")
    try:
        board.proc.wait(timeout=PATIENCE)
        return time.monotonic() - began
    except Exception:
        return None
    finally:
        kill(board.proc)


def entry_list_inked(board):
    x, y = board.root(ENTRY_LIST[0] + 4, ENTRY_LIST[1] + 4)
    box = board.d.grab(x, y, ENTRY_LIST[2] - 8, 24)
    return box.count(lambda p: p[0] < 100 and p[1] < 100 and p[2] < 100) > 0


def press_to_open(d, line):
    board = start(d, line)
    try:
        d.key("ctrl+v")
        wait_for(lambda: entry_list_inked(board), PATIENCE, 0.1, "the pasted line")
        time.sleep(0.5)
        began = time.monotonic()
        board.press_egg(1)
        board.wait_until(lambda: not board.card_shows_egg(1), PATIENCE, "card 1 to open",
                         interval=0.005)
        opened = time.monotonic() - began
        if board.label_text_box(1) is None:
            raise HarnessError("card 1 opened without its entry")
        return opened
    except HarnessError as e:
        if "timed out" not in str(e):
            raise
        return None
    finally:
        kill(board.proc)


def shown(seconds, floor):
    against = f"floor {floor} s" if floor else "no floor"
    if seconds is None:
        return f"over {PATIENCE:.0f} s ({against})"
    return f"{seconds:5.2f} s ({against})"


def main():
    with Desktop() as d:
        for n in SIZES:
            line = "M" * n
            paste = paste_then_escape(d, line)
            paste_floor = PASTE_FLOOR if n <= PASTE_FLOOR_UP_TO else None
            opened = press_to_open(d, line) if paste is not None else None
            print(f"{n:>9,} characters: pasted, Esc answered after {shown(paste, paste_floor)}; "
                  f"drawn, card open after {shown(opened, OPEN_FLOOR)}", flush=True)


if __name__ == "__main__":
    main()
