"""A real desktop for tests: Xvfb, openbox and a PulseAudio null sink.

Each Desktop is private to the test that makes it: its own X display (picked by
Xvfb itself), its own runtime folder and sound server, its own HOME. Everything
it starts is ended when the `with` block is left, also when the test fails.
"""

import contextlib
import ctypes
import ctypes.util
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

BUILD_DIR = os.environ.get("EGGDRAW_BUILD_DIR", os.path.join(os.getcwd(), "build"))
SOURCE_DIR = os.environ.get(
    "EGGDRAW_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(__file__)))
)

SINK = "cap"
SINK_RATE = 24000


class HarnessError(RuntimeError):
    pass


def kill(proc):
    """Ends a process that a test started, if it still runs, and reaps it."""
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def write_session_bus_config(path, service_dir=None):
    """A session bus's configuration at path: anyone may own a name and
    eavesdrop (the tests watch the program's calls); it starts only the
    services in service_dir, none without one."""
    services = f"\n  <servicedir>{service_dir}</servicedir>" if service_dir else ""
    with open(path, "w") as f:
        f.write(f"""<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>{services}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    return path


def wait_for(predicate, timeout, interval=0.02, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


class Session:
    """A private session's life: started when its `with` block is entered, and
    all it started ended when the block is left, or at once when starting it
    fails half-way, so that nothing of it outlives the test. A session gives
    _start, close, env (its programs' environment) and _procs (what it
    started, for close to end)."""

    # Where a launched program's standard error goes, unless the caller says.
    launch_stderr = subprocess.PIPE

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def launch(self, argv, env=None, **kwargs):
        """Starts a program in this session; it is killed when the session ends,
        if still running. env adds to the session's environment."""
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", self.launch_stderr)
        proc = subprocess.Popen(argv, env=full_env, start_new_session=True, **kwargs)
        self._procs.append(proc)
        return proc


def private_home(prefix, also_drop=()):
    """A new folder for one session, and the environment for what it starts: a
    HOME and a runtime folder of its own inside it (with the XDG folders in that
    HOME), C.UTF-8, and nothing of the caller's display, session bus, sound
    server or toolkit settings, nor of the variables starting with also_drop."""
    tmp = tempfile.mkdtemp(prefix=prefix)
    runtime = os.path.join(tmp, "runtime")
    home = os.path.join(tmp, "home")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(home)
    dropped = ("XDG_", "PULSE_", "DBUS_", "WAYLAND", "QT_", "DISPLAY") + tuple(also_drop)
    env = {k: v for k, v in os.environ.items() if not k.startswith(dropped)}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG="C.UTF-8")
    return tmp, env


def _to_rgb(pixels, width, height, stride, step, order):
    """Packed RGB rows from ZPixmap rows of step bytes a pixel; order gives the byte
    offsets of red, green and blue within a pixel."""
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = pixels[y * stride : y * stride + width * step]
        out = y * width * 3
        for channel in range(3):
            rgb[out + channel : out + width * 3 : 3] = row[order[channel] :: step]
    return bytes(rgb)


class Shot:
    """A screenshot, or a part of one, as packed RGB rows."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel {x},{y} outside {self.width}x{self.height}")
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def region(self, x, y, w, h):
        rows = [self.rgb[((y + r) * self.width + x) * 3 : ((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Shot(w, h, b"".join(rows))

    def count(self, predicate):
        """How many pixels satisfy predicate((r, g, b))."""
        n = 0
        for i in range(0, len(self.rgb), 3):
            if predicate((self.rgb[i], self.rgb[i + 1], self.rgb[i + 2])):
                n += 1
        return n

    def save_png(self, path):
        ppm = b"P6 %d %d 255\n" % (self.width, self.height) + self.rgb
        subprocess.run(["convert", "ppm:-", "png:" + path], input=ppm, check=True)


def load_png(path, mode="rgb"):
    """A PNG's pixels as a Shot (mode "rgb"), or its raw RGBA bytes (mode "rgba")."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", f"{mode}:-"], capture_output=True,
                         check=True).stdout
    return Shot(int(size[0]), int(size[1]), raw) if mode == "rgb" else raw



class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the ones read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _Grabber:
    """Reads pixels of the root window straight from the X server: a small region
    costs a millisecond or two, where a whole xwd screenshot costs a quarter second,
    so probes can look at the screen often enough to time what they see."""

    _ZPIXMAP = 2
    _ALL_PLANES = 0xFFFFFFFF

    def __init__(self, display_name):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XFree.restype = ctypes.c_int
        self._x11 = x11
        self._display = x11.XOpenDisplay(display_name.encode())
        if not self._display:
            raise HarnessError(f"cannot open display {display_name}")
        self._root = x11.XDefaultRootWindow(self._display)

    def grab(self, x, y, w, h):
        image = self._x11.XGetImage(self._display, self._root, x, y, w, h, self._ALL_PLANES,
                                    self._ZPIXMAP)
        if not image:
            raise HarnessError(f"XGetImage of {w}x{h}+{x}+{y} failed")
        try:
            im = image.contents
            if im.depth != 24 or im.bits_per_pixel not in (24, 32):
                raise HarnessError(f"unexpected image: depth {im.depth}, {im.bits_per_pixel} bpp")
            stride, step = im.bytes_per_line, im.bits_per_pixel // 8
            raw = ctypes.string_at(im.data, stride * h)
            order = (2, 1, 0) if im.byte_order == 0 else (step - 3, step - 2, step - 1)
            return Shot(w, h, _to_rgb(raw, w, h, stride, step, order))
        finally:
            # What XDestroyImage (a macro) does for an image XGetImage made.
            self._x11.XFree(image.contents.data)
            self._x11.XFree(image)

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None

class Recording:
    """A recording of the null sink. Once its block is left, `started` tells when its
    first sample was taken, on the monotonic clock: the stop time less the length
    recorded (parecord runs with 10 ms of latency, so this holds to a few tens of ms)."""

    def __init__(self, path):
        self.path = path
        self.started = None

    def at(self, seconds):
        """The monotonic time of a moment in the recording."""
        return self.started + seconds


class StallWitness:
    """A process of its own that only sleeps 2 ms at a time and notes each time it
    woke late. Virtual machines and loaded CI boxes stall whole processes now and
    then, for up to a few hundred milliseconds; a timing check adds the stalls the
    witness saw to its late bound, so a stall of the machine is not taken for a
    fault of the program. A program that is late for reasons of its own is late
    beyond what the witness saw."""

    _LOOP = (
        "import sys, time\n"
        "while True:\n"
        "    t = time.monotonic(); time.sleep(0.002); late = time.monotonic() - t - 0.002\n"
        "    if late > 0.003:\n"
        "        print(t, late, flush=True)\n"
    )

    def __init__(self):
        self._stalls = []
        self._lock = threading.Lock()
        # time.monotonic is the system's monotonic clock, shared by every process.
        self._proc = subprocess.Popen([sys.executable, "-c", self._LOOP],
                                      stdout=subprocess.PIPE, text=True, start_new_session=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self._proc.stdout:
            began, late = map(float, line.split())
            with self._lock:
                self._stalls.append((began, late))

    def between(self, a, b):
        """Seconds of stall that overlap the span from a to b (monotonic times)."""
        time.sleep(0.01)  # lets a stall that ended just now reach the reader
        with self._lock:
            return sum(late for began, late in self._stalls
                       if began < b and began + 0.002 + late > a)

    def close(self):
        self._proc.kill()
        self._proc.wait()
        self._proc.stdout.close()


class Desktop(Session):
    def __init__(self, width=1920, height=1080, sound=True, wm=True, accessibility=False,
                 screens=None):
        """screens: for several screens side by side, their sizes [(w, h), ...]
        from left to right, as monitors of one X screen that holds them all
        (RandR monitors, which the toolkit and openbox take for screens); width
        and height are then the whole desktop's."""
        self.screens = list(screens) if screens else [(width, height)]
        width = sum(w for w, _ in self.screens)
        height = max(h for _, h in self.screens)
        self.width, self.height = width, height
        self.sound, self.wm = sound, wm
        self.accessibility = accessibility
        self._a11y_bus = None
        self._procs = []
        self._tmp = None
        self._grabber = None
        self._witness = None
        self.env = {}

    # -- lifecycle -------------------------------------------------------------

    def _start(self):
        self._tmp, self.env = private_home("eggdraw-desktop-")
        self._start_x()
        if self.wm:
            self._start_wm()
        if self.sound:
            self._start_sound()
        if self.accessibility:
            self._start_session_bus()
            self.start_accessibility_bus()

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(proc)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or proc.poll() is not None:
                    raise HarnessError("Xvfb did not start")
                chunk = pipe.read(1)
                if not chunk:
                    raise HarnessError("Xvfb closed its display pipe")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()
        if len(self.screens) > 1:
            for i, rect in enumerate(self.screen_rects()):
                self.set_monitor(f"S{i}", rect, "screen" if i == 0 else "none")

    def screen_rects(self):
        """The screens' rectangles (x, y, w, h) on the desktop, left to right."""
        rects, x = [], 0
        for w, h in self.screens:
            rects.append((x, 0, w, h))
            x += w
        return rects

    def set_monitor(self, name, rect, output="none"):
        """Adds a monitor (a screen, as programs see it) or moves it."""
        x, y, w, h = rect
        # Millimetres as at 96 dpi.
        geometry = f"{w}/{round(w * 25.4 / 96)}x{h}/{round(h * 25.4 / 96)}+{x}+{y}"
        self.run(["xrandr", "--setmonitor", name, geometry, output])

    def remove_monitor(self, name):
        """Takes a screen away, as unplugging a projector does."""
        self.run(["xrandr", "--delmonitor", name])

    def _start_wm(self):
        self._procs.append(subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))

        def wm_ready():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 capture_output=True, text=True).stdout
            return "window id" in out

        wait_for(wm_ready, 15, 0.05, "openbox")
        self._wait_wm_manages()

    def _wait_wm_manages(self):
        """openbox announces itself a moment before it takes map requests, and a
        window mapped in that moment is never managed: it stays unmapped, with no
        WM_STATE. A probe window that openbox manages shows it is past that; a
        probe that came too early is closed and another one sent."""
        name = "eggdraw-harness-wm-probe"
        for _ in range(10):
            probe = subprocess.Popen(["xev", "-name", name, "-geometry", "1x1+0+0"], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.wait_window(name=f"^{name}$", timeout=2)
                return
            except HarnessError:
                continue
            finally:
                kill(probe)
        raise HarnessError("openbox manages no window")

    def _start_sound(self):
        env = dict(self.env)
        subprocess.run(
            ["pulseaudio", "--start", "-n", "--exit-idle-time=-1", "--daemonize=yes",
             "--disallow-exit", "--use-pid-file=yes",
             "--load=module-native-protocol-unix",
             f"--load=module-null-sink sink_name={SINK} rate={SINK_RATE} channels=2 format=s16le",
             "--load=module-always-sink"],
            env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "pulse", "native")
        wait_for(lambda: os.path.exists(socket), 10, 0.05, "pulseaudio socket")
        self.env["PULSE_SERVER"] = "unix:" + socket
        self.run(["pactl", "set-default-sink", SINK])

    def _start_session_bus(self):
        """A session bus of the desktop's own, which the accessibility bus is found
        through (its name org.a11y.Bus)."""
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
            pass_fds=(write_fd,), env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(proc)
        os.close(write_fd)
        with os.fdopen(read_fd, "rb") as pipe:
            address = pipe.readline().decode().strip()
        if not address:
            raise HarnessError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # Programs of this desktop offer their accessibility tree without a
        # screen reader having asked for it first.
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def start_accessibility_bus(self):
        """The AT-SPI bus, as a desktop session starts it: its launcher owns
        org.a11y.Bus on the session bus and runs the bus itself."""
        proc = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self._procs.append(proc)
        self._a11y_bus = proc

        def owned():
            # Asked of the session bus, not of org.a11y.Bus: a call to that name
            # before the launcher owns it would have the session bus start a
            # launcher of its own, outside this one's process group.
            out = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                 "string:org.a11y.Bus"], env=self.env, capture_output=True, text=True)
            return out.returncode == 0 and "boolean true" in out.stdout

        wait_for(owned, 15, 0.05, "the accessibility bus")

    def stop_accessibility_bus(self):
        """Ends the AT-SPI bus with everything on it (the launcher, its bus, the
        registry), as when a desktop session's accessibility goes away."""
        proc, self._a11y_bus = self._a11y_bus, None
        if proc is None:
            return
        # The bus and the registry run in the launcher's process group.
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()

    def close(self):
        if self._grabber:
            self._grabber.close()
            self._grabber = None
        if self._witness:
            self._witness.close()
            self._witness = None
        for proc in reversed(self._procs):
            if proc.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(proc.pid, signal.SIGTERM)
        for proc in reversed(self._procs):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
            for pipe in (proc.stdin, proc.stdout, proc.stderr):
                if pipe:
                    pipe.close()
        self._procs = []
        if self.sound and self.env.get("PULSE_SERVER"):
            pid = None
            with contextlib.suppress(Exception):
                pid = self.sound_server_pid()
                os.kill(pid, signal.SIGCONT)  # a test may have left it stopped
            subprocess.run(["pulseaudio", "--kill"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=10)
            if pid is not None:
                with contextlib.suppress(Exception):
                    wait_for(lambda: not os.path.exists(f"/proc/{pid}"), 5, 0.05,
                             "pulseaudio exit")
        if self._tmp:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None

    def kill_x_server(self):
        """Ends the X server at once, as a crash of it or a lost remote display
        does; returns the monotonic time just before it was killed."""
        x = self._procs[0]
        gone = time.monotonic()
        os.killpg(x.pid, signal.SIGKILL)
        x.wait()
        return gone

    # -- processes --------------------------------------------------------------

    def eggdraw(self, env=None, **kwargs):
        return self.launch([os.path.join(BUILD_DIR, "eggdraw")], env=env, **kwargs)

    def run(self, argv, check=True, timeout=30, input=None):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True,
                                timeout=timeout, input=input)
        if check and result.returncode != 0:
            raise HarnessError(f"{argv} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    # -- windows ---------------------------------------------------------------

    def windows(self, pid=None, name=None):
        # Every condition must hold: xdotool's own default is any of them.
        argv = ["xdotool", "search", "--all", "--onlyvisible"]
        if pid is not None:
            argv += ["--pid", str(pid)]
        if name is not None:
            argv += ["--name", name]
        else:
            argv += ["--name", ".*"] if pid is None else []
        out = self.run(argv, check=False)
        ids = [int(w) for w in out.split()]
        # xdotool also lists child windows of a client; keep the managed ones.
        return [w for w in ids if self._is_top_level(w)]

    def _is_top_level(self, wid):
        if not self.wm:
            # Nobody sets WM_STATE without a window manager: a top-level window
            # is then a child of the root window itself.
            out = self.run(["xwininfo", "-id", str(wid), "-tree"], check=False)
            parent = out.split("Parent window id:", 1)[-1].split("\n", 1)[0]
            return "(the root window)" in parent
        out = self.run(["xprop", "-id", str(wid), "WM_STATE"], check=False)
        return "WM_STATE" in out and "not found" not in out

    def wait_window(self, pid=None, name=None, timeout=10):
        found = wait_for(lambda: self.windows(pid, name), timeout, 0.02,
                          f"a window of pid {pid} name {name}")
        return found[0]

    def geometry(self, wid):
        """The client area (x, y, w, h) in root coordinates."""
        out = self.run(["xwininfo", "-id", str(wid)])
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1))
        w = int(re.search(r"Width:\s+(\d+)", out).group(1))
        h = int(re.search(r"Height:\s+(\d+)", out).group(1))
        return x, y, w, h

    def frame_extents(self, wid):
        out = self.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"])
        nums = re.findall(r"-?\d+", out.split("=", 1)[-1])
        if len(nums) != 4:
            raise HarnessError(f"no frame extents on {wid}: {out.strip()}")
        return tuple(int(n) for n in nums)

    def outer_geometry(self, wid):
        x, y, w, h = self.geometry(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return x - left, y - top, w + left + right, h + top + bottom

    def activate(self, wid):
        self.run(["xdotool", "windowactivate", "--sync", str(wid)], check=False)

    def click(self, x, y, button=1, times=1, gap_ms=50):
        # No --sync: it waits for the pointer to move, which it never does when it
        # is there already, and the X server takes the move before the click anyway.
        # Repeated clicks come from one xdotool, so their gap is what was asked.
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(times),
                  "--delay", str(gap_ms), str(button)])

    def click_each(self, points, button=1):
        """Clicks the points one after the other from one xdotool: it waits 100 ms
        after each click, so the clicks land about 100 ms apart."""
        argv = ["xdotool"]
        for x, y in points:
            argv += ["mousemove", str(x), str(y), "click", str(button)]
        self.run(argv)

    def click_in(self, wid, x, y, button=1):
        cx, cy, _, _ = self.geometry(wid)
        self.click(cx + x, cy + y, button)

    def move_pointer(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def key(self, *keys, delay_ms=30):
        self.run(["xdotool", "key", "--delay", str(delay_ms), *keys])

    def type_text(self, text, delay_ms=20):
        """Types text; each line break is a press of Return, as the operator makes it
        (xdotool types a line feed as the Linefeed key, which no edit box takes)."""
        for i, line in enumerate(text.split("\n")):
            if i:
                self.key("Return", delay_ms=delay_ms)
            if line:
                self.run(["xdotool", "type", "--delay", str(delay_ms), "--", line])

    def clipboard(self):
        return self.run(["xclip", "-o", "-selection", "clipboard"], check=False)

    def set_clipboard(self, text):
        # xclip stays behind to serve the selection: its output must not be waited for.
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=10)

    def grab(self, x, y, w, h):
        """The pixels of a region of the screen, read at once from the X server."""
        if self._grabber is None:
            self._grabber = _Grabber(self.env["DISPLAY"])
        return self._grabber.grab(x, y, w, h)

    def screenshot(self):
        return self.grab(0, 0, self.width, self.height)

    def stalls(self):
        """The desktop's stall witness, started at the first call."""
        if self._witness is None:
            self._witness = StallWitness()
        return self._witness

    # -- sound -----------------------------------------------------------------

    def sound_server_pid(self):
        with open(os.path.join(self.env["XDG_RUNTIME_DIR"], "pulse", "pid")) as f:
            return int(f.read().split()[0])

    @contextlib.contextmanager
    def sound_server_stopped(self):
        """Stops the sound server (SIGSTOP) for the length of the block, as a hung
        daemon or device stalls it, and lets it go on afterwards."""
        pid = self.sound_server_pid()
        os.kill(pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(pid, signal.SIGCONT)

    @contextlib.contextmanager
    def record(self, path=None):
        """Records the null sink's monitor into a WAV for the length of the block."""
        if not self.sound:
            raise HarnessError("this desktop has no sound server")
        if path is None:
            path = os.path.join(self._tmp, f"rec-{time.monotonic_ns()}.wav")
        proc = subprocess.Popen(
            ["parecord", f"--device={SINK}.monitor", f"--rate={SINK_RATE}", "--channels=2",
             "--format=s16le", "--file-format=wav", "--latency-msec=10", path],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rec = Recording(path)
        try:
            wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 44, 5, 0.01,
                      "parecord to start")
            yield rec
        finally:
            stopped = time.monotonic()
            # SIGINT lets parecord finish the WAV header; SIGKILL would break it.
            proc.send_signal(signal.SIGINT)
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            with contextlib.suppress(Exception):
                samples, rate = read_wav_channel(path)
                rec.started = stopped - len(samples) / rate


def cpu_seconds(pid):
    """CPU time a process has used so far, user and system, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid):
    """A process's resident memory now (VmRSS) and at its peak (VmHWM), in KiB."""
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0])
    return fields


def read_wav_channel(path, channel=0):
    """One channel of a 16-bit WAV as a list of ints, with its sample rate."""
    with wave.open(path, "rb") as w:
        nch, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        if width != 2:
            raise HarnessError(f"{path}: {width * 8}-bit samples")
        data = w.readframes(frames)
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    return list(samples[channel::nch]), rate


def smash_sound():
    """The samples of the program's own smash sound (one channel), as sound_probe
    writes the embedded asset out."""
    probe = os.path.join(BUILD_DIR, "tests", "platform", "sound_probe")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "smash.wav")
        subprocess.run([probe, "--dump-asset", path], check=True)
        return read_wav_channel(path)[0]


def rms_db(samples):
    if not samples:
        return -math.inf
    power = sum(s * s for s in samples) / len(samples)
    return -math.inf if power == 0 else 10 * math.log10(power / (32768.0 * 32768.0))


def wav_rms_windows(path, ms=50, channel=0):
    """RMS in dBFS of each consecutive window of one channel."""
    samples, rate = read_wav_channel(path, channel)
    step = rate * ms // 1000
    return [rms_db(samples[i : i + step]) for i in range(0, len(samples), step)]


def onset_seconds(path, threshold_db=-50, ms=5, channel=0):
    """Where the sound first rises above threshold_db, in seconds (None if never)."""
    for i, db in enumerate(wav_rms_windows(path, ms, channel)):
        if db > threshold_db:
            return i * ms / 1000.0
    return None


HEARD = 100  # a sample louder than this (-50 dBFS) is heard


def first_heard(samples, after=0):
    for i in range(after, len(samples)):
        if abs(samples[i]) > HEARD:
            return i
    return None


def find_copies(recorded, reference, most=8, rate=24000):
    """Where copies of reference begin in recorded, in samples, earliest first, and
    how many samples are still heard once they are taken away.

    Playback through the null sink at its own rate leaves samples as they were, and
    overlapping playbacks are summed, so each copy is found exactly: the first heard
    sample of what is left marks the next copy, and taking the copy away there
    leaves its first 50 ms silent. What does not (the odd sample clipped where
    copies summed past full scale) is no copy, and the search ends there."""
    residual = list(recorded)
    lead = first_heard(reference)
    window = rate // 20
    starts = []
    at = 0
    while len(starts) < most:
        onset = first_heard(residual, at)
        if onset is None or onset < lead:
            break
        start = onset - lead
        head = range(onset, min(len(residual), onset + window))
        before = sum(residual[i] ** 2 for i in head)
        after = sum((residual[i] - reference[i - start]) ** 2 for i in head)
        if after > 0.01 * before:
            break
        for i in range(start, min(len(residual), start + len(reference))):
            residual[i] -= reference[i - start]
        starts.append(start)
        at = onset + 1
    left = sum(1 for s in residual if abs(s) > HEARD)
    return starts, left
