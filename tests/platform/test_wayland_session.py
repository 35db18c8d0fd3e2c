"""eggdraw on a Wayland desktop: a real compositor (weston, headless) with and
without XWayland.

With XWayland the program must run through it, as an X11 client: only there can
it centre its board and grab F1. Without any X server it falls back to native
Wayland and must still run (F1 is then simply not registered), without a word
about the X server it did not find, and tell the compositor its desktop entry.
"""

import contextlib
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from desktop import BUILD_DIR, SOURCE_DIR, HarnessError

EGGDRAW = os.path.join(BUILD_DIR, "eggdraw")
# The desktop entry's name, by which the compositor finds the entry and its icon.
(DESKTOP_FILE,) = glob.glob(os.path.join(SOURCE_DIR, "packaging", "*.desktop"))
APP_ID = os.path.basename(DESKTOP_FILE)[: -len(".desktop")]
# What WAYLAND_DEBUG=client writes: a time stamp, then the request or event.
PROTOCOL_LINE = re.compile(r"^\[\s*\d+\.\d+\] ")


class Weston:
    """A headless weston in a runtime folder of its own, optionally with XWayland."""

    def __init__(self, xwayland):
        self.xwayland = xwayland
        self.runtime = tempfile.mkdtemp(prefix="eggdraw-wayland-")
        os.chmod(self.runtime, 0o700)
        self.display = None
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "PULSE_", "DBUS_", "WAYLAND", "QT_", "DISPLAY"))}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wl-eggdraw",
                        XDG_SESSION_TYPE="wayland", HOME=self.runtime, LANG="C.UTF-8")
        self.procs = []

    def __enter__(self):
        log = os.path.join(self.runtime, "weston.log")
        argv = ["weston", "--backend=headless-backend.so", "--socket=wl-eggdraw",
                "--width=1920", "--height=1080", f"--log={log}", "--idle-time=0"]
        if self.xwayland:
            argv.append("--xwayland")
        self.procs.append(subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, start_new_session=True))
        socket = os.path.join(self.runtime, "wl-eggdraw")
        deadline = time.monotonic() + 15
        while not (os.path.exists(socket) and (not self.xwayland or self._x_display(log))):
            if time.monotonic() > deadline or self.procs[0].poll() is not None:
                self.__exit__()
                raise HarnessError("weston did not start")
            time.sleep(0.05)
        if self.xwayland:
            self.display = self._x_display(log)
            self.env["DISPLAY"] = self.display
        return self

    @staticmethod
    def _x_display(log):
        with contextlib.suppress(FileNotFoundError):
            m = re.search(r"xserver listening on display (:\d+)", open(log).read())
            return m and m.group(1)
        return None

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def launch(self, argv):
        proc = subprocess.Popen(argv, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True)
        self.procs.append(proc)
        return proc


class WaylandDesktop(unittest.TestCase):
    def test_with_xwayland_the_board_is_an_x11_window(self):
        with Weston(xwayland=True) as w:
            proc = w.launch([EGGDRAW])
            found = []
            deadline = time.monotonic() + 20
            while not found and time.monotonic() < deadline and proc.poll() is None:
                out = subprocess.run(["xdotool", "search", "--pid", str(proc.pid)], env=w.env,
                                     capture_output=True, text=True).stdout
                found = out.split()
                time.sleep(0.1)
            self.assertIsNone(proc.poll(), "the program runs")
            self.assertTrue(found, "the board is a window on XWayland")

    def test_without_an_x_server_it_runs_on_wayland_itself(self):
        with Weston(xwayland=False) as w:
            w.env["WAYLAND_DEBUG"] = "client"
            proc = w.launch([EGGDRAW])
            time.sleep(3)
            self.assertIsNone(proc.poll(), "the program runs")
            proc.terminate()
            _, err = proc.communicate(timeout=10)
        lines = err.decode(errors="replace").splitlines()
        self.assertEqual([line for line in lines if not PROTOCOL_LINE.match(line)], [],
                         "said on the standard error")
        # libwayland writes an object as xdg_toplevel@16 (1.21) or xdg_toplevel#16 (1.23).
        named = re.compile(r'xdg_toplevel[@#]\d+\.set_app_id\("' + re.escape(APP_ID) + r'"\)')
        self.assertTrue(any(named.search(line) for line in lines), f"no window named {APP_ID}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
