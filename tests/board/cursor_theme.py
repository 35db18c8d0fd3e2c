"""The desktop's cursor theme read as the X cursor library reads it, so that a
pointer on the screen can be told by its image: toolkits that load cursors
through libxcb-cursor give them no names, only pictures.

A theme is found by XCURSOR_THEME, then the Xcursor.theme resource, then
"default"; its cursors in the folders of XCURSOR_PATH (or the usual ones),
through the themes it inherits when it lacks one."""

import configparser
import os
import struct

_IMAGE_TYPE = 0xFFFD0002
_DEFAULT_PATH = ["~/.local/share/icons", "~/.icons", "/usr/share/icons", "/usr/share/pixmaps"]


def _folders(env):
    path = env.get("XCURSOR_PATH")
    folders = path.split(":") if path else _DEFAULT_PATH
    return [os.path.expanduser(f) for f in folders if f]


def _inherits(theme, env):
    for folder in _folders(env):
        index = os.path.join(folder, theme, "index.theme")
        if os.path.isfile(index):
            parser = configparser.ConfigParser(interpolation=None, strict=False)
            try:
                parser.read(index, encoding="utf-8")
            except configparser.Error:
                return []
            value = parser.get("Icon Theme", "Inherits", fallback="")
            return [t.strip() for t in value.split(",") if t.strip()]
    return []


def _cursor_file(theme, name, env, seen):
    """The file of cursor name in theme or the themes it inherits; None if none has it."""
    if theme in seen:
        return None
    seen.add(theme)
    for folder in _folders(env):
        candidate = os.path.join(folder, theme, "cursors", name)
        if os.path.isfile(candidate):
            return candidate
    for parent in _inherits(theme, env):
        found = _cursor_file(parent, name, env, seen)
        if found:
            return found
    return None


def _images(path):
    """Every image of an Xcursor file: (width, height, pixels), pixels as ARGB words."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"Xcur":
        return []
    header, _version, count = struct.unpack_from("<III", data, 4)
    out = []
    for i in range(count):
        kind, _size, position = struct.unpack_from("<III", data, header + 12 * i)
        if kind != _IMAGE_TYPE:
            continue
        _chunk, _kind, _nominal, _v, width, height = struct.unpack_from("<6I", data, position)
        start = position + 36
        pixels = struct.unpack_from(f"<{width * height}I", data, start)
        out.append((width, height, pixels))
    return out


class CursorTheme:
    """The theme's pictures of some cursor shapes, each shape under a label."""

    def __init__(self, shapes, env, resource_theme=None):
        """shapes: {label: the names a theme may give that shape}; env: the
        program's environment."""
        theme = env.get("XCURSOR_THEME") or resource_theme or "default"
        self.theme = theme
        self._known = {}
        for label, names in shapes.items():
            for name in names:
                path = _cursor_file(theme, name, env, set())
                if path:
                    for width, height, pixels in _images(path):
                        self._known.setdefault((width, height, pixels), label)
        labels = set(self._known.values())
        missing = set(shapes) - labels
        if missing:
            raise RuntimeError(f"cursor theme {theme!r} has no picture for {sorted(missing)}")

    def label(self, width, height, pixels):
        """The label of the shape whose picture this is; None for any other."""
        return self._known.get((width, height, tuple(pixels)))
