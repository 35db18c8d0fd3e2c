"""Looks at windows and the pointer straight through Xlib, fast enough to watch a
window appear: window properties, geometry, the root window's structure events,
and the pointer's cursor through the XFixes extension."""

import ctypes
import ctypes.util

from desktop import HarnessError, wait_for

_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong

# Xlib's constants used here.
_ANY_PROPERTY_TYPE = 0
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_IS_VIEWABLE = 2
CREATE_NOTIFY, DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY = 16, 17, 18, 19
REPARENT_NOTIFY, CONFIGURE_NOTIFY = 21, 22


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", _Window), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _AnyEvent(ctypes.Structure):
    # The head every structure event shares, then the event's own fields as longs.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", _Window), ("window", _Window),
                ("rest", ctypes.c_long * 18)]


class _ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", _Window), ("window", _Window),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("above", _Window),
                ("override_redirect", ctypes.c_int)]


class _ReparentEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", _Window), ("window", _Window),
                ("parent", _Window), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("any", _AnyEvent), ("configure", _ConfigureEvent),
                ("reparent", _ReparentEvent), ("pad", ctypes.c_long * 24)]


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", _Atom), ("name", ctypes.c_char_p)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@_ERROR_HANDLER
def _ignore_error(display, event):
    # A window that went away between two requests is no reason to end the test
    # (Xlib's own handler would exit the process).
    return 0


def _load():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    p, w, i, u = ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_uint
    sigs = {
        "XOpenDisplay": (p, [ctypes.c_char_p]),
        "XCloseDisplay": (i, [p]),
        "XDefaultRootWindow": (w, [p]),
        "XInternAtom": (_Atom, [p, ctypes.c_char_p, i]),
        "XGetAtomName": (p, [p, _Atom]),
        "XGetWindowProperty": (i, [p, w, _Atom, ctypes.c_long, ctypes.c_long, i, _Atom,
                                   ctypes.POINTER(_Atom), ctypes.POINTER(i),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(p)]),
        "XFree": (i, [p]),
        "XQueryTree": (i, [p, w, ctypes.POINTER(w), ctypes.POINTER(w), ctypes.POINTER(p),
                           ctypes.POINTER(u)]),
        "XGetWindowAttributes": (i, [p, w, ctypes.POINTER(_WindowAttributes)]),
        "XTranslateCoordinates": (i, [p, w, w, i, i, ctypes.POINTER(i), ctypes.POINTER(i),
                                      ctypes.POINTER(w)]),
        "XSelectInput": (i, [p, w, ctypes.c_long]),
        "XPending": (i, [p]),
        "XNextEvent": (i, [p, ctypes.POINTER(_XEvent)]),
        "XSync": (i, [p, i]),
        "XSetErrorHandler": (p, [_ERROR_HANDLER]),
    }
    for name, (res, args) in sigs.items():
        f = getattr(x11, name)
        f.restype, f.argtypes = res, args
    xfixes.XFixesQueryExtension.restype = ctypes.c_int
    xfixes.XFixesQueryExtension.argtypes = [p, ctypes.POINTER(i), ctypes.POINTER(i)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [p]
    x11.XSetErrorHandler(_ignore_error)
    return x11, xfixes


class XProbe:
    """One connection to a Desktop's X server."""

    def __init__(self, desktop):
        self._x11, self._xfixes = _load()
        self.dpy = self._x11.XOpenDisplay(desktop.env["DISPLAY"].encode())
        if not self.dpy:
            raise HarnessError("cannot open the display")
        self.root = self._x11.XDefaultRootWindow(self.dpy)
        self._atoms = {}

    def close(self):
        if self.dpy:
            self._x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # -- properties ------------------------------------------------------------

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self._x11.XInternAtom(self.dpy, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom):
        ptr = self._x11.XGetAtomName(self.dpy, atom)
        if not ptr:
            return None
        try:
            return ctypes.string_at(ptr).decode()
        finally:
            self._x11.XFree(ptr)

    def prop(self, window, name):
        """A property as (type name, format, list of items), or None when unset.
        Items are bytes for format 8, ints otherwise."""
        actual_type, actual_format = _Atom(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self._x11.XGetWindowProperty(
            self.dpy, window, self.atom(name), 0, 1 << 24, 0, _ANY_PROPERTY_TYPE,
            ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(count),
            ctypes.byref(after), ctypes.byref(data))
        if status != 0 or actual_type.value == 0:
            if data.value:
                self._x11.XFree(data)
            return None
        try:
            fmt, n = actual_format.value, count.value
            if fmt == 8:
                items = ctypes.string_at(data, n)
            elif fmt == 16:
                items = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_short))[:n])
            else:
                # Xlib hands 32-bit items over as longs.
                items = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n])
            return self.atom_name(actual_type.value), fmt, items
        finally:
            if data.value:
                self._x11.XFree(data)

    def atoms(self, window, name):
        got = self.prop(window, name)
        return [] if got is None else [self.atom_name(a) for a in got[2]]

    def cardinals(self, window, name):
        got = self.prop(window, name)
        return None if got is None else got[2]

    def text(self, window, name):
        got = self.prop(window, name)
        return None if got is None else got[2].decode("utf-8", "replace")

    # -- windows ---------------------------------------------------------------

    def clients(self):
        return self.cardinals(self.root, "_NET_CLIENT_LIST") or []

    def client_of(self, pid):
        for w in self.clients():
            if (self.cardinals(w, "_NET_WM_PID") or [None])[0] == pid:
                return w
        return None

    def parent(self, window):
        root, parent = _Window(), _Window()
        children, n = ctypes.c_void_p(), ctypes.c_uint()
        if not self._x11.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                    ctypes.byref(children), ctypes.byref(n)):
            return None
        if children.value:
            self._x11.XFree(children)
        return parent.value

    def top_frame(self, window):
        """The child of the root window that holds window (its frame when managed)."""
        while True:
            up = self.parent(window)
            if up is None:
                return None
            if up == self.root:
                return window
            window = up

    def attributes(self, window):
        a = _WindowAttributes()
        if not self._x11.XGetWindowAttributes(self.dpy, window, ctypes.byref(a)):
            return None
        return a

    def viewable(self, window):
        a = self.attributes(window)
        return a is not None and a.map_state == _IS_VIEWABLE

    def client_rect(self, window):
        """The window's inside (x, y, w, h) in root coordinates, or None."""
        a = self.attributes(window)
        if a is None:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), _Window()
        if not self._x11.XTranslateCoordinates(self.dpy, window, self.root, 0, 0, ctypes.byref(x),
                                               ctypes.byref(y), ctypes.byref(child)):
            return None
        return x.value, y.value, a.width, a.height

    def frame_rect(self, window):
        """The window's outside (x, y, w, h), border included, in its parent's coordinates."""
        a = self.attributes(window)
        if a is None:
            return None
        return a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width

    def outer_rect(self, client):
        """The client with the frame the window manager says it put around it."""
        rect = self.client_rect(client)
        extents = self.cardinals(client, "_NET_FRAME_EXTENTS")
        if rect is None or not extents or len(extents) != 4:
            return None
        left, right, top, bottom = extents
        x, y, w, h = rect
        return x - left, y - top, w + left + right, h + top + bottom

    # -- structure events of the root window -------------------------------------

    def watch_root(self):
        """From now on the root window's children report their creation, mapping,
        moves and resizes; read them with structure_events()."""
        self._x11.XSelectInput(self.dpy, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self._x11.XSync(self.dpy, 0)

    def structure_events(self):
        """The root's structure events so far, in order: (type, window, detail), where
        detail is (x, y, w, h) for a configure, the new parent for a reparent."""
        self._x11.XSync(self.dpy, 0)
        out = []
        event = _XEvent()
        while self._x11.XPending(self.dpy):
            self._x11.XNextEvent(self.dpy, ctypes.byref(event))
            kind = event.type
            if kind == CONFIGURE_NOTIFY:
                c = event.configure
                out.append((kind, c.window, (c.x, c.y, c.width + 2 * c.border_width,
                                             c.height + 2 * c.border_width)))
            elif kind == REPARENT_NOTIFY:
                out.append((kind, event.reparent.window, event.reparent.parent))
            else:
                out.append((kind, event.any.window, None))
        return out

    # -- the pointer --------------------------------------------------------------

    def cursor(self):
        """The pointer's cursor now: (name, serial, (width, height, pixels)). Only
        some toolkit versions name the cursors they take from the theme; the
        serial tells images apart, the picture (ARGB words) tells what it shows."""
        first, error = ctypes.c_int(), ctypes.c_int()
        if not self._xfixes.XFixesQueryExtension(self.dpy, ctypes.byref(first),
                                                 ctypes.byref(error)):
            raise HarnessError("the X server has no XFixes extension")
        ptr = self._xfixes.XFixesGetCursorImage(self.dpy)
        if not ptr:
            raise HarnessError("XFixesGetCursorImage failed")
        try:
            image = ptr.contents
            name = image.name.decode() if image.name else ""
            count = image.width * image.height
            pixels = tuple(image.pixels[i] & 0xFFFFFFFF for i in range(count))
            return name, image.cursor_serial, (image.width, image.height, pixels)
        finally:
            self._x11.XFree(ptr)


def poll(predicate, timeout, interval=0.001, what="condition"):
    """wait_for, looking every millisecond unless told otherwise."""
    return wait_for(predicate, timeout, interval, what)
