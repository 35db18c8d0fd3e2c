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
    static void restart() { fake::click({board_window, restart_button}); }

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

// GB18030 bytes written out: the ideographic space (U+3000) is A1 A1.
const Text ideographic_space = "\xA1\xA1";

const ListCase list_cases[] = {
    {"EntryListOnly", "i\r\nMMMMM", "", {"i", "MMMMM"}},
    {"PresetOverridesTheEntryList", "i\r\nMMMMM", "MM", {"MM"}},
    {"OneLineWithoutABreak", "MM", "", {"MM"}},
    {"OneLineWithAFinalBreak", "MM\r\n", "", {"MM"}},
    {"EmptyLinesAreNoEntries", "\r\nMM\r\n\r\n", "", {"MM"}},
    {"BlankLinesAmongEntriesAreNoEntries",
     "\r\ni\r\n \r\n\t\t\r\n" + ideographic_space + "\r\nMM\r\n\r\n",
     "",
     {"i", "MM"}},
    // What the operator typed, spaces around the name included.
    {"SpacesAroundAnEntryStay", "  MM \t\r\n \r\n" + ideographic_space, "", {"  MM \t"}},
    {"IdeographicSpacesAroundAnEntryStay",
     ideographic_space + "MM" + ideographic_space,
     "",
     {ideographic_space + "MM" + ideographic_space}},
    // A lone CR is a character of its line, which is then no blank line.
    {"SpaceAndLoneCrIsAnEntry", " \r", "", {" \r"}},
    {"BlankPresetLeavesTheEntryList", "i\r\nMM", "\r\n", {"i", "MM"}},
    {"PresetOfWhiteSpaceLeavesTheEntryList",
     "MM",
     " \t\r\n" + ideographic_space + "\r\n\r\n",
     {"MM"}},
    {"PresetWithBlankLinesGivesItsEntries", "i", "\r\n \r\nMM\r\n\t", {"MM"}},
    {"ChineseEntriesComeWhole",
     "\xD2\xBB\xB5\xC8\xBD\xB1\r\n\xB6\xFE\xB5\xC8\xBD\xB1",
     "",
     {"\xD2\xBB\xB5\xC8\xBD\xB1", "\xB6\xFE\xB5\xC8\xBD\xB1"}},
    // A1 as the second byte of a character, then A1 A2: no ideographic space.
    {"A1BytesThatAreNoSpace", "\xB0\xA1\xA1\xA2", "", {"\xB0\xA1\xA1\xA2"}},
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

// The entries are the lines that are not blank, numbered without the blank
// ones: the pick's number r, from the clock, is the r-th of them. Over many
// draws each of them wins, and nothing else does.
TEST_F(DrawHandlers, ThePickIsAmongTheEntriesAlone) {
    const std::vector<Text> entries{"a", " b", "c", "d\t"};
    type_entries("\r\n \r\na\r\n\r\n b\r\n\t\r\n" + ideographic_space + "\r\nc\r\nd\t\r\n \r\n");
    std::set<Text> drawn;
    for (int round = 0; round < 10; ++round) {
        for (int n = 1; n <= 6; ++n) {
            set_seed_offset(0);
            const std::uint32_t reseeded = fake::now() + 1400;
            press_egg(n);
            generator_seed(reseeded);
            const int r = random_between(1, int(entries.size()));
            EXPECT_EQ(fake::text(label(n)), entries[std::size_t(r - 1)]) << "draw at " << reseeded;
            drawn.insert(fake::text(label(n)));
        }
        restart();
    }
    EXPECT_EQ(drawn, std::set<Text>(entries.begin(), entries.end()));
}

// A million lines, all blank but the last: the press finds it an entry list,
// and every card shows that one entry, as typed.
TEST_F(DrawHandlers, AMillionLinesOfWhichOnlyTheLastIsAnEntry) {
    Text list;
    list.reserve(3000000);
    for (int i = 0; i < 1000000; ++i)
        list += i % 2 ? "\r\n" : " \r\n";
    list += " MM";
    type_entries(list);
    for (int n = 1; n <= 6; ++n) {
        press_egg(n);
        EXPECT_TRUE(opened(n)) << "card " << n;
        EXPECT_EQ(fake::text(label(n)), " MM") << "card " << n;
    }
    EXPECT_TRUE(fake::messages().empty());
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

// An entry list with no entry gets the message and nothing else, whatever
// the preset list holds: no wait, no sound, every egg whole, no label written.
struct BlankCase {
    const char* name;
    Text entries;
};

const BlankCase blank_cases[] = {
    {"Empty", ""},
    {"OneLineBreak", "\r\n"},
    {"OnlyLineBreaks", "\r\n\r\n\r\n"},
    {"OnlySpaces", "   "},
    {"SpacesTabsAndIdeographicSpaces", " \t\r\n" + ideographic_space + " \r\n\t\t"},
};

class BlankEntryList : public DrawHandlers, public testing::WithParamInterface<BlankCase> {};

TEST_P(BlankEntryList, ShowsTheMessageAndChangesNothing) {
    type_entries(GetParam().entries);
    type_preset("MM"); // the preset alone does not make a draw possible
    press_egg(2);
    EXPECT_EQ(fake::messages(), std::vector<std::string>{"信息：|请输入抽奖内容"});
    EXPECT_EQ(fake::now(), start) << "no wait";
    EXPECT_EQ(fake::sounds_played(), 0);
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(egg_whole(n)) << "card " << n;
    EXPECT_EQ(fake::find({"text", slot(2).prize_label}), -1);
    EXPECT_EQ(fake::text(label(2)), "");
}

INSTANTIATE_TEST_SUITE_P(Lists, BlankEntryList, testing::ValuesIn(blank_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DrawHandlers, AnOpenCardIgnoresPresses) {
    type_entries("MM");
    press_egg(5);
    const std::size_t lines = fake::log().size();
    press_egg(5);
    EXPECT_EQ(fake::log().size(), lines) << "nothing ran";
    EXPECT_EQ(fake::sounds_played(), 1);
}

// -- lists changed during the waits ------------------------------------------------

// The entry list emptied or blanked during the waits, with no preset entry:
// the card opens with an empty label, over what an earlier draw left there,
// and the message is not shown, the test of the press being past.
TEST_F(DrawHandlers, EntryListEmptiedOrBlankedDuringTheWaitsOpensAnEmptyCard) {
    // (the entry list during the waits, the preset list)
    const std::vector<std::pair<Text, Text>> cases{
        {"", ""},
        {"\r\n", ""},
        {" \r\n\t\r\n" + ideographic_space, ""},
        {"\r\n\r\n", " \r\n"},
    };
    int n = 1;
    for (const auto& [during, preset] : cases) {
        type_entries("MMMMM");
        type_preset(preset);
        press_egg(n);
        ASSERT_EQ(fake::text(label(n)), "MMMMM");
        restart();
        fake::at(300, [during = during] { type_entries(during); });
        press_egg(n);
        EXPECT_TRUE(opened(n)) << "card " << n;
        EXPECT_EQ(fake::text(label(n)), "") << "card " << n;
        ++n;
    }
    EXPECT_TRUE(fake::messages().empty());
}

// A list typed into inside the 1200 ms wait: the card shows what the lists hold
// when the wait is over.
enum class ListTyped { entries, preset };

struct WaitsCase {
    const char* name;
    Text preset_before;
    ListTyped typed;
    Text typed_during;
    Text shown;
};

const WaitsCase waits_cases[] = {
    {"PresetArrivingOverrides", "", ListTyped::preset, "MM", "MM"},
    {"NewEntryListIsTheOneDrawn", "", ListTyped::entries, "i", "i"},
    {"PresetEmptiedLeavesTheEntryList", "MM", ListTyped::preset, "", "MMMMM"},
};

class ListsAfterTheWaits : public DrawHandlers, public testing::WithParamInterface<WaitsCase> {};

TEST_P(ListsAfterTheWaits, AreTheOnesDrawnFrom) {
    const WaitsCase& row = GetParam();
    type_entries("MMMMM");
    type_preset(row.preset_before);
    fake::at(1300, [&row] {
        if (row.typed == ListTyped::preset)
            type_preset(row.typed_during);
        else
            type_entries(row.typed_during);
    });
    press_egg(3);
    EXPECT_EQ(fake::text(label(3)), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListsAfterTheWaits, testing::ValuesIn(waits_cases),
                         [](const auto& row) { return std::string(row.param.name); });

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

// A press on an egg whose draw is running is that draw's press again (the
// second press of a double-click, an impatient operator, the egg brought back
// by the restart): no second animation, sound or pick. The card opens once,
// 1400 ms after the first press, with one entry.
struct AgainCase {
    const char* name;
    std::vector<std::uint32_t> presses; // ms after the first press
    bool restart_first;                 // the restart, at 500 ms
};

const AgainCase again_cases[] = {
    {"DoubleClickInTheShortWait", {150}, false},
    {"RightAwayAndInTheShortWait", {1, 100, 199}, false},
    {"InTheLongWait", {200, 900, 1399}, false},
    {"AfterTheRestartBroughtTheEggBack", {600, 1000}, true},
};

class PressedAgain : public DrawHandlers, public testing::WithParamInterface<AgainCase> {};

TEST_P(PressedAgain, OneDrawOneEntry) {
    type_entries("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh");
    if (GetParam().restart_first)
        fake::at(500, [] { restart(); });
    for (const std::uint32_t ms : GetParam().presses)
        fake::at(ms, [] { press_egg(6); });
    const std::size_t before = moments("picture", slot(6).cover_box).size();
    press_egg(6);
    const std::size_t restarts = GetParam().restart_first ? 1 : 0;
    EXPECT_EQ(moments("picture", slot(6).cover_box).size() - before, 1 + restarts)
        << "one animation, and the restart's cover";
    EXPECT_EQ(fake::sounds_played(), 1);
    EXPECT_EQ(moments("text", slot(6).prize_label), std::vector<long>{1400});
    EXPECT_EQ(moments("visible " + std::string(slot(6).cover_box) + " 0"), std::vector<long>{1400});
    EXPECT_TRUE(opened(6));
    // The entry is the one the clock picks at 1400 ms.
    generator_seed(start + 1400);
    const char expected = char('a' + random_between(1, 8) - 1);
    EXPECT_EQ(fake::text(label(6)), std::string(1, expected));
}

INSTANTIATE_TEST_SUITE_P(Moments, PressedAgain, testing::ValuesIn(again_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// The egg is free again once its draw has ended, on every way it ends.
TEST_F(DrawHandlers, AnEggDrawsAgainOnceItsDrawHasEnded) {
    press_egg(4); // the message, no draw
    type_entries("MM");
    press_egg(4);
    EXPECT_TRUE(opened(4)) << "after the message";
    restart();
    type_entries("i");
    press_egg(4);
    EXPECT_EQ(fake::text(label(4)), "i") << "after a draw and the restart";
    EXPECT_EQ(fake::sounds_played(), 2);
}

// Presses on other eggs during a draw still start their own draws inside it,
// the one whose egg is pressed again during its own draw too.
TEST_F(DrawHandlers, PressesOnOtherEggsStillNest) {
    type_entries("MM");
    fake::at(100, [] { press_egg(2); });
    fake::at(150, [] { press_egg(1); }); // inside 2's draw, 1's draw still running
    fake::at(200, [] { press_egg(3); }); // inside 2's draw
    press_egg(1);
    // 3 runs to its end inside 2's short wait, 2 then inside 1's.
    EXPECT_EQ(moment("visible", slot(3).cover_box), 1600);
    EXPECT_EQ(moment("visible", slot(2).cover_box), 2800);
    EXPECT_EQ(moment("visible", slot(1).cover_box), 4000);
    EXPECT_EQ(fake::sounds_played(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(fake::text(label(n)), "MM") << "card " << n;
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

// An auto-clicker on every egg, one press a millisecond in turn: each egg's
// first press starts its draw, every later one lands in a running draw of its
// card and does nothing, so no more than six draws ever stand in one another.
TEST_F(DrawHandlers, AnAutoClickerOnEveryEggDrawsEachCardOnce) {
    type_entries("MM");
    constexpr int presses = 3000;
    for (int i = 1; i < presses; ++i)
        fake::at(std::uint32_t(i), [i] { press_egg(1 + i % 6); });
    std::vector<std::size_t> set_up;
    for (int n = 1; n <= 6; ++n)
        set_up.push_back(moments("picture", slot(n).cover_box).size());
    press_egg(1);
    EXPECT_EQ(fake::sounds_played(), 6);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(moments("picture", slot(n).cover_box).size() - set_up[std::size_t(n - 1)], 1u)
            << "card " << n;
        EXPECT_EQ(moments("text", slot(n).prize_label).size(), 1u) << "card " << n;
        EXPECT_TRUE(opened(n)) << "card " << n;
        EXPECT_EQ(fake::text(label(n)), "MM") << "card " << n;
    }
    // Eggs 2 to 6, pressed at 1 to 5 ms, each inside the one before: the
    // innermost, 6, opens first, at 1405 ms; the outer ones follow as their
    // waits run out, and egg 1 last.
    EXPECT_EQ(moment("visible", slot(6).cover_box), 1405);
    for (int n = 1; n < 6; ++n)
        EXPECT_LT(fake::find({"visible", slot(n + 1).cover_box}),
                  fake::find({"visible", slot(n).cover_box}))
            << "card " << n + 1 << " before card " << n;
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
