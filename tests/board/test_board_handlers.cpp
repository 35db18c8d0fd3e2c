// The board's forms and its own handlers over the fake platform: the forms pass
// the start-up checks, every control a handler names is in its window with the
// kind it needs, and setup_board, open_forum_page and quit_with_board do their part.
#include "board/board.h"
#include "media/assets.h"
#include "platform/core/form_check.h"
#include "platform/core/forms.h"
#include "preset/preset.h"
#include "tests/platform/fake/fake_platform.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};

TEST(BoardForms, PassTheStartUpChecks) {
    const auto failure = check_forms(forms);
    EXPECT_FALSE(failure.has_value()) << failure->window << ": " << failure->reason;
}

// Every name the handlers reach a control by, with the kind the handler needs
// and, for a card's controls, the face box it lies in.
struct Named {
    const WindowForm* form;
    std::string_view name;
    ControlKind kind;
    std::string_view parent;
};

std::vector<Named> named_by_handlers() {
    std::vector<Named> names{
        {&BoardWindow, entry_list, ControlKind::edit_box, ""},
        {&BoardWindow, preset_list, ControlKind::edit_box, ""},
        {&BoardWindow, hotkey_receiver, ControlKind::label, ""},
        {&PresetWindow, preset_entry_box, ControlKind::edit_box, ""},
    };
    for (const CardSlot& slot : card_slots) {
        names.push_back({&BoardWindow, slot.face_box, ControlKind::picture_box, ""});
        names.push_back({&BoardWindow, slot.cover_box, ControlKind::picture_box, slot.face_box});
        names.push_back(
            {&BoardWindow, slot.prize_label, ControlKind::transparent_label, slot.face_box});
    }
    return names;
}

TEST(BoardForms, EveryControlAHandlerNamesIsInItsWindow) {
    EXPECT_EQ(BoardWindow.name, board_window);
    EXPECT_EQ(PresetWindow.name, preset_window);
    for (const Named& n : named_by_handlers()) {
        const int i = control_index(*n.form, n.name);
        ASSERT_GE(i, 0) << n.form->name << " has no " << n.name;
        const ControlForm& c = n.form->controls[std::size_t(i)];
        EXPECT_EQ(c.kind, n.kind) << n.name;
        EXPECT_EQ(c.parent, n.parent) << n.name;
    }
}

TEST(BoardForms, EachCoverBoxIsBoundToTheDrawOfItsSlot) {
    for (const CardSlot& slot : card_slots) {
        int bound = 0;
        for (const Binding& b : BoardWindow.bindings)
            if (b.control == slot.cover_box && b.event == EventKind::left_press) {
                ++bound;
                EXPECT_EQ(b.bound, slot.number) << slot.cover_box;
            }
        EXPECT_EQ(bound, 1) << slot.cover_box;
    }
}

class BoardHandlers : public testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        ASSERT_FALSE(platform_init(forms, nullptr).has_value());
    }
};

TEST_F(BoardHandlers, SetupPutsThePicturesInPlaceAndRegistersF1BeforeTheBoardShows) {
    ASSERT_TRUE(open_window(BoardWindow));
    for (const CardSlot& slot : card_slots) {
        EXPECT_EQ(fake::picture({board_window, slot.face_box}), face_image) << slot.face_box;
        EXPECT_EQ(fake::picture({board_window, slot.cover_box}), cover_image) << slot.cover_box;
    }
    // Faces first, then covers, each in the slots' order.
    std::vector<std::string> pictures;
    for (const std::string& line : fake::log())
        if (line.find(" picture ") != std::string::npos)
            pictures.push_back(line.substr(line.find("picture ") + 8));
    std::vector<std::string> expected;
    for (const CardSlot& slot : card_slots)
        expected.emplace_back(slot.face_box);
    for (const CardSlot& slot : card_slots)
        expected.emplace_back(slot.cover_box);
    EXPECT_EQ(pictures, expected);

    ASSERT_EQ(fake::hot_key_registrations().size(), 1u);
    const auto& key = fake::hot_key_registrations()[0];
    EXPECT_EQ(key.owner, window_handle({board_window, ""}));
    EXPECT_EQ(key.receiver, window_handle({board_window, hotkey_receiver}));
    EXPECT_EQ(key.modifier_code, 0);
    EXPECT_EQ(key.key_code, 112);
    // Desktops that keep shortcuts per application find it again by this id
    // in the next run, and list it by the description.
    EXPECT_EQ(key.id, "open-preset");
    EXPECT_FALSE(key.description.empty());
    EXPECT_EQ(hotkey_id, 33001);
}

TEST_F(BoardHandlers, ARefusedHotKeyIsNotReported) {
    fake::refuse_hot_keys(true);
    ASSERT_TRUE(open_window(BoardWindow));
    EXPECT_EQ(hotkey_id, 0);
    EXPECT_TRUE(fake::messages().empty());
    EXPECT_TRUE(fake::is_open(board_window));
}

TEST_F(BoardHandlers, TheForumLinkHandsItsAddressToTheDesktop) {
    ASSERT_TRUE(open_window(BoardWindow));
    fake::press({board_window, forum_link});
    EXPECT_EQ(fake::opened_urls(), std::vector<std::string>{"https://www.velmora-forum.com/"});
}

TEST_F(BoardHandlers, ClosingTheBoardEndsTheProgramWithZero) {
    ASSERT_TRUE(open_window(BoardWindow));
    try {
        fake::close(board_window);
        FAIL() << "the program went on";
    } catch (const fake::ProgramEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
}

TEST_F(BoardHandlers, ANameTheBoardLacksFailsTheTest) {
    ASSERT_TRUE(open_window(BoardWindow));
    EXPECT_NONFATAL_FAILURE(get_text({board_window, "编辑框9"}), "has no control 编辑框9");
    EXPECT_NONFATAL_FAILURE(set_text({"BoradWindow", entry_list}, "x"), "no form of a window");
}

} // namespace
