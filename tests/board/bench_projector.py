"""Prints what a lone draw costs the program in the projector view on a
1920 x 1080 and a 3840 x 2160 screen, beside the same draw in the window on
that screen; the view's ceiling is twice the window's. And the memory the view
holds, and what of it stays once the board is a window again.

    PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build python3 tests/board/bench_projector.py
"""

import os
import statistics
import time

from board import Board, egg_point, is_gold
from desktop import Desktop, kill, wait_for
from projector import View

RUNS = 7


def cpu_seconds(pid):
    """CPU time of the process's threads that run now, to the nanosecond (the
    process's own figure counts in ticks of 10 ms, a draw's cost in a few ticks)."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def lone_draw(board, point, restart):
    """CPU and wall time of one draw, from the press until its card has opened.
    The draw before has ended with its sound, whose thread is gone: the sound
    of this draw is counted in full up to the card's opening, never another."""
    d, pid = board.d, board.proc.pid
    time.sleep(4.5)
    cpu0, wall0 = cpu_seconds(pid), time.monotonic()
    d.click(*point)
    wait_for(lambda: not is_gold(d.grab(*point, 1, 1).pixel(0, 0)), 10, 0.01, "the card to open")
    time.sleep(0.1)
    cost = cpu_seconds(pid) - cpu0, time.monotonic() - wall0
    d.click(*restart)
    time.sleep(0.5)
    return cost


def measure(width, height):
    with Desktop(width=width, height=height) as d:
        proc = d.eggdraw()
        try:
            board = Board(d, proc)
            d.activate(board.wid)
            x, y, w, h = d.geometry(board.wid)
            board.focus_entry_list()
            d.type_text("one\ntwo\nthree")
            time.sleep(0.5)
            window = [lone_draw(board, board.root(*egg_point(2)), board.root(568, 20))
                      for _ in range(RUNS)]
            before = resident_mib(proc.pid)
            d.key("F11")
            wait_for(lambda: d.geometry(board.wid) == (0, 0, width, height), 10, 0.05, "the view")
            time.sleep(1.0)
            view = View((w, h), (0, 0, width, height))
            shown = [lone_draw(board, view.at(*egg_point(2)), view.at(568, 20))
                     for _ in range(RUNS)]
            in_view = resident_mib(proc.pid)
            d.key("F11")
            wait_for(lambda: d.geometry(board.wid)[2:] == (w, h), 10, 0.05, "the window")
            time.sleep(1.0)
            memory = (in_view - before, resident_mib(proc.pid) - before)
        finally:
            kill(proc)
    return view.factor, window, shown, memory


def median_ms(runs, i):
    return statistics.median(r[i] for r in runs) * 1000


def main():
    for width, height in ((1920, 1080), (3840, 2160)):
        factor, window, shown, memory = measure(width, height)
        cpu_w, cpu_v = median_ms(window, 0), median_ms(shown, 0)
        print(f"{width}x{height}, factor {factor:.3f}: lone draw cpu {cpu_v:.0f} ms over wall "
              f"{median_ms(shown, 1):.0f} ms in the view; window {cpu_w:.0f} ms over wall "
              f"{median_ms(window, 1):.0f} ms; ceiling {2 * cpu_w:.0f} ms "
              f"({'within' if cpu_v <= 2 * cpu_w else 'OVER'}); median of {RUNS}")
        print(f"{width}x{height}: memory {memory[0]:+.1f} MiB in the view over the window before "
              f"it, {memory[1]:+.1f} MiB once a window again")


if __name__ == "__main__":
    main()
