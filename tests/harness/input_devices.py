"""Input devices coming and going on a Desktop's X server, as a presenter's dongle,
a Bluetooth mouse or a second keyboard make them come and go on a real desktop.

Xvfb has no hot-plugging of its own, but XInput 2 lets any client add a master
pointer and keyboard pair (each with its own XTEST slaves), move slave devices
between masters, float them and remove masters again: the same hierarchy events
that a device plugged in or pulled out sends to every client. The `xinput`
client does that; a second pointer's presses go through the XTEST extension on
that pointer's own XTEST slave, so they are its own, not the core pointer's.
"""

import ctypes
import ctypes.util

from desktop import HarnessError

CORE_POINTER = "Virtual core pointer"
CORE_KEYBOARD = "Virtual core keyboard"
REAL_MOUSE = "Xvfb mouse"
REAL_KEYBOARD = "Xvfb keyboard"


class Devices:
    """The device hierarchy of a Desktop's X server, changed through `xinput`."""

    def __init__(self, desktop):
        self.d = desktop
        self._x = None

    def xinput(self, *args, check=True):
        return self.d.run(["xinput", *args], check=check)

    def device_id(self, name):
        out = self.xinput("list", "--id-only", name, check=False).strip()
        return int(out) if out.isdigit() else None

    def names(self):
        return set(self.xinput("list", "--name-only").split("\n")) - {""}

    def add_master(self, name):
        """A new master pointer "NAME pointer" and keyboard "NAME keyboard", each with
        an XTEST slave, as a dongle that is both a mouse and a keyboard brings."""
        self.xinput("create-master", name)
        return self.device_id(f"{name} pointer")

    def remove_master(self, name):
        """Removes the pair; slaves moved onto it are left floating, as the server
        does by default."""
        self.xinput("remove-master", f"{name} pointer")

    def reattach(self, slave, master):
        self.xinput("reattach", slave, master)

    def float(self, slave):
        self.xinput("float", slave)

    def press(self, name, x, y, button=1):
        """Moves the master pointer of the pair NAME (not the core pointer) to x, y
        on the root window and presses button through the pair's XTEST pointer;
        the button stays down."""
        master = self.device_id(f"{name} pointer")
        xtest = self.device_id(f"{name} XTEST pointer")
        if master is None or xtest is None:
            raise HarnessError(f"no master pointer {name}")
        self._client().press(master, xtest, x, y, button)

    def close(self):
        if self._x:
            self._x.close()
            self._x = None

    def _client(self):
        if self._x is None:
            self._x = _XClient(self.d.env["DISPLAY"])
        return self._x


class _XClient:
    """The few Xlib, XInput and XTEST calls that `xinput` and xdotool do not offer."""

    def __init__(self, display_name):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        xi = ctypes.CDLL(ctypes.util.find_library("Xi"))
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xi.XIWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_ulong,
                                     ctypes.c_ulong, ctypes.c_double, ctypes.c_double,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_double,
                                     ctypes.c_double]
        xi.XOpenDevice.restype = ctypes.c_void_p
        xi.XOpenDevice.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xtst.XTestFakeDeviceButtonEvent.argtypes = [
            ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.c_int, ctypes.c_ulong]
        self._x11, self._xi, self._xtst = x11, xi, xtst
        self._display = x11.XOpenDisplay(display_name.encode())
        if not self._display:
            raise HarnessError(f"cannot open display {display_name}")
        self._root = x11.XDefaultRootWindow(self._display)

    def press(self, master, xtest_slave, x, y, button):
        self._xi.XIWarpPointer(self._display, master, 0, self._root, 0, 0, 0, 0,
                               float(x), float(y))
        # The device is not closed: the test removes it while its button is down,
        # and the connection's end frees what Xlib holds of it.
        device = self._xi.XOpenDevice(self._display, xtest_slave)
        if not device:
            raise HarnessError(f"cannot open device {xtest_slave}")
        if not self._xtst.XTestFakeDeviceButtonEvent(self._display, device, button, 1, None, 0,
                                                     0):
            raise HarnessError(f"XTEST refused a press on device {xtest_slave}")
        self._x11.XSync(self._display, 0)

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None
