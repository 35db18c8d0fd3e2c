"""Prints what huge lists cost the real program and what they leave behind, on the
real program under the harness's desktop, each figure beside its goal:

- a list of 1,000,000 lines pasted into the entry list (Ctrl+V): the seconds
  until the program is idle again, and its resident memory then;
- Ctrl+A on it: the seconds until the selection shows (goal: 0.5 s);
- the list cleared (Delete): the resident memory once the program is idle,
  against its memory before the paste (goal: within 20 MiB);
- a list of 100,000 lines replaced by another (Ctrl+A, Ctrl+V) 30 times: the
  resident memory after the first and after the last replacement (goal: within
  20 MiB of each other), and after the list is cleared at the end (goal: within
  20 MiB of the start);
- a draw after all that: the card opens with an entry of the last list.

    PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build python3 tests/board/bench_huge_lists.py
    (or: cd build && ctest -L bench -R huge_lists_bench -V)

EGGDRAW_HUGE_LINES and EGGDRAW_REPLACED_LINES set the two list lengths,
EGGDRAW_REPLACEMENTS the number of replacements; EGGDRAW_PROGRAM names another
build of the program (an older one, say).
"""

import os
import time

from board import ENTRY_LIST, Board
from desktop import BUILD_DIR, Desktop, HarnessError, cpu_seconds, memory_kib

HUGE = int(os.environ.get("EGGDRAW_HUGE_LINES", "1000000"))
REPLACED = int(os.environ.get("EGGDRAW_REPLACED_LINES", "100000"))
REPLACEMENTS = int(os.environ.get("EGGDRAW_REPLACEMENTS", "30"))
PROGRAM = os.environ.get("EGGDRAW_PROGRAM", os.path.join(BUILD_DIR, "eggdraw"))
SELECT_ALL_GOAL, MEMORY_GOAL_MIB = 0.5, 20


def rss_mib(pid):
    return memory_kib(pid)["VmRSS"] / 1024


def wait_idle(pid, timeout=600):
    """Waits until the program has used no more than 20 ms of processor time in
    half a second, and returns the seconds that took."""
    began = time.monotonic()
    last = cpu_seconds(pid)
    while True:
        time.sleep(0.5)
        now = cpu_seconds(pid)
        if now - last < 0.02:
            return time.monotonic() - began - 0.5
        last = now
        if time.monotonic() - began > timeout:
            raise HarnessError(f"the program stayed busy for {timeout} s")


def lines(n, tag):
    # Eight bytes a line, the entries all different; tag tells lists apart.
    return "".join(f"{tag}{i:06d}\n" for i in range(n))


def selection_shows(board):
    """The entry list shows selected text: the highlight's colour (anything bluish,
    neither the box's yellow nor its black text) over a good part of its top."""
    x, y = board.root(ENTRY_LIST[0] + 4, ENTRY_LIST[1] + 4)
    box = board.d.grab(x, y, ENTRY_LIST[2] - 8, 60)
    return box.count(lambda p: p[2] > 120 and p[0] < 180 and p[2] > p[0] + 40) > 200


def paste(d, board, text, replace=False):
    d.set_clipboard(text)
    if replace:
        d.key("ctrl+a")
    d.key("ctrl+v")
    return wait_idle(board.proc.pid)


def timed_select_all(d, board):
    began = time.monotonic()
    d.key("ctrl+a")
    board.wait_until(lambda: selection_shows(board), 600, "the selection", interval=0.01)
    return time.monotonic() - began


def mib(value, start):
    return f"{value:7.1f} MiB ({value - start:+.1f})"


def main():
    with Desktop() as d:
        proc = d.launch([PROGRAM])
        board = Board(d, proc)
        d.activate(board.wid)
        board.focus_entry_list()
        time.sleep(1.0)
        wait_idle(proc.pid)
        pid = proc.pid
        start = rss_mib(pid)
        print(f"resident memory at start: {start:.1f} MiB", flush=True)

        took = paste(d, board, lines(HUGE, "a"))
        print(f"{HUGE:,} lines pasted: idle after {took:.2f} s, {mib(rss_mib(pid), start)}",
              flush=True)
        select_all = timed_select_all(d, board)
        wait_idle(pid)
        print(f"Ctrl+A on {HUGE:,} lines: selection shown after {select_all:.2f} s "
              f"(goal {SELECT_ALL_GOAL} s), {mib(rss_mib(pid), start)}", flush=True)
        d.key("Delete")
        took = wait_idle(pid)
        cleared = rss_mib(pid)
        print(f"cleared (Delete): idle after {took:.2f} s, {mib(cleared, start)} "
              f"(goal within {MEMORY_GOAL_MIB} MiB of the start)", flush=True)

        before = rss_mib(pid)
        seconds = []
        after = []
        for i in range(REPLACEMENTS):
            seconds.append(paste(d, board, lines(REPLACED, "bcdefghijk"[i % 10]), replace=i > 0))
            after.append(rss_mib(pid))
        print(f"{REPLACED:,} lines pasted, then replaced {REPLACEMENTS - 1} times (Ctrl+A, Ctrl+V): "
              f"{seconds[0]:.2f} s the first, at most {max(seconds[1:] or [0]):.2f} s a "
              f"replacement; memory {mib(after[0], start)} after the first, "
              f"{mib(after[-1], start)} after the last "
              f"({after[-1] - after[0]:+.1f}, goal within {MEMORY_GOAL_MIB} MiB); "
              f"at most {max(after):.1f} MiB", flush=True)
        d.key("ctrl+a", "Delete")
        wait_idle(pid)
        end = rss_mib(pid)
        print(f"cleared again: {mib(end, start)} (goal within {MEMORY_GOAL_MIB} MiB of the start, "
              f"{before:.1f} MiB before the replacements)", flush=True)

        # The last list once more, and a draw from it.
        paste(d, board, lines(REPLACED, "z"))
        began = time.monotonic()
        board.press_egg(1)
        board.wait_until(lambda: not board.card_shows_egg(1), 30, "card 1 to open",
                         interval=0.01)
        opened = time.monotonic() - began
        shown = board.label_text_box(1)
        print(f"a draw from {REPLACED:,} lines: card open after {opened:.2f} s, "
              f"{'an entry shown' if shown else 'NO ENTRY SHOWN'}", flush=True)
        proc.kill()
        proc.wait()


if __name__ == "__main__":
    main()
