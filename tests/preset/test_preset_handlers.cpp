// The preset's handlers, open_preset_on_hot_key and confirm_preset, on the
// board and the preset window built from their forms over the fake platform.
#include "board/board.h"
#include "media/assets.h"
#include "preset/preset.h"
#include "tests/platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const ControlRef entry_box{preset_window, preset_entry_box};
const ControlRef confirm_button{preset_window, preset_confirm_button};
const ControlRef board_preset_list{board_window, preset_list};

class PresetHandlers : public testing::Test {
  protected:
    void SetUp() override {
        // Resetting first keeps hot keys, windows and messages from an earlier test out of this
        // one. The tests treat an empty result from platform_init as success, and every test
        // starts with the board window open.
        fake::reset();
        const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};
        ASSERT_FALSE(platform_init(forms, nullptr).has_value());
        ASSERT_TRUE(open_window(BoardWindow));
    }

    // F1 opens the preset window; what is typed goes into its entry box.
    static void open_and_type(const Text& text) {
        // These ASSERTs return only from this helper, not from the test. A test that calls it goes
        // on after a failure here, so its own checks may report further failures.
        fake::press_hot_key();
        ASSERT_TRUE(fake::is_open(preset_window));
        fake::type(entry_box, text);
    }
};

TEST_F(PresetHandlers, HotKeyOpensThePresetWindowOnlyWithItsIdentifier) {
    // Pinning the identifier makes 0 and its two neighbours, 33000 and 33002, the values that must
    // not open the window.
    ASSERT_EQ(hotkey_id, 33001);
    for (const std::int32_t other : {0, 33000, 33002}) {
        fake::feedback({board_window, hotkey_receiver}, other, 0);
        EXPECT_FALSE(fake::is_open(preset_window)) << other;
    }
    fake::feedback({board_window, hotkey_receiver}, hotkey_id,
                   12345); // the second value is not looked at
    EXPECT_TRUE(fake::is_open(preset_window));
    EXPECT_EQ(fake::text(entry_box), "") << "a new window starts empty";
}

TEST_F(PresetHandlers, ARefusedHotKeyLeavesNoWayToOpenIt) {
    // SetUp has already initialised once. The platform is reset and initialised again so that the
    // refusal is in place before the hot key is registered.
    fake::reset();
    fake::refuse_hot_keys(true);
    const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};
    ASSERT_FALSE(platform_init(forms, nullptr).has_value());
    ASSERT_TRUE(open_window(BoardWindow));
    // With the registration refused, hotkey_id stays 0. A notification carrying 0 must then open
    // nothing and report nothing.
    EXPECT_EQ(hotkey_id, 0);
    fake::feedback({board_window, hotkey_receiver}, 0, 0); // no notification carries 0
    EXPECT_FALSE(fake::is_open(preset_window));
    EXPECT_TRUE(fake::messages().empty()) << "nothing is reported";
}

TEST_F(PresetHandlers, HotKeyAgainBringsTheSameWindowForwardWithItsText) {
    open_and_type("kept");
    fake::press_hot_key();
    // A result other than -1 shows the window that was already open was brought forward. The kept
    // text shows no new window replaced it.
    EXPECT_NE(fake::find({"forward", preset_window}), -1);
    EXPECT_EQ(fake::text(entry_box), "kept");
}

// (name, what is typed): the preset list gets it byte for byte.
const std::pair<const char*, Text> typed_cases[] = {
    {"ThreeLines", "MMMMM\r\nMMMMM\r\nMMMMM"},
    {"LineBreaksEmptyLinesAndSpacesToo", "\r\n  a \r\n\r\nb\r\n\r\n"},
    {"ChineseAndFourByteForms", "\xD2\xBB\xB5\xC8\xBD\xB1\r\n\x94\x39\xDA\x33"},
    {"NothingEmptiesThePresetList", ""},
};

class Confirm : public PresetHandlers,
                public testing::WithParamInterface<std::pair<const char*, Text>> {};

TEST_P(Confirm, CopiesTheTextAsTypedAndClosesTheWindow) {
    // Starting the list at "old" makes the empty case prove that confirming overwrites the list
    // rather than leaving it alone.
    fake::type(board_preset_list, "old");
    open_and_type(GetParam().second);
    fake::click(confirm_button);
    EXPECT_EQ(fake::text(board_preset_list), GetParam().second);
    // Confirming only queues the window's destruction. It closes once handle_events runs the
    // queue.
    EXPECT_TRUE(fake::is_open(preset_window)) << "its destruction is queued";
    fake::handle_events();
    EXPECT_FALSE(fake::is_open(preset_window));
}

INSTANTIATE_TEST_SUITE_P(Typed, Confirm, testing::ValuesIn(typed_cases),
                         [](const auto& row) { return std::string(row.param.first); });

TEST_F(PresetHandlers, HotKeyBeforeTheQueuedDestructionOpensANewEmptyWindow) {
    // The confirm queues the first window's destruction. The hot key then opens a fresh, empty
    // window before that queue runs, and handling the queue must leave the new window open.
    open_and_type("first");
    fake::click(confirm_button);
    fake::press_hot_key();
    EXPECT_TRUE(fake::is_open(preset_window));
    EXPECT_EQ(fake::text(entry_box), "");
    fake::handle_events();
    EXPECT_TRUE(fake::is_open(preset_window)) << "the old window's request finds it gone";
    EXPECT_EQ(fake::text(board_preset_list), "first");
}

TEST_F(PresetHandlers, ClosingWithoutConfirmingKeepsThePresetList) {
    open_and_type("first");
    fake::click(confirm_button);
    fake::handle_events();
    open_and_type("second");
    fake::close(preset_window);
    EXPECT_FALSE(fake::is_open(preset_window));
    EXPECT_EQ(fake::text(board_preset_list), "first");
    EXPECT_TRUE(fake::is_open(board_window)) << "the board stays";
}

TEST_F(PresetHandlers, APresetConfirmedDuringADrawsWaitsIsTheOneItDraws) {
    fake::type({board_window, entry_list}, "i");
    // At 300 on the fake clock, while the draw started by pressing the first cover is waiting, a
    // preset is typed and confirmed. The draw must use it, and its wait also handles the queued
    // destruction.
    fake::at(300, [] {
        open_and_type("MMMMM");
        fake::click(confirm_button);
    });
    fake::press({board_window, card_slots[0].cover_box});
    EXPECT_EQ(fake::text({board_window, card_slots[0].prize_label}), "MMMMM");
    EXPECT_FALSE(fake::is_open(preset_window)) << "the draw's wait took its destruction";
}

TEST_F(PresetHandlers, ThePresetIsNeverUsedUp) {
    fake::type({board_window, entry_list}, "i");
    open_and_type("MM\r\nMM");
    fake::click(confirm_button);
    // Every slot shows the same line, so drawing does not take lines out of the preset. A restart
    // keeps it as well.
    for (const CardSlot& slot : card_slots) {
        fake::press({board_window, slot.cover_box});
        EXPECT_EQ(fake::text({board_window, slot.prize_label}), "MM") << "card " << slot.number;
    }
    fake::click({board_window, restart_button});
    fake::press({board_window, card_slots[0].cover_box});
    EXPECT_EQ(fake::text({board_window, card_slots[0].prize_label}), "MM") << "after the restart";
}

} // namespace
