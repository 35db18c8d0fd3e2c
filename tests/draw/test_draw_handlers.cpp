// The draw's handlers, run_card_draw and reset_board, on the board built from
// its form over the fake platform: which list a draw takes, the empty list's
// message, lists changed during the waits, draws nested in one another's
// waits, the restart in the middle of a draw. The fake clock moves only
// through the waits, so every moment below is exact.
#include "board/board.h"
#include "draw/draw.h"
#include "draw/pick.h"
#include "media/assets.h"
#include "preset/preset.h"
#include "tests/platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t start = 1000;

const CardSlot& slot(int number) {
    return card_slots[std::size_t(number - 1)];
}

ControlRef cover(int number) {
    return {board_window, slot(number).cover_box};
}

ControlRef label(int number) {
    return {board_window, slot(number).prize_label};
}

class DrawHandlers : public testing::Test {
  protected:
    void SetUp() override {
        fake::reset(start);
        set_seed_offset(0);
        const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};
        ASSERT_FALSE(platform_init(forms, nullptr).has_value());
        ASSERT_TRUE(open_window(BoardWindow));
    }

    static void type_entries(const Text& text) { fake::type({board_window, entry_list}, text); }
    static void type_preset(const Text& text) { fake::type({board_window, preset_list}, text); }
    static void press_egg(int number) { fake::press(cover(number)); }
    static void restart() { fake::click({board_window, "按钮1"}); }

    // The egg stands whole: the cover box shows and holds the cover picture.
    static bool egg_whole(int number) {
        return fake::visible(cover(number)) && fake::picture(cover(number)) == cover_image;
    }
    static bool opened(int number) { return !fake::visible(cover(number)); }

    // When the log first says what of the control, in ms after the start; -1 when never.
    static long moment(std::string_view what, std::string_view control = {}) {
        const std::vector<long> all = moments(what, control);
        return all.empty() ? -1 : all.front();
    }
    static std::vector<long> moments(std::string_view what, std::string_view control = {}) {
        // The word as a whole, after its space; built by appending, since
        // GCC 12 at -O3 warns falsely (-Wrestrict) on " " + std::string.
        std::string word(" ");
        word += what;
        std::vector<long> found;
        for (const std::string& line : fake::log())
            if (line.find(word) != std::string::npos && line.find(control) != std::string::npos)
                found.push_back(std::stol(line) - long(start));
        return found;
    }
};

// -- which list a draw takes -------------------------------------------------------

struct ListCase {
    const char* name;
    Text entries;
    Text preset;
    std::set<Text> drawn; // what a card may show
};

const ListCase list_cases[] = {
    {"EntryListOnly", "i\r\nMMMMM", "", {"i", "MMMMM"}},
    {"PresetOverridesTheEntryList", "i\r\nMMMMM", "MM", {"MM"}},
    {"OneLineWithoutABreak", "MM", "", {"MM"}},
    {"OneLineWithAFinalBreak", "MM\r\n", "", {"MM"}},
    {"TwoFinalBreaksGiveAnEmptyLine", "MM\r\n\r\n", "", {"MM", ""}},
    {"OnlyLineBreaksGiveAnEmptyLabel", "\r\n\r\n\r\n", "", {""}},
    {"OnlySpacesAreAnEntry", "   ", "", {"   "}},
    {"PresetOfEmptyLinesGivesAnEmptyLabel", "MM", "\r\n\r\n", {""}},
    {"ChineseEntriesComeWhole",
     "\xD2\xBB\xB5\xC8\xBD\xB1\r\n\xB6\xFE\xB5\xC8\xBD\xB1",
     "",
     {"\xD2\xBB\xB5\xC8\xBD\xB1", "\xB6\xFE\xB5\xC8\xBD\xB1"}},
};

class WhichList : public DrawHandlers, public testing::WithParamInterface<ListCase> {};

TEST_P(WhichList, EveryCardShowsAnEntryOfTheChosenList) {
    type_entries(GetParam().entries);
    type_preset(GetParam().preset);
    for (int n = 1; n <= 6; ++n) {
        press_egg(n);
        EXPECT_TRUE(opened(n)) << "card " << n;
        EXPECT_EQ(GetParam().drawn.count(fake::text(label(n))), 1u)
            << "card " << n << " shows \"" << fake::text(label(n)) << "\"";
    }
    EXPECT_TRUE(fake::messages().empty());
    EXPECT_EQ(fake::text({board_window, entry_list}), GetParam().entries)
        << "lists are not used up";
    EXPECT_EQ(fake::text({board_window, preset_list}), GetParam().preset);
}

INSTANTIATE_TEST_SUITE_P(Lists, WhichList, testing::ValuesIn(list_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DrawHandlers, TheEntryIsTheOneTheClockPicksAfterBothWaits) {
    const std::vector<Text> entries{"a", "b", "c", "d", "e", "f", "g"};
    type_entries("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng");
    press_egg(3);
    // Pressed at 1000, reseeded at 2400 with seed_offset 0: the seed is 2400.
    generator_seed(start + 1400);
    const int r = 1 + generator_next() % 7;
    EXPECT_EQ(fake::text(label(3)), entries[std::size_t(r - 1)]);
    EXPECT_EQ(seed_offset(), ((start + 1400) & 0xFFu) + 100u);
}

// A draw converts no list whole: the press asks only whether the entry list is
// empty, and the pick counts the lines and takes the drawn one alone.
TEST_F(DrawHandlers, NoListIsReadWhole) {
    type_entries("a\r\nb\r\nc");
    type_preset("");
    press_egg(1);
    type_preset("x\r\ny");
    press_egg(2);
    fake::at(100, [] { type_entries(""); });
    press_egg(3);
    EXPECT_EQ(fake::text(label(1)).size(), 1u);
    EXPECT_EQ(fake::text(label(2)).size(), 1u);
    EXPECT_EQ(fake::whole_text_reads(), 0);
}

TEST_F(DrawHandlers, EveryLineOfALongListCanWin) {
    constexpr int lines = 40000;
    Text list;
    for (int i = 1; i <= lines; ++i)
        list += std::to_string(i) + "\r\n";
    type_entries(list);
    std::set<int> drawn;
    for (int round = 0; round < 20; ++round) {
        for (int n = 1; n <= 6; ++n) {
            press_egg(n);
            drawn.insert(std::stoi(fake::text(label(n))));
        }
        restart();
    }
    EXPECT_GE(*drawn.begin(), 1);
    EXPECT_LE(*drawn.rbegin(), lines);
    EXPECT_GT(*drawn.rbegin(), 32768) << "no line past 32768 was drawn in 120 draws";
}

TEST_F(DrawHandlers, EachCoverBoxDrawsItsOwnCard) {
    type_entries("MM");
    for (int n = 1; n <= 6; ++n) {
        press_egg(n);
        for (int m = 1; m <= 6; ++m) {
            EXPECT_EQ(opened(m), m <= n) << "after pressing egg " << n << ", card " << m;
            EXPECT_EQ(fake::text(label(m)), m <= n ? "MM" : "") << "card " << m;
        }
    }
}

// -- one draw from press to opening ----------------------------------------------

TEST_F(DrawHandlers, TheSequenceOfOneDraw) {
    type_entries("MM");
    press_egg(2);
    EXPECT_EQ(fake::picture(cover(2)), smash_animation) << "the egg smashes in place";
    EXPECT_EQ(moment("picture", slot(2).cover_box), 0);
    EXPECT_EQ(moment("sound"), 200);
    EXPECT_EQ(moment("visible", slot(2).cover_box), 1400);
    EXPECT_EQ(moment("text", slot(2).prize_label), 1400);
    EXPECT_EQ(fake::sounds_played(), 1);
    EXPECT_EQ(fake::text(label(2)), "MM");
    EXPECT_TRUE(fake::visible({board_window, slot(2).face_box})) << "the face box is untouched";
}

TEST_F(DrawHandlers, EmptyEntryListShowsTheMessageAndChangesNothing) {
    type_preset("MM"); // the preset alone does not make a draw possible
    press_egg(2);
    EXPECT_EQ(fake::messages(), std::vector<std::string>{"信息：|请输入抽奖内容"});
    EXPECT_EQ(fake::now(), start) << "no wait";
    EXPECT_EQ(fake::sounds_played(), 0);
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(egg_whole(n)) << "card " << n;
    EXPECT_EQ(fake::text(label(2)), "");
}

TEST_F(DrawHandlers, AnOpenCardIgnoresPresses) {
    type_entries("MM");
    press_egg(5);
    const std::size_t lines = fake::log().size();
    press_egg(5);
    EXPECT_EQ(fake::log().size(), lines) << "nothing ran";
    EXPECT_EQ(fake::sounds_played(), 1);
}

// -- lists changed during the waits ------------------------------------------------

TEST_F(DrawHandlers, EntryListEmptiedDuringTheWaitsOpensAnEmptyCard) {
    type_entries("MMMMM");
    fake::at(300, [] { type_entries(""); });
    press_egg(2);
    EXPECT_TRUE(opened(2));
    EXPECT_EQ(fake::text(label(2)), "");
    EXPECT_TRUE(fake::messages().empty()) << "the test of the empty list is not repeated";
}

TEST_F(DrawHandlers, TheListsAreReadAfterTheWaits) {
    // (what happens during the waits, what the card then shows)
    const std::vector<std::pair<std::function<void()>, Text>> cases{
        {[] { type_preset("MM"); }, "MM"},  // a preset arriving overrides
        {[] { type_entries("i"); }, "i"},   // a new entry list is the one drawn
        {[] { type_preset(""); }, "MMMMM"}, // a preset emptied leaves the entry list
    };
    int n = 1;
    for (const auto& [during, shown] : cases) {
        type_entries("MMMMM");
        type_preset(n == 3 ? "MM" : "");
        fake::at(1300, during); // inside the 1200 ms wait
        press_egg(n);
        EXPECT_EQ(fake::text(label(n)), shown) << "card " << n;
        ++n;
    }
}

// -- draws nested in one another's waits -------------------------------------------

TEST_F(DrawHandlers, SecondEggPressedInTheFirstWaitOpensFirst) {
    type_entries("MM");
    fake::at(100, [] { press_egg(2); });
    press_egg(1);
    // B runs to its end inside A's 200 ms wait; only then does A sound and wait.
    EXPECT_EQ(moment("visible", slot(2).cover_box), 1500);
    EXPECT_EQ(moment("visible", slot(1).cover_box), 2700);
    EXPECT_EQ(moments("sound"), (std::vector<long>{300, 1500}))
        << "B's, then A's when B has opened";
    EXPECT_EQ(fake::text(label(1)), "MM");
    EXPECT_EQ(fake::text(label(2)), "MM");
}

TEST_F(DrawHandlers, SecondEggPressedInTheLongWaitOpensFirstAndTheOtherRightAfter) {
    type_entries("MM");
    fake::at(500, [] { press_egg(2); });
    press_egg(1);
    // A's time ran out while B waited: A opens the moment B's run returns.
    EXPECT_EQ(moment("visible", slot(2).cover_box), 1900);
    EXPECT_EQ(moment("visible", slot(1).cover_box), 1900);
    EXPECT_LT(fake::find({"visible", slot(2).cover_box}),
              fake::find({"visible", slot(1).cover_box}));
}

TEST_F(DrawHandlers, SameEggTwiceSoundsTwiceAndKeepsTheFirstRunsEntry) {
    type_entries("MM");
    fake::at(100, [] { press_egg(6); }); // lands in the first run's 200 ms wait
    fake::at(1600, [] { type_entries("i"); });
    press_egg(6);
    EXPECT_EQ(fake::sounds_played(), 2);
    EXPECT_EQ(fake::find({"text", slot(6).prize_label, "MM"}),
              fake::find({"text", slot(6).prize_label}))
        << "the second run wrote first, from the list as it was then";
    EXPECT_EQ(fake::text(label(6)), "i") << "the first run ends last";
    EXPECT_TRUE(opened(6));
}

TEST_F(DrawHandlers, AnEmptyListMessageInsideAWaitLeavesTheOuterRunToFinish) {
    type_entries("MM");
    fake::at(400, [] {
        type_entries("");
        press_egg(5);
    });
    press_egg(3);
    EXPECT_EQ(fake::messages(), std::vector<std::string>{"信息：|请输入抽奖内容"});
    EXPECT_TRUE(egg_whole(5));
    EXPECT_TRUE(opened(3));
    EXPECT_EQ(fake::text(label(3)), "");
    EXPECT_EQ(fake::sounds_played(), 1);
}

TEST_F(DrawHandlers, PressesPastTheDeepestNestingDoNothingUntilADrawEnds) {
    type_entries("MM");
    // Egg 1 pressed every millisecond: each press lands in the first wait of the
    // draw before it, until the draws stand most_nested_draws deep.
    constexpr int presses = most_nested_draws + 50;
    for (int i = 1; i < presses; ++i)
        fake::at(std::uint32_t(i), [] { press_egg(1); });
    // The deepest draw, pressed at most_nested_draws - 1, opens card 1 at 1400 ms
    // after it and gives back one level: the press on egg 2 then starts a draw,
    // which fills that level again, so the press on egg 3 does nothing.
    const long deepest_opens = most_nested_draws - 1 + 1400;
    fake::at(std::uint32_t(deepest_opens + 100), [] { press_egg(2); });
    fake::at(std::uint32_t(deepest_opens + 101), [] { press_egg(3); });
    const std::size_t set_up = moments("picture", slot(1).cover_box).size();
    press_egg(1);

    EXPECT_EQ(moments("picture", slot(1).cover_box).size() - set_up, std::size_t(most_nested_draws))
        << "the presses past the deepest draw started nothing";
    EXPECT_EQ(moment("visible", slot(1).cover_box), deepest_opens);
    EXPECT_EQ(moments("picture", slot(2).cover_box).back(), deepest_opens + 100);
    EXPECT_TRUE(opened(2));
    EXPECT_EQ(fake::text(label(2)), "MM");
    EXPECT_TRUE(egg_whole(3)) << "pressed while the draws stood at the bound again";
    EXPECT_EQ(fake::sounds_played(), most_nested_draws + 1);
    EXPECT_TRUE(opened(1));
    EXPECT_EQ(fake::text(label(1)), "MM");

    // Every draw has ended: a press starts a draw again.
    press_egg(3);
    EXPECT_TRUE(opened(3));
    EXPECT_EQ(fake::text(label(3)), "MM");
}

TEST_F(DrawHandlers, ClosingTheBoardDuringAWaitEndsTheProgramBeforeTheCardOpens) {
    type_entries("MM");
    fake::at(500, [] { fake::close(board_window); });
    try {
        press_egg(1);
        FAIL() << "the program went on";
    } catch (const fake::ProgramEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
    EXPECT_EQ(fake::find({"visible", slot(1).cover_box}), -1);
    EXPECT_EQ(fake::find({"text", slot(1).prize_label}), -1);
}

// -- the restart ----------------------------------------------------------------

TEST_F(DrawHandlers, RestartCoversEveryCardAndKeepsLabelsListsAndTheGenerator) {
    type_entries("i");
    type_preset("MM");
    for (int n : {1, 4})
        press_egg(n);
    const std::uint32_t offset = seed_offset();
    const std::size_t before = fake::log().size();
    restart();
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(egg_whole(n)) << "card " << n;
    EXPECT_EQ(fake::text(label(1)), "MM") << "the label waits under its egg";
    EXPECT_EQ(fake::text({board_window, entry_list}), "i");
    EXPECT_EQ(fake::text({board_window, preset_list}), "MM");
    EXPECT_EQ(seed_offset(), offset);
    // All six pictures first, then all six shown, in the slots' order.
    std::vector<std::string> writes(fake::log().begin() + long(before), fake::log().end());
    ASSERT_EQ(writes.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NE(writes[i].find("picture " + std::string(card_slots[i].cover_box)),
                  std::string::npos);
        EXPECT_NE(writes[6 + i].find("visible " + std::string(card_slots[i].cover_box) + " 1"),
                  std::string::npos);
    }
}

TEST_F(DrawHandlers, RestartDuringASmashBringsEveryEggBackThenThatEggOpens) {
    type_entries("i");
    press_egg(1);
    bool all_back = false;
    fake::at(500, [&] {
        restart();
        all_back = true;
        for (int n = 1; n <= 6; ++n)
            all_back = all_back && egg_whole(n);
    });
    press_egg(6);
    EXPECT_TRUE(all_back);
    EXPECT_TRUE(opened(6)) << "the run goes on and hides its egg again";
    EXPECT_EQ(fake::text(label(6)), "i");
    EXPECT_TRUE(egg_whole(1));
}

} // namespace
