"""Other clients a test starts beside the program, and a reader of what a child
process prints: key_grabber plays a rival program that holds a key combination."""

import os
import queue
import subprocess
import threading
import time

from desktop import BUILD_DIR

GRABBER = os.path.join(BUILD_DIR, "tests", "platform", "key_grabber")
XK_F1 = "ffbe"


class LineReader:
    """Collects a child's stdout lines on a thread so a test can wait for them."""

    def __init__(self, proc):
        self.proc = proc
        self.lines = queue.Queue()
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode().rstrip("\n"))

    def until(self, last, timeout=10):
        """Every line up to and including the first equal to last."""
        got, deadline = [], time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no {last!r} within {timeout}s; saw {got}")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            got.append(line)
            if line == last:
                return got

    def drain(self, settle=0.4):
        """The lines that arrive until the child has been quiet for settle seconds."""
        got = []
        while True:
            try:
                got.append(self.lines.get(timeout=settle))
            except queue.Empty:
                return got


def grab_key(desktop, keysym, mask):
    """Starts a rival client on desktop that holds keysym (hex, as "ffbe") with the
    modifier mask, and returns it once it holds the key."""
    proc = desktop.launch([GRABBER, keysym, hex(mask)], stderr=subprocess.DEVNULL)
    LineReader(proc).until("grabbed")
    return proc
