"""The Debian package as a user gets it: built by cpack from this build, unpacked
into a clean root, checked file by file, and started the way the menu starts it.

Each check names what it guards against; all failures are gathered and reported
together so one run shows everything wrong with the package.
"""

import configparser
import glob
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import unittest

from desktop import BUILD_DIR, Desktop

CPACK = os.environ.get("EGGDRAW_CPACK", "cpack")
LINTIAN = os.environ.get("EGGDRAW_LINTIAN", "lintian")
APP_ID = os.environ.get("EGGDRAW_APP_ID", "io.github.eggdraw.eggdraw")
ICON_SIZES = [int(s) for s in os.environ.get("EGGDRAW_ICON_SIZES", "16,32,48,64,128,256").split(",")]
VERSION = os.environ.get("EGGDRAW_VERSION", "")

# Files the package must hold, with their modes: anything more is a stray
# install rule, anything less a broken menu entry or a missing icon.
EXPECTED = {"usr/bin/eggdraw": 0o755,
            f"usr/share/applications/{APP_ID}.desktop": 0o644,
            f"usr/share/metainfo/{APP_ID}.metainfo.xml": 0o644,
            "usr/share/man/man1/eggdraw.1.gz": 0o644,
            "usr/share/doc/eggdraw/copyright": 0o644,
            "usr/share/doc/eggdraw/changelog.gz": 0o644}
EXPECTED.update({f"usr/share/icons/hicolor/{n}x{n}/apps/eggdraw.png": 0o644 for n in ICON_SIZES})

# Needs that no shared library reveals: a font for the Chinese texts and the
# opener behind the forum link.
DECLARED_DEPENDS = ["fonts-wqy-microhei | fonts-noto-cjk", "xdg-utils"]
# Loaded at run time, not linked: nothing shows without Qt's X11 platform plugin,
# and no sound plays without libpulse (loaded at the first sound).
RUNTIME_PLUGINS = ["qt6/plugins/platforms/libqxcb.so", "libpulse.so.0"]


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kwargs).stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def parse_depends(field):
    """'a (>= 1), b | c' -> [[('a', '>=', '1')], [('b', None, None), ('c', None, None)]]"""
    groups = []
    for group in field.split(","):
        alternatives = []
        for alt in group.split("|"):
            m = re.fullmatch(r"\s*([a-z0-9][a-z0-9+.-]*)(?::\w+)?\s*(?:\(\s*([<>=]+)\s*([^)\s]+)\s*\))?\s*", alt)
            if not m:
                raise AssertionError(f"unparsable dependency {alt!r} in {field!r}")
            alternatives.append(m.groups())
        groups.append(alternatives)
    return groups


def installed_version(package):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}\t${Version}", package],
                       capture_output=True, text=True)
    if r.returncode != 0 or not r.stdout.startswith("install ok installed"):
        return None
    return r.stdout.split("\t", 1)[1]


def satisfied(alternative):
    name, op, version = alternative
    have = installed_version(name)
    if have is None:
        return False
    if op is None:
        return True
    op = {">>": "gt", ">=": "ge", "=": "eq", "<=": "le", "<<": "lt"}[op]
    return subprocess.run(["dpkg", "--compare-versions", have, op, version]).returncode == 0


def needed_libraries(binary):
    dynamic = run(["readelf", "-d", binary])
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def owner_package(binary, soname):
    """The Debian package that ships the library the dynamic linker loads for soname."""
    for line in run(["ldd", binary]).splitlines():
        m = re.match(r"\s*(\S+) => (/\S+)", line)
        if not m or m.group(1) != soname:
            continue
        # With merged /usr, dpkg may know the file under either prefix.
        path = m.group(2)
        real = os.path.realpath(path)
        for candidate in dict.fromkeys([path, real, re.sub(r"^/usr/lib/", "/lib/", real),
                                        re.sub(r"^/lib/", "/usr/lib/", real)]):
            r = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            if r.returncode == 0:
                return r.stdout.split(":", 1)[0]
    return None


class DebPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="eggdraw-deb-")
        out = os.path.join(cls.work.name, "out")
        run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", out],
            cwd=BUILD_DIR)
        debs = glob.glob(os.path.join(out, "*.deb"))
        assert len(debs) == 1, f"cpack made {debs}"
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work.name, "root")
        os.mkdir(cls.root)
        run(["dpkg-deb", "-x", cls.deb, cls.root])
        print(f"package {os.path.basename(cls.deb)}: {os.path.getsize(cls.deb)} bytes", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).strip()

    def installed(self, relative):
        return os.path.join(self.root, relative)

    def desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.installed(f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8")
        return entry["Desktop Entry"]

    def test_control_fields(self):
        arch = run(["dpkg", "--print-architecture"]).strip()
        for name, want in [("Package", "eggdraw"), ("Version", VERSION), ("Architecture", arch)]:
            with self.subTest(field=name):
                self.assertEqual(self.field(name), want)
        with self.subTest(field="Maintainer"):
            self.assertTrue(self.field("Maintainer"), "dpkg refuses a package without a maintainer")

    def test_file_list_and_modes(self):
        found = {}
        for dirpath, _dirs, files in os.walk(self.root):
            for f in files:
                path = os.path.join(dirpath, f)
                found[os.path.relpath(path, self.root)] = os.lstat(path).st_mode & 0o7777
        self.assertEqual(sorted(found), sorted(EXPECTED), "files in the package")
        for path, mode in EXPECTED.items():
            with self.subTest(path=path):
                self.assertEqual(oct(found[path]), oct(mode))

    def test_owned_by_root(self):
        # A package that unpacks files owned by the build user hands them to
        # whoever has that uid on the target machine.
        for line in run(["dpkg-deb", "-c", self.deb]).splitlines():
            with self.subTest(line=line):
                self.assertEqual(line.split()[1], "root/root")

    def test_icons_have_their_theme_size(self):
        for n in ICON_SIZES:
            with self.subTest(size=n):
                self.assertEqual(png_size(self.installed(f"usr/share/icons/hicolor/{n}x{n}/apps/eggdraw.png")), (n, n))

    def test_depends_cover_linked_libraries_and_declared_needs(self):
        groups = parse_depends(self.field("Depends"))
        names = {alt[0] for group in groups for alt in group}
        for soname in needed_libraries(self.installed("usr/bin/eggdraw")):
            with self.subTest(library=soname):
                package = owner_package(self.installed("usr/bin/eggdraw"), soname)
                self.assertIsNotNone(package, f"no installed package ships {soname}")
                self.assertIn(package, names)
        texts = [" | ".join(a[0] for a in group) for group in groups]
        for need in DECLARED_DEPENDS:
            with self.subTest(declared=need):
                self.assertIn(need, texts)
        for plugin in RUNTIME_PLUGINS:
            with self.subTest(plugin=plugin):
                owner = run(["dpkg", "-S", plugin]).split(":", 1)[0]
                self.assertIn(owner, names, f"{plugin} comes from {owner}")

    def test_depends_installable_here(self):
        # Every group must name real packages at versions this Debian has: a
        # misspelt name or an impossible version makes the package uninstallable,
        # and a misspelt recommendation is silently never installed.
        for field in ("Depends", "Recommends"):
            for group in parse_depends(self.field(field)):
                with self.subTest(field=field, group=group):
                    self.assertTrue(any(satisfied(alt) for alt in group), f"none of {group} is installed here")

    def test_metadata_tree_validates(self):
        # Checks the metadata, its launchable menu entry and the icon together,
        # as a software centre reads them from the installed tree.
        strict = os.environ["EGGDRAW_APPSTREAM_STRICT"].split()
        r = subprocess.run(["appstreamcli", "validate-tree", *strict, self.root],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_lintian_finds_no_error_or_warning(self):
        # Debian's own package checks, the pedantic ones included; what the
        # package chooses to keep is overridden inside it, with its reason.
        r = subprocess.run([LINTIAN, "--pedantic", "--display-info", "--show-overrides", self.deb],
                           capture_output=True, text=True)
        print(f"lintian --pedantic (exit {r.returncode}):\n{r.stdout}", end="", file=sys.stderr)
        self.assertIn(r.returncode, (0, 2), r.stderr)  # 2: tags found, judged below
        faults = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(faults, [])

    def test_menu_entry_points_at_installed_files(self):
        entry = self.desktop_entry()
        program = shlex.split(entry["Exec"])[0]
        self.assertTrue(os.access(self.installed(f"usr/bin/{program}"), os.X_OK), entry["Exec"])
        self.assertEqual(entry["TryExec"], program)
        for n in ICON_SIZES:
            with self.subTest(size=n):
                self.assertTrue(os.path.isfile(self.installed(f"usr/share/icons/hicolor/{n}x{n}/apps/{entry['Icon']}.png")))

    def test_started_from_menu_entry_shows_board_and_quits_on_escape(self):
        entry = self.desktop_entry()
        argv = shlex.split(entry["Exec"])
        with Desktop() as d:
            # What a menu does: run the entry's Exec through PATH.
            env = dict(d.env, PATH=self.installed("usr/bin") + os.pathsep + os.environ.get("PATH", ""))
            p = d.launch(argv, env=env)
            wid = d.wait_window(pid=p.pid, timeout=15)
            _x, _y, w, h = d.geometry(wid)
            self.assertGreater(w * h, 1000 * 400, "the board, not some small window")
            # The desktop groups the window under the menu entry by this class.
            wm_class = d.run(["xprop", "-id", str(wid), "WM_CLASS"])
            self.assertIn(f'"{entry["StartupWMClass"]}"', wm_class)
            d.activate(wid)
            d.key("Escape")
            self.assertEqual(p.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
