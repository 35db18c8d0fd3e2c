"""The fatal error box: its caption, its text and the exit code it ends with."""

import os
import time
import unittest

from desktop import BUILD_DIR, Desktop

PROBE = os.path.join(BUILD_DIR, "tests", "app", "fatal_probe")


class FatalError(unittest.TestCase):
    def test_box_then_exit_code_minus_one(self):
        with Desktop(sound=False) as d:
            for message in ["载入窗口模板数据段出错!", "载入启动窗口失败"]:
                with self.subTest(message):
                    proc = d.launch([PROBE, message])
                    box = d.wait_window(pid=proc.pid, name="^错误$")
                    d.activate(box)
                    time.sleep(0.2)
                    self.assertIsNone(proc.poll(), "the program waits for the box to close")
                    x, y, w, h = d.geometry(box)
                    red = d.grab(x, y, w, h).count(lambda p: p[0] > 180 and p[1] < 90 and p[2] < 90)
                    self.assertGreater(red, 200, "the red stop icon")
                    # Its text can be selected and copied, as someone reporting it would.
                    d.set_clipboard("")
                    d.click_in(box, 75, 20)  # the first line, right of the stop icon
                    d.key("ctrl+a", "ctrl+c")
                    time.sleep(0.2)
                    copied = d.clipboard().replace("\r\n", "\n")
                    self.assertIn(f"运行时出错!\n\n错误信息：{message}\n窗口：BoardWindow", copied)
                    d.key("Return")
                    # -1, all 32 bits set: a Linux parent sees the low byte.
                    self.assertEqual(proc.wait(timeout=10), 255)


if __name__ == "__main__":
    unittest.main(verbosity=2)
