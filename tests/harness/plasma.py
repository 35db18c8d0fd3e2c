"""A headless KDE Plasma Wayland session for the tests: a private session bus,
kwin_wayland on a virtual output with XWayland on a display of our own, the
desktop portal with its KDE backend, and KWin's fake input for the keyboard
and the pointer (offered only with KWin's permission checks off)."""

import os
import shutil
import signal
import socket
import subprocess
import time

from desktop import (BUILD_DIR, HarnessError, Session, kill, private_home, wait_for,
                     write_session_bus_config)

FAKE_KEYBOARD = os.path.join(BUILD_DIR, "tests", "platform", "fake_keyboard")
KEY_WINDOW = os.path.join(BUILD_DIR, "tests", "platform", "key_window")
PORTAL = "/usr/libexec/xdg-desktop-portal"
# Where the KDE backend lies differs by packaging; its bus service names it.
PORTAL_KDE_SERVICE = "org.freedesktop.impl.portal.desktop.kde.service"
SERVICES = "/usr/share/dbus-1/services"
# The evdev codes that fake input presses.
KEYS = {"F1": 59, "F2": 60, "Escape": 1, "Shift": 42, "Tab": 15, "space": 57, "Return": 28,
        **{c: code for c, code in zip("qwertyuiop", range(16, 26))},
        **{c: code for c, code in zip("asdfghjkl", range(30, 39))},
        **{c: code for c, code in zip("zxcvbnm", range(44, 51))}}
WIDTH, HEIGHT = 1600, 900


def missing():
    """Why a Plasma session cannot be had here, or None."""
    for tool in ("kwin_wayland", "Xwayland", "dbus-daemon", "gdbus"):
        if not shutil.which(tool):
            return f"{tool} is not installed"
    for path, package in ((PORTAL, "xdg-desktop-portal"),
                          (os.path.join(SERVICES, PORTAL_KDE_SERVICE), "xdg-desktop-portal-kde")):
        if not os.path.exists(path):
            return f"{package} is not installed"
    if not os.path.exists(FAKE_KEYBOARD):
        return "fake_keyboard was not built (plasma-wayland-protocols or libwayland-dev missing)"
    return None


def _x_sockets():
    """Listening sockets for a free X display: its path in /tmp/.X11-unix and its
    abstract twin, which XWayland, handed both, serves."""
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for number in range(40, 100):
        path = f"/tmp/.X11-unix/X{number}"
        if os.path.exists(path) or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        abstract = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            abstract.bind("\0" + path)
        except OSError:
            abstract.close()
            continue
        named = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            named.bind(path)
        except OSError:
            named.close()
            abstract.close()
            continue
        named.listen(64)
        abstract.listen(64)
        return number, path, named, abstract
    raise HarnessError("no free X display number")


class PlasmaSession(Session):
    launch_stderr = subprocess.DEVNULL

    def __init__(self):
        self._procs = []
        self.tmp = None
        self.env = {}
        self.x_path = None
        self.keyboard = None
        self.log = None

    def _start(self):
        self.tmp, env = private_home("eggdraw-plasma-", also_drop=("KDE",))
        runtime = env["XDG_RUNTIME_DIR"]
        env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE")
        number, self.x_path, named, abstract = _x_sockets()
        # Known before the compositor runs, so that the services the bus starts
        # (the portal's KDE backend, a Qt program) find the compositor: one
        # started without them aborts, and the portal then offers no shortcuts.
        env.update(WAYLAND_DISPLAY="wl-eggdraw", DISPLAY=f":{number}")
        # What the compositor, the bus and the services it starts say, for a
        # session that does not come up.
        self.log = open(os.path.join(self.tmp, "session.log"), "w")
        bus = os.path.join(runtime, "bus")
        self._procs.append(subprocess.Popen(
            ["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={self._bus_config()}",
             f"--address=unix:path={bus}"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True))
        env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"
        wait_for(lambda: os.path.exists(bus), 10, 0.02, "the session bus")

        kwin_env = {k: v for k, v in env.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
        kwin_env["KWIN_WAYLAND_NO_PERMISSION_CHECKS"] = "1"
        argv = ["kwin_wayland", "--virtual", "--no-lockscreen", "--socket", "wl-eggdraw",
                "--width", str(WIDTH), "--height", str(HEIGHT), "--xwayland",
                "--xwayland-fd", str(named.fileno()), "--xwayland-fd", str(abstract.fileno()),
                "--xwayland-display", f":{number}"]
        self._procs.append(subprocess.Popen(
            argv, env=kwin_env, pass_fds=(named.fileno(), abstract.fileno()),
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True))
        named.close()
        abstract.close()
        self.env = env
        try:
            wait_for(lambda: os.path.exists(os.path.join(runtime, "wl-eggdraw")), 20, 0.05,
                     "kwin_wayland's socket")
            wait_for(self._x_answers, 20, 0.1, "XWayland")
            wait_for(self._portal_offers_shortcuts, 20, 0.2, "the portal's global shortcuts")
        except HarnessError as e:
            self.log.flush()
            with open(self.log.name) as log:
                raise HarnessError(f"{e}; the session's log ends:\n{log.read()[-6000:]}") from e
        self.keyboard = subprocess.Popen([FAKE_KEYBOARD], env=env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True, start_new_session=True)
        self._procs.append(self.keyboard)
        if self.keyboard.stdout.readline().strip() != "ready":
            raise HarnessError("fake_keyboard found no fake input")
        self.key("Shift")

    def _bus_config(self):
        """A session bus that can start every installed service but the document
        portal, whose file system would stay mounted in the runtime folder
        after the session is killed."""
        services = os.path.join(self.tmp, "services")
        os.makedirs(services)
        for name in os.listdir(SERVICES):
            if name != "org.freedesktop.portal.Documents.service":
                os.symlink(os.path.join(SERVICES, name), os.path.join(services, name))
        return write_session_bus_config(os.path.join(self.tmp, "bus.conf"), services)

    def _x_answers(self):
        return subprocess.run(["xprop", "-root", "-display", self.env["DISPLAY"]],
                              env=self.env, capture_output=True).returncode == 0

    def _portal_offers_shortcuts(self):
        out = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
             "--object-path", "/org/freedesktop/portal/desktop", "--method",
             "org.freedesktop.DBus.Properties.Get", "org.freedesktop.portal.GlobalShortcuts",
             "version"], env=self.env, capture_output=True, text=True, timeout=30)
        return out.returncode == 0

    def _command(self, line):
        self.keyboard.stdin.write(line + "\n")
        self.keyboard.stdin.flush()
        if self.keyboard.stdout.readline().strip() != "ok":
            raise HarnessError(f"fake_keyboard did not take {line!r}")

    def key(self, *names):
        for name in names:
            self._command(f"key {KEYS[name]}")
            time.sleep(0.03)

    def type_text(self, text):
        self.key(*text)

    def click(self, x, y):
        self._command(f"move {x} {y}")
        time.sleep(0.05)
        self._command("click")

    def run(self, argv, check=True):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise HarnessError(f"{argv} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def close(self):
        # Each was started in a group of its own, which takes what it started
        # too: XWayland, and the portals that the bus started.
        for proc in reversed(self._procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            kill(proc)
            for pipe in (proc.stdin, proc.stdout, proc.stderr):
                if pipe:
                    pipe.close()
        self._procs = []
        if self.log:
            self.log.close()
            self.log = None
        if self.x_path and os.path.exists(self.x_path):
            os.unlink(self.x_path)
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None
