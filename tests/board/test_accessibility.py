"""The real program as a screen reader and voice control meet it: its
accessibility tree read over the desktop's AT-SPI bus (names, roles, states,
actions), draws run through an egg's press action, the drawn entry read back
and heard of as an event; and the program without a bus, or with one that goes
away, running as ever and printing nothing."""

import os
import subprocess
import tempfile
import time
import unittest

from accessibility import Reader
from board import LABEL, SLOTS, Board, card_point, start_board
from desktop import Desktop, kill, wait_for
from opener import opener_env

FORUM = "https://www.velmora-forum.com/"
EGGS = {slot: f"金蛋 {slot}" for slot in SLOTS}
EMPTY_LIST_MESSAGE = "请输入抽奖内容"


def setUpModule():
    global DESKTOP
    DESKTOP = unittest.enterModuleContext(Desktop(sound=False, accessibility=True))


def board_window(tree):
    return tree.find(role="frame", name="砸金蛋抽奖")


def card_label(tree, slot):
    """The prize label of a card: the label that shares the egg's face box."""
    face = next(n for n in tree.walk()
                if any(c.role == "push button" and c.name == EGGS[slot] for c in n.children))
    return next(c for c in face.children if c.role == "label")


def name_changes(events):
    return [e for e in events if e["type"] == "object:property-change:accessible-name"]


class AccessibleBoard(unittest.TestCase):
    def setUp(self):
        self.d = DESKTOP

    def start(self, env=None):
        board = start_board(self, self.d, env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
        reader = Reader(self.d, board.proc.pid)
        self.addCleanup(reader.close)
        tree = reader.wait_tree(lambda t: t.find_all(role="frame", name="砸金蛋抽奖"),
                                what="the board in the accessibility tree")
        return board, reader, tree

    def paste_into_entry_list(self, board, reader, text):
        """The entry list holds text once the program has it whole."""
        self.d.set_clipboard(text)
        board.focus_entry_list()
        self.d.key("ctrl+a", "ctrl+v")
        return reader.wait_tree(
            lambda t: t.find(role="text", name="抽奖内容，一行一个").text_length == len(text),
            timeout=60, what="the pasted entries")

    def wait_label(self, reader, slot, name, timeout=10):
        return reader.wait_tree(lambda t: card_label(t, slot).name == name, timeout,
                                f"card {slot}'s label to read {name!r}")


class Tree(AccessibleBoard):
    def test_every_control_met_is_named_with_its_role(self):
        _, _, tree = self.start()
        board = board_window(tree)
        cases = [
            # (what, role, name, description, actions)
            ("the entry list", "text", "抽奖内容，一行一个", "这里输入抽奖内容，一行为一个",
             ["SetFocus"]),
            ("the restart button, without the spaces that spread its text", "push button",
             "重开", "六个金蛋全部放回", ["Press", "SetFocus"]),
            ("the forum link, to the forum's address", "link", "进入Velmora论坛", FORUM,
             ["Press"]),
            # Tab reaches it: named, but without a word of what it is for.
            ("the preset list", "text", "文本", "", ["SetFocus"]),
        ] + [(f"egg {slot}", "push button", name, "砸开金蛋，抽出一项", ["Press"])
             for slot, name in EGGS.items()]
        for what, role, name, description, actions in cases:
            with self.subTest(what):
                node = board.find(role=role, name=name)
                self.assertEqual(node.description, description)
                self.assertEqual(node.actions, actions)
                self.assertIn("showing", node.states)

    def test_each_egg_is_named_by_the_card_it_covers(self):
        board, _, tree = self.start()
        for slot, name in EGGS.items():
            with self.subTest(name):
                x, y = board.root(*SLOTS[slot])
                self.assertEqual(tree.find(role="push button", name=name).extents,
                                 (x, y, 378, 216))
                lx, ly, lw, lh = LABEL
                self.assertEqual(card_label(tree, slot).extents,
                                 (*board.root(*card_point(slot, lx, ly)), lw, lh))

    def test_what_is_not_met_on_screen_is_not_in_the_tree(self):
        _, _, tree = self.start()
        names = [n.name for n in tree.walk()]
        cases = [
            ("the hot-key receiver", "标签"),
            ("the preset note off the board", "内定"),
            ("the entry hint, which is the entry list's description", "这"),
        ]
        for what, word in cases:
            with self.subTest(what):
                self.assertEqual([n for n in names if n.startswith(word)], [])

    def test_eggs_and_the_link_stay_out_of_the_focus_cycle(self):
        _, _, tree = self.start()
        pressable = [n for n in tree.walk() if n.role in ("push button", "link")
                     and n.name != "重开"]
        self.assertEqual(len(pressable), 7)
        for node in pressable:
            with self.subTest(node.name):
                self.assertNotIn("focusable", node.states)
                self.assertNotIn("SetFocus", node.actions)

    def test_covered_prize_labels_are_not_showing(self):
        _, _, tree = self.start()
        for slot in SLOTS:
            with self.subTest(slot=slot):
                label = card_label(tree, slot)
                self.assertEqual((label.name, label.showing), ("", False))


class Draw(AccessibleBoard):
    def test_pressing_an_egg_through_its_action_draws_and_announces_the_entry(self):
        board, reader, tree = self.start()
        self.paste_into_entry_list(board, reader, "幸运星 Lucky")
        reader.events()
        self.assertTrue(reader.act(tree.find(role="push button", name=EGGS[5])))
        tree = self.wait_label(reader, 5, "幸运星 Lucky")
        self.assertTrue(card_label(tree, 5).showing)
        egg = tree.find(role="push button", name=EGGS[5])
        self.assertFalse(egg.showing, "the opened card's egg is gone")
        # The screen shows what the tree says: the egg is off card 5.
        self.assertFalse(board.card_shows_egg(5))
        heard = name_changes(reader.events(0.3))
        self.assertIn(("幸运星 Lucky", "label"), [(e["name"], e["role"]) for e in heard])
        # Only the pressed card opened.
        for slot in set(SLOTS) - {5}:
            self.assertTrue(tree.find(role="push button", name=EGGS[slot]).showing)

    def test_a_card_drawn_again_with_the_same_entry_is_announced_again(self):
        board, reader, tree = self.start()
        self.paste_into_entry_list(board, reader, "same")
        reader.act(tree.find(role="push button", name=EGGS[1]))
        self.wait_label(reader, 1, "same")
        reader.act(tree.find(role="push button", name="重开"))
        reader.wait_tree(lambda t: t.find(role="push button", name=EGGS[1]).showing,
                         what="egg 1 back")
        reader.events()
        reader.act(tree.find(role="push button", name=EGGS[1]))
        heard = wait_for(lambda: name_changes(reader.events(0.2)), 10, 0.05,
                         "the second draw's announcement")
        self.assertEqual([e["name"] for e in heard], ["same"])

    def test_press_on_an_empty_list_raises_the_alert_and_leaves_the_egg(self):
        board, reader, tree = self.start()
        reader.act(tree.find(role="push button", name=EGGS[3]))
        alert = wait_for(lambda: self._alert(reader), 10, 0.1, "the empty-list alert")
        self.assertIn(EMPTY_LIST_MESSAGE, [n.name for n in alert.walk()] + [alert.description])
        ok = [n for n in alert.walk() if n.role == "push button"]
        self.assertEqual(len(ok), 1)
        reader.act(ok[0])
        wait_for(lambda: not self._alert(reader), 10, 0.1, "the alert to close")
        tree = reader.tree()
        self.assertTrue(tree.find(role="push button", name=EGGS[3]).showing)
        self.assertTrue(board.card_shows_egg(3))

    def _alert(self, reader):
        tree = reader.tree()
        found = tree.find_all(role="alert") if tree else []
        return found[0] if found else None

    def test_press_action_on_an_opened_card_does_nothing(self):
        board, reader, tree = self.start()
        self.paste_into_entry_list(board, reader, "one")
        egg = tree.find(role="push button", name=EGGS[2])
        reader.act(egg)
        self.wait_label(reader, 2, "one")
        reader.events()
        # A draw on it would set the animation and write the label again after
        # 1.4 seconds, which the label would tell.
        reader.act(egg)
        self.assertEqual(name_changes(reader.events(2.5)), [])

    def test_a_flood_of_press_actions_draws_each_card_once(self):
        board, reader, tree = self.start()
        self.paste_into_entry_list(board, reader, "n")
        eggs = [tree.find(role="push button", name=EGGS[slot]) for slot in SLOTS]
        reader.events()
        # Each egg's first press starts its draw; the rest land while it runs,
        # or once its egg is gone, and start nothing, as the mouse's presses do.
        accepted, seconds = reader.act_many(eggs, 600)
        print(f"600 press actions on the six eggs in turn in {seconds:.2f} s", flush=True)
        self.assertEqual(accepted, 600)
        # The six draws stand in one another and end one after the other, each
        # after its own second wait (1.2 s).
        heard = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            more = name_changes(reader.events(0.5))
            heard += more
            if len(heard) >= len(SLOTS) and not more:
                more = name_changes(reader.events(2.0))
                heard += more
                if not more:
                    break
        self.assertEqual([e["name"] for e in heard], ["n"] * len(SLOTS), "one draw a card")
        tree = reader.tree()
        for slot in SLOTS:
            self.assertEqual(card_label(tree, slot).name, "n")
            self.assertFalse(tree.find(role="push button", name=EGGS[slot]).showing)

    def test_a_million_character_entry_is_announced_as_the_label_shows_it(self):
        board, reader, tree = self.start()
        entry = "".join(chr(ord("a") + i % 26) for i in range(1_000_000))
        self.paste_into_entry_list(board, reader, entry)
        reader.events()
        reader.act(tree.find(role="push button", name=EGGS[4]))
        tree = reader.wait_tree(lambda t: card_label(t, 4).name, 60,
                                what="card 4's label to read the entry")
        label = card_label(tree, 4)
        # 100 by 49 pixels hold three lines of a dozen bold characters at most.
        self.assertLess(label.name_length, 100)
        self.assertTrue(entry.startswith(label.name.replace("\n", "")), label.name)
        self.assertGreater(len(label.name.split("\n")), 1, "a long entry wraps")
        heard = name_changes(reader.events(0.3))
        self.assertTrue(heard)
        self.assertEqual({e["name_length"] for e in heard}, {label.name_length})


class Actions(AccessibleBoard):
    def test_restart_action_brings_every_egg_back(self):
        board, reader, tree = self.start()
        self.paste_into_entry_list(board, reader, "x")
        for slot in (1, 6):
            reader.act(tree.find(role="push button", name=EGGS[slot]))
        reader.wait_tree(lambda t: card_label(t, 1).name == "x" and card_label(t, 6).name == "x",
                         what="two cards open")
        reader.act(tree.find(role="push button", name="重开"))
        tree = reader.wait_tree(
            lambda t: all(t.find(role="push button", name=n).showing for n in EGGS.values()),
            what="every egg back")
        self.assertTrue(board.card_shows_egg(1) and board.card_shows_egg(6))

    def test_link_action_opens_the_forum(self):
        with tempfile.TemporaryDirectory() as folder:
            seen = os.path.join(folder, "seen")
            env = opener_env(folder, f'printf "%s" "$1" > {seen}\n')
            _, reader, tree = self.start(env)
            reader.act(tree.find(role="link"))
            wait_for(lambda: os.path.exists(seen) and os.path.getsize(seen), 15, 0.1,
                     "the browser to be asked")
            with open(seen) as f:
                self.assertEqual(f.read(), FORUM)

    def test_preset_window_is_named_discreetly_and_confirms_by_action(self):
        board, reader, _ = self.start()
        self.d.key("F1")
        board.wait_preset()
        tree = reader.wait_tree(lambda t: t.find_all(role="frame", name="输入名单"),
                                what="the preset window in the tree")
        window = tree.find(role="frame", name="输入名单")
        box = window.find(role="text", name="名单")
        self.assertEqual(box.description, "")
        self.assertEqual(window.find(role="push button", name="确定").actions[0], "Press")
        # Its hint would tell the room what the window is for.
        self.assertEqual([n.name for n in window.walk() if "内" in n.name], [])
        self.d.type_text("preset")
        reader.act(window.find(role="push button", name="确定"))
        reader.wait_tree(lambda t: not t.find_all(role="frame", name="输入名单"),
                         what="the preset window to close")
        tree = reader.tree()
        self.assertEqual(tree.find(role="text", name="文本").text, "preset")


class WithoutTheBus(unittest.TestCase):
    """No accessibility bus, or one that goes away: the program starts as fast,
    runs as ever and prints nothing."""

    def run_one_draw(self, desktop, board):
        desktop.set_clipboard("z")
        board.focus_entry_list()
        desktop.key("ctrl+v")
        time.sleep(0.3)
        board.press_egg(2)
        board.wait_until(lambda: board.label_text_box(2) is not None, 10, "the drawn entry")
        self.assertFalse(board.card_shows_egg(2))

    def check_quiet_exit(self, board):
        board.close_with_escape()
        self.assertEqual(board.exit_code(), 0)
        out, err = board.proc.communicate()
        self.assertEqual((out, err), (b"", b""))

    def test_no_bus_at_all(self):
        cases = [
            ("no session bus", {}),
            ("no session bus, accessibility asked for", {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}),
        ]
        with Desktop(sound=False) as d:
            for what, env in cases:
                with self.subTest(what):
                    began = time.monotonic()
                    proc = d.eggdraw(env=env)
                    self.addCleanup(kill, proc)
                    board = Board(d, proc)
                    # A call waiting on a bus that is not there would take
                    # the bus's 25-second timeout.
                    self.assertLess(time.monotonic() - began, 10)
                    d.activate(board.wid)
                    self.run_one_draw(d, board)
                    self.check_quiet_exit(board)

    def test_bus_that_goes_away_while_the_program_runs(self):
        with Desktop(sound=False, accessibility=True) as d:
            proc = d.eggdraw()
            self.addCleanup(kill, proc)
            board = Board(d, proc)
            d.activate(board.wid)
            with Reader(d, proc.pid) as reader:
                reader.wait_tree(lambda t: t.find_all(role="push button", name=EGGS[2]),
                                 what="the board on the bus")
            d.stop_accessibility_bus()
            self.run_one_draw(d, board)
            board.restart()
            board.wait_until(lambda: board.card_shows_egg(2), 5, "egg 2 back")
            self.check_quiet_exit(board)


if __name__ == "__main__":
    unittest.main()
