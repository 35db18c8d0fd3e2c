"""Prints how fast the program starts and what memory it holds once started:
from the process's start to the board mapped, to its yellow painted at its
place, and to the whole board painted (eggs and restart button too), as the
median of several runs; then the resident memory after start-up.

    PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build python3 tests/board/bench_startup.py [RUNS]
    (or: cd build && ctest -L bench -R board_startup_bench -V)
"""

import statistics
import subprocess
import sys
import time

from board import egg_point, is_gold
from desktop import Desktop, memory_kib
from xprobe import XProbe

# The board's client area on a 1920 x 1080 screen under openbox's default frame.
CLIENT = (339, 293)
YELLOW_AT = (300, 480)        # the board's own yellow, below card 4
BUTTON_AT = (200, 20)         # the restart button's face
RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 10


def at(point):
    return CLIENT[0] + point[0], CLIENT[1] + point[1]


def one_run(d, x):
    def pixel(point):
        return d.grab(*at(point), 1, 1).pixel(0, 0)

    started = time.monotonic()
    proc = d.eggdraw(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = yellow = whole = None
    client = None
    try:
        while whole is None or mapped is None:
            now = time.monotonic()
            if now - started > 20:
                raise RuntimeError("the board did not appear within 20 s")
            if mapped is None:
                client = client or x.client_of(proc.pid)
                if client and x.viewable(client):
                    mapped = now
            if yellow is None and pixel(YELLOW_AT) == (255, 255, 0):
                yellow = now
            if yellow is not None and whole is None and \
                    all(is_gold(pixel(egg_point(slot))) for slot in range(1, 7)) and \
                    min(pixel(BUTTON_AT)) > 200:
                whole = now
            time.sleep(0.001)
        time.sleep(0.5)
        memory = memory_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()
    # The screen must be the root's black again before the next run looks at it.
    time.sleep(0.3)
    return mapped - started, yellow - started, whole - started, memory


def main():
    with Desktop(sound=False) as d, XProbe(d) as x:
        one_run(d, x)  # the first start also warms the file cache: not counted
        runs = [one_run(d, x) for _ in range(RUNS)]
    for i, name in enumerate(("to the board mapped", "to its yellow on screen",
                              "to the whole board on screen")):
        values = sorted(r[i] * 1000 for r in runs)
        print(f"start {name}: median {statistics.median(values):.0f} ms "
              f"(min {values[0]:.0f}, max {values[-1]:.0f}) over {len(values)} runs")
    for key in ("VmRSS", "VmHWM"):
        values = [r[3][key] / 1024 for r in runs]
        print(f"{key} after start-up: median {statistics.median(values):.1f} MiB "
              f"(min {min(values):.1f}, max {max(values):.1f})")


if __name__ == "__main__":
    main()
