"""Prints how fast the program starts and what memory it holds once started,
beside its floor: a bare Qt window of the board's client size that shows a
Chinese label and a plain-text edit box on the board's yellow (startup_floor).

For the board: from the process's start to the board mapped, to its yellow
painted at its place, and to the whole board painted (eggs and restart button
too); for the floor, to its window mapped and painted. Then the resident memory
and the shared libraries mapped half a second after each was on screen, and the
ratios of the board's figures to the floor's. The two run in turns, the board
first in one round and the floor in the next, and each figure is the median of
its runs: the machine is shared and noisy.

    PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build python3 tests/board/bench_startup.py [RUNS]
    (or: cd build && ctest -L bench -R board_startup_bench -V)

EGGDRAW_PROGRAM names another build of the program to measure (an older one,
say) in place of the build directory's.
"""

import os
import statistics
import subprocess
import sys
import time

from board import egg_point, is_gold
from desktop import BUILD_DIR, Desktop, memory_kib
from xprobe import XProbe

# The board's client area on a 1920 x 1080 screen under openbox's default frame.
CLIENT = (339, 293)
CLIENT_SIZE = (1242, 512)
YELLOW_AT = (300, 480)        # the board's own yellow, below card 4
BUTTON_AT = (200, 20)         # the restart button's face
EDIT_AT = (1136 + 40, 200)    # inside the entry list (the floor's edit box)
POINTS = [YELLOW_AT, BUTTON_AT, EDIT_AT] + [egg_point(slot) for slot in range(1, 7)]
RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 21
PROGRAM = os.environ.get("EGGDRAW_PROGRAM", os.path.join(BUILD_DIR, "eggdraw"))
FLOOR = [os.path.join(BUILD_DIR, "tests", "board", "startup_floor"), *map(str, CLIENT_SIZE)]
# What the program needs only to make a sound, and the toolkit only to read
# pictures in formats the program does not use.
SOUND_LIBRARIES = ("libpulse", "libsndfile", "libFLAC", "libvorbis", "libopus", "libmpg123",
                   "libmp3lame")
IMAGE_PLUGINS = ("imageformats", "libjpeg")


def libraries(pid):
    """The shared objects mapped into a process, by file name."""
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1]
            if ".so" in path:
                names.add(path)
    return names


def one_run(d, x, argv, whole):
    """Seconds from the start to mapped and to whole(pixels) on screen, the
    memory and the libraries once settled. Every look takes the same points for
    either program, so that both are seen as soon."""
    def pixels():
        return {point: d.grab(CLIENT[0] + point[0], CLIENT[1] + point[1], 1, 1).pixel(0, 0)
                for point in POINTS}

    started = time.monotonic()
    proc = d.launch(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = shown = None
    client = None
    try:
        while shown is None or mapped is None:
            now = time.monotonic()
            if now - started > 20:
                raise RuntimeError(f"{argv[0]} did not appear within 20 s")
            if mapped is None:
                client = client or x.client_of(proc.pid)
                if client and x.viewable(client):
                    mapped = now
            if shown is None and whole(pixels()):
                shown = now
            time.sleep(0.001)
        time.sleep(0.5)
        memory = memory_kib(proc.pid)
        mapped_libraries = libraries(proc.pid)
    finally:
        proc.kill()
        proc.wait()
    # The screen must be the root's black again before the next run looks at it.
    time.sleep(0.3)
    return {"mapped": mapped - started, "whole": shown - started, "rss": memory["VmRSS"],
            "libraries": mapped_libraries}


def board_whole(pixel):
    return pixel[YELLOW_AT] == (255, 255, 0) and \
        all(is_gold(pixel[egg_point(slot)]) for slot in range(1, 7)) and \
        min(pixel[BUTTON_AT]) > 200


def floor_whole(pixel):
    return pixel[YELLOW_AT] == (255, 255, 0) and min(pixel[EDIT_AT]) > 240


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def spread(runs, key, scale):
    values = sorted(r[key] * scale for r in runs)
    return f"median {statistics.median(values):6.1f} (min {values[0]:.1f}, max {values[-1]:.1f})"


def main():
    board, floor = [], []
    with Desktop(sound=False) as d, XProbe(d) as x:
        # The first start of each also warms the file cache: not counted.
        one_run(d, x, [PROGRAM], board_whole)
        one_run(d, x, FLOOR, floor_whole)
        for i in range(RUNS):
            pair = [(board, [PROGRAM], board_whole), (floor, FLOOR, floor_whole)]
            for runs, argv, whole in pair if i % 2 == 0 else reversed(pair):
                runs.append(one_run(d, x, argv, whole))
    print(f"{RUNS} runs of each, interleaved; times in ms from the process's start")
    print(f"board: to mapped         {spread(board, 'mapped', 1000)}")
    print(f"board: to whole on screen {spread(board, 'whole', 1000)}")
    print(f"floor: to mapped         {spread(floor, 'mapped', 1000)}")
    print(f"floor: to whole on screen {spread(floor, 'whole', 1000)}")
    print(f"board: VmRSS after start  {spread(board, 'rss', 1 / 1024)} MiB")
    print(f"floor: VmRSS after start  {spread(floor, 'rss', 1 / 1024)} MiB")
    libs_board = board[-1]["libraries"]
    libs_floor = floor[-1]["libraries"]
    print(f"shared objects mapped after start: board {len(libs_board)}, floor {len(libs_floor)}")
    for what, names in (("sound", SOUND_LIBRARIES), ("image plugin", IMAGE_PLUGINS)):
        loaded = sorted(os.path.basename(p) for p in libs_board if any(n in p for n in names))
        print(f"board's {what} libraries loaded at start: {', '.join(loaded) or 'none'}")
    print(f"ratio to the floor: whole on screen {median(board, 'whole') / median(floor, 'whole'):.2f}"
          f" (goal <= 1.25), VmRSS {median(board, 'rss') / median(floor, 'rss'):.2f}"
          " (goal <= 1.10)")


if __name__ == "__main__":
    main()
