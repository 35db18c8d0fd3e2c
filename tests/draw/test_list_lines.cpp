// A list read line by line on the real platform (the toolkit's own edit box
// and label, offscreen) gives the very entries that text_lines takes from
// the whole text that get_text converts, less its blank lines (is_blank_line):
// as many, each with the same bytes, whatever the toolkit holds (line
// separators typed with Shift+Enter, paragraph separators, lone CRs, white
// space of every kind, characters the encoding cannot take) and however the
// text got there (set whole, typed, edited, undone).
#include "platform/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr ControlForm list_controls[] = {
    {.name = "列表",
     .kind = ControlKind::edit_box,
     .parent = "",
     .width = 200,
     .height = 200,
     .text = "",
     .tab_stop = true},
    {.name = "标签",
     .kind = ControlKind::label,
     .parent = "",
     .left = 210,
     .width = 100,
     .height = 20,
     .text = ""},
};
const WindowForm list_window{
    .name = "ListWindow",
    .caption = "lists",
    .outer_width = 400,
    .outer_height = 300,
    .controls = list_controls,
    .bindings = {},
};
const WindowForm* const forms[] = {&list_window};

constexpr ControlRef edit_ref{"ListWindow", "列表"};
constexpr ControlRef label_ref{"ListWindow", "标签"};

template <typename Widget> Widget* widget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ListWindow"))
            return w->findChild<Widget*>();
    return nullptr;
}

// The UTF-16 units of a toolkit string, so that a failure shows what the box held.
std::string shown(const QString& s) {
    std::string out;
    char unit[8];
    for (const QChar c : s) {
        std::snprintf(unit, sizeof unit, "%04x ", c.unicode());
        out += unit;
    }
    return out.empty() ? "(empty)" : out;
}

// The control's filled lines, one by one, against the lines of its whole text
// that are not blank.
void expect_lines_as_split(ControlRef control, const std::string& what) {
    const Text whole = get_text(control);
    TextList entries;
    for (const std::string_view line : text_lines(whole))
        if (!is_blank_line(line))
            entries.emplace_back(line);
    EXPECT_EQ(text_is_blank(control), entries.empty())
        << what << "\nwhole: " << testing::PrintToString(whole);
    ASSERT_EQ(filled_line_count(control), entries.size())
        << what << "\nwhole: " << testing::PrintToString(whole);
    for (std::size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(filled_line(control, i), entries[i])
            << what << ", line " << i << "\nwhole: " << testing::PrintToString(whole);
    EXPECT_EQ(filled_line(control, entries.size()), "") << what << ", past the last line";
}

class ListLines : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_FALSE(platform_init(forms, nullptr).has_value());
        ASSERT_TRUE(open_window(list_window));
    }

    void SetUp() override {
        box = widget<QPlainTextEdit>();
        label = widget<QLabel>();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(label, nullptr);
        box->clear();
        box->document()->clearUndoRedoStacks();
    }

    QPlainTextEdit* box = nullptr;
    QLabel* label = nullptr;
};

// -- cases by name --------------------------------------------------------------------

struct LinesCase {
    const char* name;
    const char16_t* text; // set whole into the edit box and the label
    std::size_t lines;    // how many filled lines the edit box has
};

const LinesCase lines_cases[] = {
    {"Empty", u"", 0},
    {"OneLine", u"a", 1},
    {"FinalBreakAddsNoLine", u"a\nb\n", 2},
    {"EmptyLinesAreNoLines", u"\na\n\n\nb\n\n", 2},
    {"OnlyBreaks", u"\n\n\n", 0},
    {"SpacesAloneAreBlank", u"   ", 0},
    {"TabsAndIdeographicSpacesAreBlank", u"\t\u3000 \n\u3000\u3000\nx\n\t", 1},
    {"SpacesAroundAnEntryStay", u"  a\u3000\t\n \n", 1},
    // A CR before the break goes with it: the line before is blank.
    {"SpaceAndCrBeforeABreak", u" \r\nb", 1},
    {"ChineseAndFourByte", u"一等奖\n\U0001F600\n二等奖", 3},
    // Four bytes each in GB18030, from the two planes past the first.
    {"FourByteOutsideTheBmp", u"\U00020000\n\U0001F600 \U00020000\n", 2},
    {"CrLfAtTheEnd", u"a\r\nb\r\n", 2},
    // Shift+Enter's line separator breaks a line inside one block of the document.
    {"LineSeparatorInsideABlock", u"a\u2028b\u2028\u2028c\nd", 4},
    {"BlankLineBetweenLineSeparators", u"a\u2028 \u3000\u2028c", 2},
    {"ParagraphSeparator", u"a\u2029b", 2},
    // The document takes a lone CR as a paragraph's end; so does a CR LF.
    {"LoneCr", u"a\rb\r\nc", 3},
    {"LoneCrAtTheEnd", u"a\r", 1},
    {"LoneCrAlone", u"\r", 0},
    {"NonBreakingSpaceShowsAsSpace", u"a\u00A0b", 1},
    // The box's plain text shows it as a space; the label's text keeps it as
    // the character it is, which is no white space.
    {"NonBreakingSpaceAloneIsBlankInTheBox", u"\u00A0 \na", 1},
    // A high surrogate without its partner converts to nothing at the very end
    // of the text, and to the encoder's substitute anywhere else.
    {"LoneHighSurrogateAloneIsEmpty", u"\xD800", 0},
    {"LoneHighSurrogateLastIsNoLine", u"a\n\xD800", 1},
    {"SpaceAndLoneHighSurrogateLastIsBlank", u"a\n \u3000\xD800", 1},
    {"LoneHighSurrogateBeforeABreak", u"\xD800\nb", 2},
    {"SpaceAndLoneHighSurrogateBeforeABreak", u" \xD800\nb", 2},
    {"LoneLowSurrogate", u"\xDC00", 1},
    {"FrameMarksBreakLines", u"a\uFDD0b\uFDD1c", 3},
};

class NamedLines : public ListLines, public testing::WithParamInterface<LinesCase> {};

TEST_P(NamedLines, EditBoxAndLabelGiveTheSplitEntries) {
    const QString text = QString::fromUtf16(GetParam().text);
    box->setPlainText(text);
    EXPECT_EQ(filled_line_count(edit_ref), GetParam().lines);
    expect_lines_as_split(edit_ref, "edit box");
    label->setText(text);
    expect_lines_as_split(label_ref, "label");
}

INSTANTIATE_TEST_SUITE_P(Table, NamedLines, testing::ValuesIn(lines_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ListLines, ShiftEnterTypesALineSeparatorThatBreaksTheLine) {
    box->setPlainText(QStringLiteral("one\ntwo"));
    box->moveCursor(QTextCursor::End);
    for (const QString& typed : {QStringLiteral("x"), QStringLiteral("y")}) {
        QKeyEvent shift_enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
        QApplication::sendEvent(box, &shift_enter);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, typed);
        QApplication::sendEvent(box, &key);
    }
    ASSERT_EQ(box->document()->blockCount(), 2) << "Shift+Enter ended a block";
    ASSERT_TRUE(box->document()->lastBlock().text().contains(QChar(0x2028)));
    EXPECT_EQ(filled_line_count(edit_ref), 4u);
    EXPECT_EQ(filled_line(edit_ref, 2), "x");
    expect_lines_as_split(edit_ref, "after Shift+Enter");
    box->document()->undo();
    expect_lines_as_split(edit_ref, "undone");
}

// -- random lists -----------------------------------------------------------------------

// Pieces a random list is made of: text of every kind, and every kind of break.
const char16_t* const pieces[] = {
    u"a",      u"MM",     u" ",      u"  ",     u"一等奖", u"\U0001F600", u"\U00020000",
    u"\u00A0", u"\u3000", u"\t",     u"\uFFFD", u"\r",     u"\n",         u"\n",
    u"\n",     u"\r\n",   u"\u2028", u"\u2029", u"\xD800", u"\xDC00",     u"\uFDD0",
};

QString random_list(std::mt19937& random) {
    QString text;
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf16(pieces[piece(random)]);
    // Lists often end in one or two breaks.
    const int final_breaks = std::uniform_int_distribution<int>(0, 3)(random);
    if (final_breaks < 3)
        text += QString(final_breaks, QLatin1Char('\n'));
    return text;
}

TEST_F(ListLines, RandomListsSetWholeThenEditedAndUndone) {
    std::mt19937 random(17);
    for (int round = 0; round < 400; ++round) {
        const QString base = random_list(random);
        box->setPlainText(base);
        expect_lines_as_split(edit_ref, "set: " + shown(base));
        if (HasFatalFailure())
            return;
        QTextDocument* doc = box->document();
        doc->setUndoRedoEnabled(true);
        for (int step = 0; step < 4; ++step) {
            QTextCursor cursor(doc);
            const int size = doc->characterCount() - 1;
            std::uniform_int_distribution<int> at(0, size);
            cursor.setPosition(at(random));
            std::string what;
            if (step % 2 == 0) {
                const QString inserted = random_list(random).left(6);
                cursor.insertText(inserted);
                what = "inserted " + shown(inserted);
            } else {
                cursor.setPosition(at(random), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                what = "removed a piece";
            }
            expect_lines_as_split(edit_ref, what + " into " + shown(base));
            if (HasFatalFailure())
                return;
        }
        doc->undo();
        expect_lines_as_split(edit_ref, "undone, from " + shown(base));
        label->setText(base);
        expect_lines_as_split(label_ref, "label: " + shown(base));
        if (HasFatalFailure())
            return;
    }
}

// Through set_text as the program writes a list: GB18030 bytes, CR LF breaks,
// and the bytes of a line separator among them.
TEST_F(ListLines, RandomListsWrittenByTheProgram) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        QString list = random_list(random);
        // The program's texts hold no lone surrogates, and breaks are CR LF.
        list.remove(QChar(0xD800)).remove(QChar(0xDC00)).replace(QLatin1Char('\n'), "\r\n");
        QStringEncoder encoder("GB18030");
        const QByteArray bytes = encoder.encode(list);
        set_text(edit_ref, Text(bytes.constData(), std::size_t(bytes.size())));
        expect_lines_as_split(edit_ref, "written: " + shown(list));
        if (HasFatalFailure())
            return;
    }
}

// A long list with a few lines edited, line separators among them, keeps its
// count and lines right as the edits come and go.
TEST_F(ListLines, LongListEditedHereAndThere) {
    QString list;
    for (int i = 0; i < 2000; ++i)
        list += QStringLiteral("参加者 %1\n").arg(i);
    box->setPlainText(list);
    EXPECT_EQ(filled_line_count(edit_ref), 2000u);
    QTextDocument* doc = box->document();
    doc->setUndoRedoEnabled(true);
    QTextCursor cursor(doc->findBlockByNumber(700));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("\u2028extra"));
    EXPECT_EQ(filled_line_count(edit_ref), 2001u);
    EXPECT_EQ(filled_line(edit_ref, 701), "extra");
    expect_lines_as_split(edit_ref, "a line separator in line 700");
    doc->undo();
    EXPECT_EQ(filled_line_count(edit_ref), 2000u);
    expect_lines_as_split(edit_ref, "the separator undone");
    box->setPlainText(list + QStringLiteral("last"));
    EXPECT_EQ(filled_line_count(edit_ref), 2001u);
    EXPECT_EQ(filled_line(edit_ref, 2000), "last");
    expect_lines_as_split(edit_ref, "set whole again");
}

// Small edits anywhere in a long list with blank lines among its entries:
// each edit touches a few lines of many, so the box keeps what it knows of
// the others, and must still skip exactly the blank ones.
TEST_F(ListLines, LongListWithBlankLinesEditedHereAndThere) {
    const QString blanks[] = {QString(), QStringLiteral(" "), QStringLiteral("\u3000\t"),
                              QStringLiteral("\u00A0")};
    QString list;
    for (int i = 0; i < 2000; ++i)
        list += (i % 7 == 3 ? blanks[i % 4] : QStringLiteral("参加者 %1").arg(i)) + u'\n';
    box->setPlainText(list);
    EXPECT_EQ(filled_line_count(edit_ref), 2000u - 286u);
    QTextDocument* doc = box->document();
    doc->setUndoRedoEnabled(true);
    std::mt19937 random(5);
    for (int step = 0; step < 150; ++step) {
        QTextCursor cursor(doc);
        const int size = doc->characterCount() - 1;
        cursor.setPosition(std::uniform_int_distribution<int>(0, size)(random));
        std::string what;
        switch (step % 3) {
        case 0: {
            const QString inserted = random_list(random).left(5);
            cursor.insertText(inserted);
            what = "inserted " + shown(inserted);
            break;
        }
        case 1: {
            const int length = std::uniform_int_distribution<int>(1, 12)(random);
            cursor.setPosition(std::min(size, cursor.position() + length), QTextCursor::KeepAnchor);
            what = "removed " + shown(cursor.selectedText());
            cursor.removeSelectedText();
            break;
        }
        default:
            doc->undo();
            what = "undone";
        }
        expect_lines_as_split(edit_ref, what + " at step " + std::to_string(step));
        if (HasFatalFailure())
            return;
    }
}

// The white space is listed once, as bytes for the program's texts and as code
// points for the toolkit's strings: the two must be the same characters.
TEST(WhiteSpace, ItsBytesAreItsCodePointInGb18030) {
    for (const WhiteSpace& space : white_space) {
        const char32_t code_point = space.code_point;
        QStringEncoder encoder("GB18030");
        const QByteArray bytes = encoder.encode(QString::fromUcs4(&code_point, 1));
        EXPECT_EQ(std::string_view(bytes.constData(), std::size_t(bytes.size())), space.bytes)
            << "U+" << std::hex << std::uint32_t(code_point);
    }
}

TEST_F(ListLines, AControlThatIsNotThereHasNoLines) {
    const ControlRef missing{"ListWindow", "没有"};
    EXPECT_TRUE(text_is_blank(missing));
    EXPECT_EQ(filled_line_count(missing), 0u);
    EXPECT_EQ(filled_line(missing, 0), "");
    EXPECT_EQ(filled_line_count({"NoWindow", "列表"}), 0u);
}

} // namespace
