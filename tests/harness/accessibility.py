"""A program's accessibility tree as a screen reader reads it, through the AT-SPI
bus of a Desktop(accessibility=True): a11y_agent.py does the reading in the
desktop's environment, and this module asks it."""

import json
import os
import subprocess

from desktop import HarnessError, wait_for

AGENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_agent.py")
# GLib's AT-SPI client comes as the system's package (python3-gi), built for the
# system's Python, which need not be the one running the tests.
SYSTEM_PYTHON = "/usr/bin/python3"


class Node:
    """One object of the tree: name, role, description, states, actions, text
    (its first 4096 characters) and length, place on the screen, children, and its
    path (child indices from the program's root)."""

    def __init__(self, info, path):
        self.name = info["name"] or ""
        self.name_length = info["name_length"]
        self.role = info["role"]
        self.description = info["description"] or ""
        self.states = set(info["states"])
        self.actions = info["actions"]
        self.text = info["text"]
        self.text_length = info["text_length"]
        self.extents = tuple(info["extents"]) if info["extents"] else None  # on the screen
        self.path = path
        self.children = [Node(c, path + [i]) for i, c in enumerate(info["children"])]

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find_all(self, role=None, name=None):
        return [n for n in self.walk()
                if (role is None or n.role == role) and (name is None or n.name == name)]

    def find(self, role=None, name=None):
        found = self.find_all(role, name)
        if len(found) != 1:
            raise HarnessError(f"{len(found)} objects of role {role} named {name!r}; "
                               f"the tree has {[(n.role, n.name) for n in self.walk()]}")
        return found[0]

    @property
    def showing(self):
        return "showing" in self.states

    def __repr__(self):
        return f"<{self.role} {self.name!r}>"


class Reader:
    """A screen reader's view of one program on desktop, by its process id."""

    def __init__(self, desktop, pid):
        self.pid = pid
        self._proc = subprocess.Popen([SYSTEM_PYTHON, AGENT], env=desktop.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=None, text=True,
                                      start_new_session=True)
        if json.loads(self._proc.stdout.readline() or "{}").get("ready") is not True:
            self.close()
            raise HarnessError("the accessibility reader did not start")

    def close(self):
        if self._proc.poll() is None:
            self._proc.stdin.close()
            try:
                self._proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        self._proc.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _ask(self, **request):
        self._proc.stdin.write(json.dumps(request) + "\n")
        self._proc.stdin.flush()
        line = self._proc.stdout.readline()
        if not line:
            raise HarnessError("the accessibility reader ended")
        answer = json.loads(line)
        if "error" in answer and answer.get("done") is None:
            raise HarnessError(f"the accessibility reader: {answer['error']}")
        return answer

    def tree(self):
        """The program's tree now, or None while the program has none on the bus."""
        info = self._ask(op="tree", pid=self.pid)["tree"]
        return Node(info, []) if info is not None else None

    def wait_tree(self, predicate, timeout=15, what="the accessibility tree"):
        """The first tree for which predicate holds."""
        def ready():
            tree = self.tree()
            return tree if tree is not None and predicate(tree) else None
        return wait_for(ready, timeout, 0.1, what)

    def act(self, node, action="Press"):
        """Does the node's action as a screen reader or voice control does; True
        when the program accepted it."""
        answer = self._ask(op="act", pid=self.pid, path=node.path, action=action)
        if "error" in answer:
            raise HarnessError(f"{action} on {node}: {answer['error']}")
        return answer["done"]

    def act_many(self, nodes, times, action="Press"):
        """Does the action times times, on the nodes in turn, each as soon as the
        program has answered the one before; how many it accepted, and the
        seconds that took."""
        answer = self._ask(op="act_many", pid=self.pid, paths=[n.path for n in nodes],
                           action=action, times=times)
        if "error" in answer:
            raise HarnessError(f"{action} on {nodes}: {answer['error']}")
        return answer["done"], answer["seconds"]

    def events(self, wait=0.0):
        """The events that arrived since the last call, after wait seconds more."""
        return self._ask(op="events", wait=wait)["events"]
