"""The board left alone for a long time with five eggs smashing and the sixth
asking for entries, on the real program under the harness's desktop.

Eggs 4 and 5 are drawn to the end: their cover boxes are hidden and their
animations go on behind the opened cards. Eggs 1, 2 and 3 are pressed next, one
inside the other's wait, and in the innermost wait the entry list is emptied
and egg 6 pressed: that run's message box holds the three runs before their
sounds, so three cover boxes stay on screen with their animations running for
as long as the box is open (it is moved off the board, which repaints the eggs
it covered). A sixth animation cannot run beside them: a press on an egg whose
draw is running starts nothing, so the message needs an egg of its own. Every
animation shows its last frame, the cracked egg, for 240 s and then starts its
course again.

While the board stays so, the test prints the program's resident memory and
the CPU time it uses, and watches the cards: the hidden ones never change, the
visible ones keep the cracked egg but for a new course at each 240 s. Then the
message box is closed, the three held runs open their cards, and the restart
must show six still eggs at once (the picture itself, not a frame of the
animation) that stay so. When the soak is long enough to cover a new course,
the restart is timed into the first frames of one, so an animation that it
failed to stop would draw over its egg while the test looks.

The suite runs it for 60 s. The long run, by hand (ten minutes here):

    EGGDRAW_SOAK_SECONDS=600 PYTHONPATH=tests/harness EGGDRAW_BUILD_DIR=build \\
        python3 tests/app/test_soak.py
"""

import os
import subprocess
import time
import unittest

from board import CARD_H, CARD_W, Board, card_point, egg_point
from desktop import BUILD_DIR, Desktop, Shot, cpu_seconds, load_png, memory_kib, wait_for

SOAK_SECONDS = float(os.environ.get("EGGDRAW_SOAK_SECONDS", "60"))
MEDIA = os.path.join(BUILD_DIR, "media", "generated")
# The last frame's rectangle: the bottom of the crack, which only that frame draws.
CRACK_END = (155, 186, 66, 30)
# After the last frame has stayed its 240 s, the course starts again; the crack's
# end is gone for the 800 ms until the last frame comes round again.
LAST_FRAME_SECONDS, COURSE_SECONDS = 240.0, 240.8


def new_courses(cracked, until):
    """When an animation whose last frame was first drawn at cracked starts its
    courses anew, up to until: at the earliest, as each frame may come late."""
    due = []
    t = cracked + LAST_FRAME_SECONDS
    while t < until:
        due.append(t)
        t += COURSE_SECONDS
    return due

HIDDEN, SHOWN, ASKING = (4, 5), (1, 2, 3), 6

# Limits for the suite's run: far above what the program uses (see the report
# printed by each run), far below what a leak or a busy loop would give.
GROWTH_LIMIT_KIB = 3 * 1024
CPU_LIMIT_PER_MINUTE = 0.3  # seconds: 0.5 % of one core


def last_frame():
    """The animation's composited image after its tenth frame: the cracked egg."""
    raw = subprocess.run(["convert", os.path.join(MEDIA, "smash.gif"), "-coalesce",
                          "-delete", "0-8", "rgb:-"], capture_output=True, check=True).stdout
    return Shot(CARD_W, CARD_H, raw)


def process_figures(pid):
    """Resident memory in KiB and CPU time used so far in seconds."""
    return memory_kib(pid)["VmRSS"], cpu_seconds(pid)


class Soak(unittest.TestCase):
    def setUp(self):
        self.d = self.enterContext(Desktop())
        self.proc = self.d.eggdraw(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.board = Board(self.d, self.proc)
        self.d.activate(self.board.wid)
        self.cover = load_png(os.path.join(MEDIA, "cover.png"))
        self.cracked = last_frame()

    def card(self, slot):
        return self.d.grab(*self.board.root(*card_point(slot, 0, 0)), CARD_W, CARD_H)

    def crack_end(self, slot):
        x, y, w, h = CRACK_END
        return self.d.grab(*self.board.root(*card_point(slot, x, y)), w, h).rgb

    def cracked_at(self, slots, timeout=5):
        """When each card's egg first showed its crack's end (the last frame)."""
        want = self.cracked.region(*CRACK_END).rgb
        seen = {}
        deadline = time.monotonic() + timeout
        while len(seen) < len(slots) and time.monotonic() < deadline:
            for slot in slots:
                if slot not in seen and self.crack_end(slot) == want:
                    seen[slot] = time.monotonic()
            time.sleep(0.01)
        self.assertEqual(set(seen), set(slots), "every pressed egg cracked to its end")
        return seen

    def set_up_five_animations(self):
        b, d = self.board, self.d
        b.focus_entry_list()
        d.type_text("x")
        b.press_eggs(*HIDDEN)
        cracked = self.cracked_at(HIDDEN)
        b.wait_until(lambda: not any(b.card_shows_egg(s) for s in HIDDEN), 5,
                     "cards 4 and 5 to open")

        # One xdotool, a few ms between its steps: all of it lands in the first
        # run's 200 ms wait. The entry list still has the focus.
        def press(slot):
            return ["mousemove", *map(str, b.root(*egg_point(slot))), "click", "1"]

        argv = ["xdotool"]
        for slot in SHOWN:
            argv += press(slot)
        argv += ["key", "ctrl+a", "BackSpace", *press(ASKING)]
        pressed = time.monotonic()
        d.run(argv)
        box = d.wait_window(pid=self.proc.pid, name="^信息：$", timeout=5)
        # Off the board, which then repaints the eggs that it covered.
        d.run(["xdotool", "windowmove", "--sync", str(box), "0", "0"])
        x, y, w, h = d.outer_geometry(box)
        self.assertLess(x + w, b.root(0, 0)[0], "the message box is clear of the board")
        # The box may have hidden an egg while it cracked: no earlier than the
        # press plus the 800 ms to the last frame.
        for slot in SHOWN:
            cracked[slot] = pressed + 0.8
        wait_for(lambda: all(self.card(s).rgb == self.cracked.rgb for s in SHOWN), 3, 0.05,
                 "cards 1-3 to show the cracked egg")
        return box, cracked

    def test_five_animations_left_running(self):
        box, cracked = self.set_up_five_animations()
        hidden_cards = {s: self.card(s).rgb for s in HIDDEN}
        hidden_ends = {s: self.crack_end(s) for s in HIDDEN}
        crack = self.cracked.region(*CRACK_END).rgb

        # The sounds of the three opened cards end first: the soak measures a
        # board on which nothing happens.
        time.sleep(5.0)
        interval = max(5.0, SOAK_SECONDS / 20)
        print(f"\nsoak of {SOAK_SECONDS:.0f} s, five animations (two hidden, three shown)")
        print("   time   resident   CPU used   CPU per minute since the sample before")
        samples = []
        gone = {s: [] for s in SHOWN}  # when the crack's end vanished: a new course
        began = time.monotonic()
        next_sample = began
        while True:
            now = time.monotonic()
            self.assertIsNone(self.proc.poll(), "the program ended")
            if now >= next_sample:
                samples.append((now - began, *process_figures(self.proc.pid)))
                self.print_sample(samples)
                for slot in HIDDEN:
                    self.assertEqual(self.card(slot).rgb, hidden_cards[slot],
                                     f"card {slot} changed while its cover box is hidden")
                if now - began >= SOAK_SECONDS:
                    break
                next_sample += interval
            # Often enough to see the 800 ms of each new course.
            for slot in HIDDEN:
                self.assertEqual(self.crack_end(slot), hidden_ends[slot],
                                 f"card {slot} changed while its cover box is hidden")
            for slot in SHOWN:
                if self.crack_end(slot) != crack and (not gone[slot] or now - gone[slot][-1] > 5):
                    gone[slot].append(now)
            time.sleep(0.1)
        ended = time.monotonic()

        (t0, rss0, cpu0), (t1, rss1, cpu1) = samples[0], samples[-1]
        growth, per_minute = rss1 - rss0, (cpu1 - cpu0) / ((t1 - t0) / 60)
        print(f"growth {growth / 1024:+.2f} MiB over {t1 - t0:.0f} s "
              f"(peak {(max(s[1] for s in samples) - rss0) / 1024:+.2f} MiB)")
        print(f"CPU {per_minute:.3f} s per minute of idle")
        for slot in SHOWN:
            print(f"card {slot}: new courses at "
                  + (", ".join(f"{t - cracked[slot]:.2f} s" for t in gone[slot]) or "none")
                  + " after its first cracked egg")

        # Each visible egg starts its course anew every 240 s, and only then.
        for slot in SHOWN:
            due = new_courses(cracked[slot], ended + 1.0)
            for seen in gone[slot]:
                self.assertTrue(any(t - 0.3 <= seen < t + 3.0 for t in due),
                                f"card {slot}: a new course at {seen - cracked[slot]:.2f} s")
            for t in due:
                if t < ended - 4.0:
                    self.assertTrue(any(t - 0.3 <= seen < t + 3.0 for seen in gone[slot]),
                                    f"card {slot}: no new course {t - cracked[slot]:.0f} s in")
        self.assertLess(growth, GROWTH_LIMIT_KIB, "resident memory grew")
        self.assertLess(per_minute, CPU_LIMIT_PER_MINUTE, "CPU used while nothing is drawn")

        self.restart_shows_still_eggs(box, cracked)
        self.board.close_with_escape()
        self.assertEqual(self.board.exit_code(), 0)

    def restart_shows_still_eggs(self, box, cracked):
        b, d = self.board, self.d
        # Timed into the first frames of the hidden animations' next course when
        # the soak covered one; the visible ones start theirs a few seconds later,
        # while the test still watches.
        restart_at = time.monotonic()
        if SOAK_SECONDS > LAST_FRAME_SECONDS:
            first = min(cracked[s] for s in HIDDEN)
            # The restart lands 300 ms into the course, before its last frame:
            # late frames and a late click still leave it inside.
            soon = time.monotonic() + 6.0  # time to close the box and open cards 1-3
            restart_at = new_courses(first, soon + COURSE_SECONDS)[-1] + 0.3
            time.sleep(max(0.0, restart_at - 6 - time.monotonic()))
        d.activate(box)
        d.key("Return")
        # Each held run waits its 1200 ms after its sound, then opens its card.
        b.wait_until(lambda: not any(b.card_shows_egg(s) for s in SHOWN), 8, "cards 1-3 to open")
        time.sleep(max(0.0, restart_at - time.monotonic()))
        clicked = time.monotonic()
        b.restart()
        wait_for(lambda: all(self.card(s).rgb == self.cover.rgb for s in range(1, 7)), 2.0, 0.02,
                 "six still eggs")
        print(f"six still eggs {time.monotonic() - clicked:.2f} s after the restart's click"
              + (f", {clicked - restart_at + 0.3:.2f} s into a new course of cards 4 and 5"
                 if SOAK_SECONDS > LAST_FRAME_SECONDS else ""))
        watch_until = time.monotonic() + (6.0 if SOAK_SECONDS > LAST_FRAME_SECONDS else 3.0)
        while time.monotonic() < watch_until:
            for slot in range(1, 7):
                self.assertEqual(self.card(slot).rgb, self.cover.rgb,
                                 f"card {slot} changed after the restart")
            time.sleep(0.1)

    @staticmethod
    def print_sample(samples):
        t, rss, cpu = samples[-1]
        rate = ""
        if len(samples) > 1:
            before_t, _, before_cpu = samples[-2]
            rate = f"{(cpu - before_cpu) / ((t - before_t) / 60):9.3f} s"
        print(f"{t:6.0f} s {rss / 1024:7.2f} MiB {cpu:8.2f} s {rate}", flush=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
