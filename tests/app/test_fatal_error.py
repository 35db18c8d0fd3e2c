"""The fatal error box: its caption, its text and the exit code it ends with; and
without a display to show it on, one line on the standard error instead."""

import os
import socket
import subprocess
import tempfile
import time
import unittest

from desktop import BUILD_DIR, Desktop, HarnessError
from glyphs import bands, ink_box, is_dark_text

PROBE = os.path.join(BUILD_DIR, "tests", "app", "fatal_probe")
EGGDRAW = os.path.join(BUILD_DIR, "eggdraw")


def free_x_display():
    """A display name no X server on this machine answers to."""
    n = 99
    while any(os.path.exists(p) for p in (f"/tmp/.X11-unix/X{n}", f"/tmp/.X{n}-lock")):
        n += 1
    return f":{n}"


def is_stop_red(rgb):
    return rgb[0] > 180 and rgb[1] < 90 and rgb[2] < 90


def first_line_of_text(shot):
    """A point on the first line of the box's text, found by its ink right of the
    stop icon: where the toolkit puts the text differs between its versions."""
    icon = ink_box(shot, is_stop_red)
    right = icon[2] + 1 if icon else 0
    text = shot.region(right, 0, shot.width - right, shot.height // 2)
    box = ink_box(text, is_dark_text)
    if box is None:
        raise HarnessError("no text in the error box")
    first_row = bands(text, is_dark_text)[0]
    return right + box[0] + 2, (first_row[0] + first_row[1]) // 2


class FatalError(unittest.TestCase):
    def test_box_then_exit_code_minus_one(self):
        # (what the probe is told, what the box says below its first line)
        cases = [
            ([message], f"错误信息：{message}\n窗口：BoardWindow")
            for message in ["载入窗口模板数据段出错!", "载入启动窗口失败"]
        ] + [
            # Start-up refuses a broken form by its name and the check's reason.
            (["--broken-form"],
             "错误信息：载入窗口模板数据段出错!\n窗口：Broken\n原因：事件绑定的控件 图片框99 不存在"),
        ]
        with Desktop(sound=False) as d:
            for args, said in cases:
                with self.subTest(args[0]):
                    proc = d.launch([PROBE, *args])
                    box = d.wait_window(pid=proc.pid, name="^错误$")
                    d.activate(box)
                    time.sleep(0.2)
                    self.assertIsNone(proc.poll(), "the program waits for the box to close")
                    x, y, w, h = d.geometry(box)
                    shot = d.grab(x, y, w, h)
                    self.assertGreater(shot.count(is_stop_red), 200, "the red stop icon")
                    # Its text can be selected and copied, as someone reporting it would.
                    d.set_clipboard("")
                    d.click_in(box, *first_line_of_text(shot))
                    d.key("ctrl+a", "ctrl+c")
                    time.sleep(0.2)
                    copied = d.clipboard().replace("\r\n", "\n")
                    self.assertIn(f"运行时出错!\n\n{said}", copied)
                    d.key("Return")
                    # -1, all 32 bits set: a Linux parent sees the low byte.
                    self.assertEqual(proc.wait(timeout=10), 255)

class NoDisplay(unittest.TestCase):
    def test_one_line_naming_the_display_then_exit_code_minus_one(self):
        x = free_x_display()
        with tempfile.TemporaryDirectory() as runtime:
            # A compositor's socket left behind: the file is there, nobody listens.
            gone = socket.socket(socket.AF_UNIX)
            gone.bind(os.path.join(runtime, "wl-gone"))
            self.addCleanup(gone.close)
            # Nothing of the caller's desktop; the runtime folder holds no
            # compositor, so neither does the default Wayland display.
            base = {k: v for k, v in os.environ.items()
                    if not k.startswith(("DISPLAY", "WAYLAND", "XDG_", "QT_"))}
            base["XDG_RUNTIME_DIR"] = runtime
            cases = [
                ("nothing set", {},
                 "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"),
                ("an X display with no server", {"DISPLAY": x}, f'cannot open X display "{x}"'),
                ("a Wayland display whose compositor is gone", {"WAYLAND_DISPLAY": "wl-gone"},
                 'cannot open Wayland display "wl-gone"'),
                ("both, neither there", {"DISPLAY": x, "WAYLAND_DISPLAY": "wl-none"},
                 f'cannot open X display "{x}" or Wayland display "wl-none"'),
            ]
            for name, env, line in cases:
                with self.subTest(name):
                    done = subprocess.run([EGGDRAW], env=dict(base, **env), capture_output=True,
                                          timeout=20)
                    self.assertEqual(done.stderr.decode(), f"eggdraw: {line}\n")
                    self.assertEqual(done.stdout, b"")
                    self.assertEqual(done.returncode, 255)


if __name__ == "__main__":
    unittest.main(verbosity=2)
