"""Reads a program's accessibility tree as assistive technology does, over the
desktop's AT-SPI bus. Run by accessibility.py in the desktop's environment, one
process for each reader: a JSON request a line on stdin, a JSON answer a line
on stdout.

Requests:
  {"op": "tree", "pid": P}       the tree of the program with process id P
  {"op": "act", "pid": P, "path": [i, ...], "action": "Press"}
                                 does the named action of the object at path
                                 (child indices from the program's root)
  {"op": "act_many", "pid": P, "paths": [[i, ...], ...], "action": "Press",
   "times": N}                   does the action N times as fast as the program
                                 answers, on the objects at paths in turn
  {"op": "events", "wait": s}    the events that arrived, after handling the
                                 bus for s seconds
"""

import json
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The library renames its calls between releases and warns of the old names on
# the newer ones; the old names work on both.
warnings.simplefilter("ignore", DeprecationWarning)

# What a screen reader listens to: names and descriptions that change, objects
# that come and go, windows that open, and alerts.
EVENTS = (
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:state-changed:showing",
    "object:state-changed:visible",
    "object:children-changed",
    "object:text-changed",
    "window:create",
    "window:activate",
)

# A megabyte name would still be read whole; the tests only look at the start
# and the length.
MOST_TEXT = 4096

events = []

# Newer releases call the push button a button, in its words and its enum's name.
PUSH_BUTTON = getattr(Atspi.Role, "PUSH_BUTTON", None) or getattr(Atspi.Role, "BUTTON")


def role_of(node):
    """The role's name, the same on every release: "push button", "label"..."""
    role = node.get_role()
    return "push button" if role == PUSH_BUTTON else role.value_nick.replace("-", " ")


def short(text):
    return text if text is None or len(text) <= MOST_TEXT else text[:MOST_TEXT]


def on_event(event):
    source = event.source
    try:
        name = source.get_name() if source else None
        role = role_of(source) if source else None
    except GLib.Error:
        name = role = None
    data = event.any_data
    events.append({
        "type": event.type,
        "detail1": event.detail1,
        "name": short(name),
        "name_length": len(name) if name is not None else None,
        "role": role,
        "data": short(data) if isinstance(data, str) else None,
    })


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= deadline:
            return
        time.sleep(0.01)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            app.clear_cache()
            return app
    return None


def describe(node, depth=0):
    states = node.get_state_set()
    info = {
        "name": short(node.get_name()),
        "name_length": len(node.get_name() or ""),
        "role": role_of(node),
        "description": short(node.get_description()),
        "states": sorted(s.value_nick for s in Atspi.StateType.__enum_values__.values()
                         if states.contains(s)),
        "actions": [],
        "text": None,
        "text_length": None,
        "extents": None,
        "children": [],
    }
    interfaces = node.get_interfaces()
    info["actions"] = action_names(node)
    if "Text" in interfaces:
        count = Atspi.Text.get_character_count(node)
        info["text_length"] = count
        info["text"] = Atspi.Text.get_text(node, 0, min(count, MOST_TEXT))
    if "Component" in interfaces:
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        info["extents"] = [box.x, box.y, box.width, box.height]
    if depth < 16:
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                info["children"].append(describe(child, depth + 1))
    return info


def action_names(node):
    # Called through the interfaces' own classes: on an object the newer
    # library has calls of the same names (get_text) that mean something else.
    if "Action" not in node.get_interfaces():
        return []
    return [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]


def action_of(pid, path, name):
    """The object and the index of its named action."""
    node = application(pid)
    for i in path:
        node = node.get_child_at_index(i) if node is not None else None
    if node is None:
        raise LookupError("no such object")
    names = action_names(node)
    if name not in names:
        raise LookupError(f"actions are {names}")
    return node, names.index(name)


def serve(request):
    op = request["op"]
    if op == "tree":
        # An object can go between reading its parent and reading it (a window
        # closing): the tree is read again.
        for attempt in range(5):
            try:
                app = application(request["pid"])
                return {"tree": describe(app) if app is not None else None}
            except GLib.Error:
                if attempt == 4:
                    raise
                pump(0.05)
    if op == "act":
        try:
            node, index = action_of(request["pid"], request["path"], request["action"])
        except LookupError as e:
            return {"done": False, "error": str(e)}
        return {"done": bool(Atspi.Action.do_action(node, index))}
    if op == "act_many":
        try:
            targets = [action_of(request["pid"], path, request["action"])
                       for path in request["paths"]]
        except LookupError as e:
            return {"done": 0, "error": str(e)}
        began = time.monotonic()
        done = sum(bool(Atspi.Action.do_action(*targets[i % len(targets)]))
                   for i in range(request["times"]))
        return {"done": done, "seconds": time.monotonic() - began}
    if op == "events":
        pump(request.get("wait", 0))
        out = list(events)
        events.clear()
        return {"events": out}
    return {"error": f"unknown op {op}"}


def main():
    Atspi.init()
    listener = Atspi.EventListener.new(on_event)
    for kind in EVENTS:
        listener.register(kind)
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        try:
            answer = serve(json.loads(line))
        except GLib.Error as e:
            answer = {"error": str(e)}
        pump(0)
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
