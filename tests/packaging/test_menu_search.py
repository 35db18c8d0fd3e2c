"""The menu entry as a desktop's menu search finds it: GLib's desktop-app lookup
over a data folder that holds only our entry, in a Chinese and in an English
session. Each language reads its own Keywords line, and a user of either may
type the other's words, so every term the README names must find the entry in
both.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

SEARCH = os.environ["EGGDRAW_DESKTOP_SEARCH"]
DESKTOP_FILE = os.environ["EGGDRAW_DESKTOP_FILE"]
DESKTOP_ID = os.path.basename(DESKTOP_FILE)
PROGRAM = os.environ["EGGDRAW_PROGRAM"]

# language -> (the session's locale variables, the name its menu shows)
SESSIONS = {
    "zh_CN": ({"LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN"}, "砸金蛋抽奖"),
    "en_US": ({"LANG": "en_US.UTF-8", "LANGUAGE": "en_US"}, "Golden Egg Draw"),
}
# What the README promises, and the Chinese for the golden egg itself.
FINDS = ["抽奖", "prize", "draw", "金蛋"]
# A lookup that finds the entry for anything proves nothing.
MISSES = ["calculator", "计算器"]


class MenuSearch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="eggdraw-menu-")
        data = os.path.join(cls.work.name, "data")
        os.makedirs(os.path.join(data, "applications"))
        shutil.copy(DESKTOP_FILE, os.path.join(data, "applications"))
        home = os.path.join(cls.work.name, "home")
        os.mkdir(home)
        # Nothing of this machine's own menus or settings: only our entry, and
        # the program on PATH as installed, for the entry's TryExec.
        path = os.path.dirname(PROGRAM) + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        cls.base_env = {"PATH": path, "HOME": home,
                        "XDG_DATA_HOME": os.path.join(home, "data"),
                        "XDG_CONFIG_HOME": os.path.join(home, "config"),
                        "XDG_DATA_DIRS": data}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def search(self, language, term):
        variables, _name = SESSIONS[language]
        out = subprocess.run([SEARCH, term], env=dict(self.base_env, **variables), check=True,
                             capture_output=True, text=True).stdout
        found = dict(line.split("\t", 1) for line in out.splitlines())
        print(f"{language} {term!r}: {found or 'nothing'}")
        return found

    def test_every_promised_term_finds_the_entry_in_both_languages(self):
        for language, (_variables, name) in SESSIONS.items():
            for term in FINDS:
                with self.subTest(language=language, term=term):
                    found = self.search(language, term)
                    self.assertIn(DESKTOP_ID, found)
                    # The session's language reached GLib: it shows that language's name.
                    self.assertEqual(found[DESKTOP_ID], name)

    def test_unrelated_terms_find_nothing(self):
        for language in SESSIONS:
            for term in MISSES:
                with self.subTest(language=language, term=term):
                    self.assertNotIn(DESKTOP_ID, self.search(language, term))


if __name__ == "__main__":
    unittest.main(verbosity=2)
