"""Prints what a long evening of draws leaves in the program, on the real program
under the harness's desktop with a sound server: the resident memory at start
and after the draws, the number of threads, and how often one playing sound
wakes the process.

The evening: single draws, each followed by the restart, then rounds of six
presses (each inside the draw before it) and a restart, about half the draws
each way. Every draw plays the smash sound and leaves its animation running
behind the opened card until the restart.

Before the evening, the first draw's sound and a later one's are recorded: the
first playback loads the sound library, and its sound must still start on
time. Each is timed from its draw's start (the hammer lifting 50 ms into the
animation, as the screen shows it); the recording's own start is known only to
a few tens of ms, but the difference between the two is exact.

Wakeups are the voluntary context switches of every thread of the process,
summed over a stretch in which the program plays one smash sound and does
nothing else (1.6 s to 4.0 s after the press: the card has opened, the sound
goes on), and the same stretch with no sound (idle). The same for sound_probe
playing a long sound alone.

    PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build python3 tests/platform/bench_evening.py [DRAWS]
    (or: cd build && ctest -L bench -R evening_bench -V)

EGGDRAW_PROGRAM names another build of the program (an older one, say).
"""

import math
import os
import struct
import sys
import tempfile
import time
import wave

from board import Board
from desktop import BUILD_DIR, Desktop, find_copies, memory_kib, read_wav_channel, smash_sound

DRAWS = int(sys.argv[1]) if len(sys.argv) > 1 else 100
PROGRAM = os.environ.get("EGGDRAW_PROGRAM", os.path.join(BUILD_DIR, "eggdraw"))
PROBE = os.path.join(BUILD_DIR, "tests", "platform", "sound_probe")
SIX = (1, 2, 3, 4, 5, 6)


def tasks(pid):
    """Each thread's voluntary context switches and name, by thread id."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            out[tid] = (int(status["voluntary_ctxt_switches"]), status["Name"].strip())
        except (FileNotFoundError, ProcessLookupError, KeyError):
            pass
    return out


def wakeups(pid, seconds, step=0.05):
    """Voluntary context switches per second over the next seconds, in all and
    by thread name. Threads that come and go in between are counted too."""
    first, last = {}, {}
    end = time.monotonic() + seconds
    while True:
        for tid, (count, name) in tasks(pid).items():
            first.setdefault(tid, (count, name))
            last[tid] = (count, name)
        if time.monotonic() >= end:
            break
        time.sleep(step)
    by_name = {}
    for tid, (count, name) in last.items():
        by_name[name] = by_name.get(name, 0) + count - first[tid][0]
    return sum(by_name.values()) / seconds, {n: c / seconds for n, c in by_name.items() if c}


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def rss_mib(pid):
    return memory_kib(pid)["VmRSS"] / 1024


def show_rate(what, rate, by_name):
    detail = ", ".join(f"{n} {r:.1f}" for n, r in sorted(by_name.items(), key=lambda i: -i[1]))
    print(f"{what}: {rate:.1f} per second ({detail or 'none'})")


def draw_began(board, slot):
    """Presses the egg and returns when its draw began."""
    began = board.watch_draws_begin(lambda: board.press_egg(slot), [slot])
    if slot not in began:
        raise RuntimeError(f"the draw of egg {slot} did not begin")
    return began[slot]


def sound_starts(d, board):
    """The first draw's sound and a later one's, each from its draw's start."""
    smash = smash_sound()
    began = []
    with d.record() as rec:
        for slot in (1, 2):
            began.append(draw_began(board, slot))
            time.sleep(4.6)  # the card opens, the sound plays to its end
            board.restart()
    samples, rate = read_wav_channel(rec.path)
    starts, _ = find_copies(samples, smash)
    if len(starts) != 2:
        raise RuntimeError(f"{len(starts)} smash sounds recorded, not 2")
    first, later = (rec.at(s / rate) - b for s, b in zip(starts, began))
    print(f"first draw's sound began {first * 1000:.0f} ms after its draw, a later one's "
          f"{later * 1000:.0f} ms (nominal 200; the recording's start is known to tens of ms)")
    print(f"the first sound's extra delay over the later one's: {(first - later) * 1000:+.1f} ms")


def evening(d):
    proc = d.launch([PROGRAM])
    board = Board(d, proc)
    board.focus_entry_list()
    d.type_text("one\ntwo\nthree")
    time.sleep(1.0)
    pid = proc.pid
    start_rss, start_threads = rss_mib(pid), threads(pid)
    sound_starts(d, board)
    time.sleep(1.0)
    two_rss = rss_mib(pid)
    most_threads = start_threads

    def wait_open(slots):
        nonlocal most_threads
        deadline = time.monotonic() + 15
        while any(board.card_shows_egg(s) for s in slots):
            most_threads = max(most_threads, threads(pid))
            if time.monotonic() > deadline:
                raise RuntimeError(f"cards {slots} did not open")
            time.sleep(0.05)

    def restart():
        board.restart()
        board.wait_until(lambda: all(board.card_shows_egg(s) for s in SIX), 5, "the eggs")

    singles = DRAWS // 2
    rounds = (DRAWS - singles + 5) // 6
    for i in range(singles):
        slot = SIX[i % 6]
        board.press_egg(slot)
        wait_open([slot])
        restart()
    time.sleep(5)  # the last sounds end
    after_singles = rss_mib(pid)
    for _ in range(rounds):
        board.press_eggs(*SIX)
        wait_open(SIX)
        restart()
    time.sleep(5)  # the last sounds end
    end_rss, end_threads = rss_mib(pid), threads(pid)
    most_threads = max(most_threads, end_threads)

    # One sound, nothing else: the card has opened at 1.4 s, the sound ends at 4.3 s.
    idle, idle_by = wakeups(pid, 2.4)
    board.press_egg(1)
    time.sleep(1.6)
    playing, playing_by = wakeups(pid, 2.4)
    restart()
    proc.kill()
    proc.wait()

    draws = 2 + singles + 6 * rounds
    print(f"resident memory at start: {start_rss:.1f} MiB")
    print(f"after the first two draws: {two_rss:.1f} MiB ({two_rss - start_rss:+.1f})")
    print(f"after {singles} more single draws with restarts: {after_singles:.1f} MiB "
          f"({after_singles - start_rss:+.1f})")
    print(f"after {rounds} rounds of six presses and a restart ({draws} draws in all): "
          f"{end_rss:.1f} MiB ({end_rss - start_rss:+.1f}, goal within 6 MiB)")
    print(f"threads: {start_threads} at start, {end_threads} after the draws, "
          f"at most {most_threads} during them")
    show_rate("program's wakeups while idle", idle, idle_by)
    show_rate("program's wakeups while one sound plays", playing, playing_by)
    return playing


def probe_alone(d, folder):
    # Six seconds of a quiet tone; measured from 1.5 s to 4.5 s.
    path = os.path.join(folder, "tone.wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(24000)
        w.writeframes(b"".join(struct.pack("<hh", s, s) for s in (
            int(3000 * math.sin(2 * math.pi * 440 * i / 24000)) for i in range(24000 * 6))))
    proc = d.launch([PROBE, "--stop-after", "6000", path])
    time.sleep(1.5)
    rate, by_name = wakeups(proc.pid, 3.0)
    proc.wait(timeout=20)
    show_rate("sound_probe's wakeups while its one sound plays", rate, by_name)


def main():
    with Desktop(sound=True) as d, tempfile.TemporaryDirectory() as folder:
        evening(d)
        probe_alone(d, folder)
    print("goal: one playing sound wakes the process at most 5 times a second")


if __name__ == "__main__":
    main()
