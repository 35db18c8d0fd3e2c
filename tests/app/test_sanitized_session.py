"""The whole program, built with AddressSanitizer, UndefinedBehaviorSanitizer and
LeakSanitizer, through one operator session on the harness's desktop: the
empty-list message box, a huge list pasted, offered to another program, copied,
cleared and the clearing undone, typed entries, six draws, nested draws,
restarts during smashes, F1, a preset typed and confirmed (one of them while a
draw waits), one closed unconfirmed, draws from the preset, an auto-clicker
nesting draws to their bound and past it, and the board closed with Esc while
two draws wait.

The program ends through _exit, which skips the sanitizer's leak check at exit;
the sanitizer build runs that check itself just before (end_program). The test
passes when the process ends with 0 and the sanitizers wrote nothing but the
table of the suppressions used (lsan.supp: memory that system libraries own),
which also shows that the leak check ran.

It belongs to a build configured with EGGDRAW_SANITIZE and the GUI, where the
suite runs it by its label: ctest -L sanitized.
"""

import glob
import os
import re
import tempfile
import time
import unittest

from board import ENTRY_LIST, Board
from board_operator import Operator
from desktop import Desktop, wait_for

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
ENTRIES = "i\nMMMMM"
FROM_ENTRIES = {"narrow", "wide"}
# What LeakSanitizer prints when suppressions matched: not a report.
SUPPRESSIONS_TABLE = re.compile(
    r"-+\nSuppressions used:\n\s*count\s+bytes\s+template\n(?:\s*\d+\s+\d+\s+\S+\n)+-+\n")


def sanitizer_env(log):
    stop = f"halt_on_error=1:abort_on_error=1:log_path={log}"
    return {
        "ASAN_OPTIONS": "detect_leaks=1:detect_stack_use_after_return=1:"
                        f"check_initialization_order=1:strict_init_order=1:{stop}",
        "LSAN_OPTIONS": f"suppressions={SUPPRESSIONS}:print_suppressions=1",
        "UBSAN_OPTIONS": f"print_stacktrace=1:{stop}",
    }


class SanitizedSession(unittest.TestCase):
    def test_full_session_ends_with_0_and_no_report(self):
        with Desktop() as d, tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sanitizer")
            proc = d.eggdraw(env=sanitizer_env(log))
            failed = None
            try:
                self.session(d, proc)
                code = proc.wait(timeout=60)
            except Exception as e:  # a report, read below, tells more than a lost board
                failed = e
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            stderr = proc.stderr.read().decode(errors="replace")
            written = ""
            for path in sorted(glob.glob(log + ".*")):
                with open(path, errors="replace") as f:
                    written += f.read()
        reports = SUPPRESSIONS_TABLE.sub("", written).strip()
        self.assertEqual(reports, "", f"sanitizer reports:\n{written}")
        if failed:
            raise failed
        self.assertNotRegex(stderr, r"Sanitizer|runtime error", stderr)
        self.assertEqual(code, 0, f"exit code; stderr:\n{stderr}")
        self.assertRegex(written, SUPPRESSIONS_TABLE,
                         "no leak check ran when the program ended")

    def session(self, d, proc):
        board = Board(d, proc, timeout=30)
        op = Operator(d, board)
        d.activate(board.wid)

        # The empty-list message box, closed with Enter.
        op.press(2)
        box = d.wait_window(pid=proc.pid, name="^信息：$", timeout=10)
        d.activate(box)
        d.key("Return")
        wait_for(lambda: not d.windows(proc.pid, "^信息：$"), 10, 0.05, "the box to close")

        # A huge list: pasted, selected (another program reads it as the primary
        # selection), copied, cleared (the box builds its document anew) and the
        # clearing undone, which leaves the list empty: too large for the history.
        # Pasted with CR LF, the list comes back with the box's own line feeds.
        huge = 20_000
        d.activate(board.wid)
        board.focus_entry_list()
        d.set_clipboard("".join(f"h{i:06d}\r\n" for i in range(huge)))
        d.key("ctrl+v", "ctrl+a")

        def primary_is_the_list():
            out = d.run(["xclip", "-o", "-selection", "primary"], check=False, timeout=60)
            return out.count("\n") == huge and "\r" not in out

        wait_for(primary_is_the_list, 60, 0.2, "the list as the primary selection")
        d.key("ctrl+c", "Delete", "ctrl+z")
        wait_for(lambda: "\r" not in d.clipboard(), 60, 0.2, "the list copied")
        self.assertEqual(d.clipboard().count("\n"), huge, "the list copied whole")
        time.sleep(0.5)
        x, y = board.root(ENTRY_LIST[0] + 4, ENTRY_LIST[1] + 4)
        text = d.grab(x, y, ENTRY_LIST[2] - 8, ENTRY_LIST[3] - 8).count(
            lambda p: max(p) < 100)
        self.assertLess(text, 40, "the entry list stays empty: its caret at most")

        op.type_entry_list(ENTRIES)
        for slot in range(1, 7):
            op.press(slot)
            op.wait_open([slot])
        self.assertLessEqual(set(op.classes().values()), FROM_ENTRIES, "six draws")

        # Nested: egg 2 inside egg 1's first wait, then egg 3 twice inside its long
        # one (the second press on egg 3, in its own draw, starts nothing).
        op.restart_until_all_eggs()
        op.press(1, 2)
        time.sleep(0.5)
        op.press(3, 3)
        op.wait_open([1, 2, 3])
        self.assertLessEqual(set(op.classes([1, 2, 3]).values()), FROM_ENTRIES, "nested draws")

        # The restart while two eggs smash; both vanish again when their runs end.
        op.press(4, 5)
        time.sleep(0.5)
        op.restart()
        wait_for(lambda: op.eggs() == set(range(1, 7)), 1.5, 0.02, "six eggs")
        op.wait_open([4, 5])

        op.confirm("MM\nMM")
        op.restart_until_all_eggs()
        for slot in (1, 3):
            op.press(slot)
            op.wait_open([slot])
        op.press(4, 6)
        op.wait_open([4, 6])
        self.assertEqual(set(op.classes([1, 3, 4, 6]).values()), {"middle"}, "from the preset")

        # Typed and closed with Esc: the preset list keeps its lines.
        op.type_preset("MMMMM")
        d.key("Escape")
        op.wait_preset_gone()
        op.press(2)
        op.wait_open([2])
        self.assertEqual(op.classes([2]), {2: "middle"}, "after a preset closed unconfirmed")

        # Confirmed while a draw waits: that draw takes the new preset.
        op.type_preset("MMMMM")
        op.press(5)
        op.click_confirm()
        op.wait_preset_gone()
        op.wait_open([5])
        self.assertEqual(op.classes([5]), {5: "wide"}, "confirmed during the draw")

        # An auto-clicker on one egg, 800 presses 15 ms apart: the first starts
        # the draw and the others land in it and do nothing, so the card opens
        # 1.4 s after the first press while the presses still come.
        op.restart_until_all_eggs()
        clicker = op.flood([6], 800)
        wait_for(lambda: 6 not in op.eggs(), 30, 0.05, "card 6 to open")
        self.assertIsNone(clicker.poll(), "card 6 opened only when the presses ended")
        clicker.wait(timeout=30)
        self.assertEqual(op.classes([6]), {6: "wide"}, "after the auto-clicker")

        # Closed while two nested draws wait: they never resume.
        op.restart_until_all_eggs()
        op.press(1, 2)
        time.sleep(0.3)
        board.close_with_escape()


if __name__ == "__main__":
    unittest.main(verbosity=2)
