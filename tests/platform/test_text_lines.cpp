// Which lines of a list are blank, byte by byte as the program holds them
// (GB18030): the draws skip these lines, and the entry list of only such
// lines gets the message instead of a draw.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BlankCase {
    const char* name;
    std::string line;
    bool blank;
};

const BlankCase blank_cases[] = {
    {"Empty", "", true},
    {"Spaces", "   ", true},
    {"Tabs", "\t\t", true},
    {"IdeographicSpace", "\xA1\xA1", true},
    {"AllThreeMixed", " \xA1\xA1\t\xA1\xA1 ", true},
    {"Letter", "a", false},
    {"SpacesAroundAName", "  MM ", false},
    {"IdeographicSpacesAroundAName", "\xA1\xA1MM\xA1\xA1", false},
    // Not white space here: a CR (the break is CR LF, so a lone CR is a
    // character of its line), an LF, a vertical tab and a form feed.
    {"LoneCr", " \r", false},
    {"LoneLf", "\n", false},
    {"VerticalTabAndFormFeed", "\v\f", false},
    // The no-break space U+00A0 is four bytes in GB18030.
    {"NoBreakSpace", "\x81\x30\x84\x36", false},
    {"FullWidthComma", "\xA3\xAC", false},
    {"IdeographicComma", "\xA1\xA2", false},
    // A lead byte A1 alone at the end is no character of its own.
    {"LoneA1", "\xA1", false},
    {"SpaceThenLoneA1", " \xA1", false},
    // One ideographic space, then an A1 without its partner.
    {"ThreeA1Bytes", "\xA1\xA1\xA1", false},
    {"ZeroByte", std::string(1, '\0'), false},
};

class BlankLine : public testing::TestWithParam<BlankCase> {};

TEST_P(BlankLine, IsBlankOnlyWhenEveryCharacterIsWhiteSpace) {
    EXPECT_EQ(is_blank_line(GetParam().line), GetParam().blank);
}

INSTANTIATE_TEST_SUITE_P(Table, BlankLine, testing::ValuesIn(blank_cases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
