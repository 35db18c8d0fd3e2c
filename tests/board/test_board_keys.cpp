// The board's key rules, focus memory and control texts on the real platform:
// the board is built from its form as the program builds it, and every key
// comes through the X server from xdotool while the board handles events.
#include "board/board.h"
#include "platform/window.h"
#include "preset/preset.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStringEncoder>
#include <QTextCursor>
#include <QWidget>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};

constexpr std::string_view entry_box = entry_list;
constexpr std::string_view preset_box = preset_list;
constexpr std::string_view slot1_cover = card_slots[0].cover_box;

QString qname(std::string_view name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QWidget* board() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("BoardWindow") && w->isVisible())
            return w;
    return nullptr;
}

QWidget* control(std::string_view name) {
    QWidget* b = board();
    return b ? b->findChild<QWidget*>(qname(name)) : nullptr;
}

// The form name of the control with the keyboard focus, "<none>" without one.
std::string focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : std::string("<none>");
}

// A text's bytes in hex, so that a failed comparison shows what differs.
std::string hex(const Text& text) {
    std::string out;
    char byte[4];
    for (const unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02x ", c);
        out += byte;
    }
    return out.empty() ? "(empty)" : out;
}

// A row's name as a test's name: "U+1F600, outside GBK" reports as
// U_1F600_outside_GBK.
std::string case_name(std::string_view prose) {
    std::string name;
    for (const char c : prose) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// A row of a table of cases: it has a name.
template <class Row>
concept NamedRow =
    std::is_convertible_v<decltype(std::declval<const Row&>().name), std::string_view>;

// A row prints as its name in the test's report, not as its bytes.
template <NamedRow Row> void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

bool handle_events_until(const std::function<bool()>& done, int timeout_ms = 3000) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (done())
            return true;
        wait_handling_events(10);
    }
    return done();
}

// Runs a program to its end while the board goes on handling events (the
// window manager's focus messages among them); its standard output.
QString run(const QString& program, const QStringList& args) {
    QProcess proc;
    proc.start(program, args);
    if (!proc.waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    handle_events_until([&] { return proc.state() == QProcess::NotRunning; }, 20000);
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit) << program.toStdString();
    EXPECT_EQ(proc.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString();
    return QString::fromUtf8(proc.readAllStandardOutput());
}

void keys(const QStringList& names) {
    run(QStringLiteral("xdotool"), QStringList{"key", "--delay", "30"} + names);
}

void type(const QString& text) {
    run(QStringLiteral("xdotool"), {"type", "--delay", "30", "--", text});
}

// xdotool types a character missing from the keymap by binding it to a spare
// key for that one press and unbinding it right after; the toolkit may read the
// keymap only once it is unbound again and lose the character. Binding the
// characters for good beforehand leaves xdotool nothing to rebind.
void bind_characters(const QString& text) {
    QStringList spare;
    for (const QString& line : run(QStringLiteral("xmodmap"), {"-pke"}).split('\n')) {
        const QStringList parts = line.simplified().split(' ');
        if (parts.size() == 3 && parts[0] == QLatin1String("keycode") && parts[2] == "=" &&
            parts[1].toInt() > 8)
            spare << parts[1];
    }
    QStringList bound, args;
    for (const char32_t c : text.toUcs4()) {
        const QString keysym = QStringLiteral("U%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        if (c < 0x80 || bound.contains(keysym))
            continue;
        // One spare key stays free for whatever xdotool still needs.
        ASSERT_GT(spare.size(), 1) << "no spare key left for " << keysym.toStdString();
        args << "-e" << QStringLiteral("keycode %1 = %2 %2").arg(spare.takeFirst(), keysym);
        bound << keysym;
    }
    if (args.isEmpty())
        return;
    run(QStringLiteral("xmodmap"), args);
    // The toolkit reads the new keymap when its notice arrives.
    wait_handling_events(300);
}

void activate(QWidget* window) {
    run(QStringLiteral("xdotool"),
        {"windowactivate", "--sync", QString::number(qulonglong(window->winId()))});
}

// Puts the focus on a control the way the operator does: from the entry list,
// Tab until the control has it.
void tab_to(std::string_view name) {
    control(entry_box)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(handle_events_until([] { return focused() == entry_box; })) << focused();
    for (int i = 0; i < 3 && focused() != name; ++i) {
        const std::string before = focused();
        keys({"Tab"});
        ASSERT_TRUE(handle_events_until([&] { return focused() != before; })) << focused();
    }
    ASSERT_EQ(focused(), name);
}

// The control that had the focus when the board was first activated, taken
// before any test can move it.
std::string first_focus;

class BoardEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const auto failure = platform_init(forms, nullptr);
        ASSERT_FALSE(failure.has_value()) << failure->reason;
        ASSERT_TRUE(open_window(BoardWindow));
        ASSERT_NE(board(), nullptr);
        // The window manager gives a new window the focus; the board takes it.
        ASSERT_TRUE(handle_events_until([] { return board()->isActiveWindow(); }, 10000))
            << "the board never became active";
        handle_events_until([] { return focused() != "<none>"; });
        first_focus = focused();
    }
};

class BoardKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!board()->isActiveWindow())
            activate(board());
        ASSERT_TRUE(handle_events_until([] { return board()->isActiveWindow(); }));
        set_text({BoardWindow.name, entry_box}, {});
        set_text({BoardWindow.name, preset_box}, {});
    }
};

TEST(BoardFocus, FirstActivationPutsTheFocusOnTheEntryList) {
    EXPECT_EQ(first_focus, entry_box);
}

TEST_F(BoardKeys, TabAndShiftTabCycleTheTwoListsAndTheButton) {
    ASSERT_NO_FATAL_FAILURE(tab_to(entry_box));
    const struct {
        const char* key;
        std::string_view then;
    } steps[] = {
        {"Tab", preset_box},
        {"Tab", restart_button},
        {"Tab", entry_box},
        {"shift+Tab", restart_button},
        {"shift+Tab", preset_box},
        {"shift+Tab", entry_box},
        {"shift+ISO_Left_Tab", restart_button},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + std::string(step.then));
        keys({step.key});
        EXPECT_TRUE(handle_events_until([&] { return focused() == step.then; })) << focused();
    }
    // Tab moved the focus and wrote nothing.
    EXPECT_EQ(get_text({BoardWindow.name, entry_box}), "");
    EXPECT_EQ(get_text({BoardWindow.name, preset_box}), "");
}

TEST_F(BoardKeys, EnterOnTheButtonDoesNothingAndTheSpaceBarPressesIt) {
    ASSERT_NO_FATAL_FAILURE(tab_to(restart_button));
    set_text({BoardWindow.name, entry_box}, "a");
    set_visible({BoardWindow.name, slot1_cover}, false);
    wait_handling_events(50);
    ASSERT_FALSE(control(slot1_cover)->isVisible());

    // Keys arrive in order: once Tab has moved the focus, both Enters were handled.
    keys({"Return", "KP_Enter", "Tab"});
    ASSERT_TRUE(handle_events_until([] { return focused() == entry_box; })) << focused();
    EXPECT_FALSE(control(slot1_cover)->isVisible()) << "Enter restarted the board";
    EXPECT_EQ(get_text({BoardWindow.name, entry_box}), "a");
    EXPECT_EQ(get_text({BoardWindow.name, preset_box}), "");

    keys({"shift+Tab"});
    ASSERT_TRUE(handle_events_until([] { return focused() == restart_button; })) << focused();
    keys({"space"});
    EXPECT_TRUE(handle_events_until([] { return control(slot1_cover)->isVisible(); }))
        << "the space bar did not restart the board";
    EXPECT_EQ(focused(), restart_button);
    EXPECT_EQ(get_text({BoardWindow.name, entry_box}), "a");
}

// Another client's window, to take the activation away from the board.
struct FocusThief {
    QProcess proc;
    QString id;
    FocusThief() {
        proc.start(QStringLiteral("xev"), {"-name", "focusthief", "-event", "keyboard"});
        if (proc.waitForStarted(5000))
            id = run(QStringLiteral("xdotool"), {"search", "--sync", "--name", "^focusthief$"})
                     .split('\n', Qt::SkipEmptyParts)
                     .value(0);
    }
    ~FocusThief() {
        proc.kill();
        proc.waitForFinished(5000);
    }
};

enum class ComeBack { window_manager, title_bar_click };

struct FocusReturnCase {
    const char* name;
    std::string_view control;
    ComeBack way;
};

const FocusReturnCase focus_return_cases[] = {
    {"preset_list_activated_by_the_window_manager", preset_box, ComeBack::window_manager},
    {"button_activated_by_the_window_manager", restart_button, ComeBack::window_manager},
    {"entry_list_activated_by_the_window_manager", entry_box, ComeBack::window_manager},
    {"preset_list_title_bar_click", preset_box, ComeBack::title_bar_click},
    {"button_title_bar_click", restart_button, ComeBack::title_bar_click},
    {"entry_list_title_bar_click", entry_box, ComeBack::title_bar_click},
};

class FocusReturn : public BoardKeys, public ::testing::WithParamInterface<FocusReturnCase> {};

TEST_P(FocusReturn, TheFocusComesBackToTheControlThatHadIt) {
    const FocusReturnCase& row = GetParam();
    FocusThief thief;
    ASSERT_FALSE(thief.id.isEmpty());
    // The new window took the activation.
    activate(board());
    ASSERT_TRUE(handle_events_until([] { return board()->isActiveWindow(); }));

    ASSERT_NO_FATAL_FAILURE(tab_to(row.control));
    run(QStringLiteral("xdotool"), {"windowactivate", "--sync", thief.id});
    ASSERT_TRUE(handle_events_until([] { return !board()->isActiveWindow(); }));
    EXPECT_EQ(focused(), "<none>");
    if (row.way == ComeBack::window_manager) {
        activate(board());
    } else {
        const QRect frame = board()->frameGeometry();
        run(QStringLiteral("xdotool"), {"mousemove", QString::number(frame.center().x()),
                                        QString::number(frame.top() + 8), "click", "1"});
    }
    ASSERT_TRUE(handle_events_until([] { return board()->isActiveWindow(); }));
    EXPECT_TRUE(handle_events_until([&] { return focused() == row.control; })) << focused();
}

INSTANTIATE_TEST_SUITE_P(Ways, FocusReturn, testing::ValuesIn(focus_return_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// The texts of the form reach the controls unchanged, and come back in the
// program's own encoding with CR LF.
struct FormTextCase {
    const char* name;
    std::string_view control;
    Text text;
};

const FormTextCase form_text_cases[] = {
    {"caption", "", ""}, // the caption: the title bar shows nothing
    {"restart_button", restart_button, " \xd6\xd8            \xbf\xaa"},
    {"forum_link", forum_link, "\xbd\xf8\xc8\xebVelmora\xc2\xdb\xcc\xb3"},
    {"vertical_banner", "透明标签654",
     "\xd5\xe2\r\n\r\n\xc0\xef\r\n\r\n\xca\xe4\r\n\r\n\xc8\xeb\r\n\r\n\xb3\xe9\r\n\r\n\xbd\xb1"
     "\r\n\r\n\xc4\xda\r\n\r\n\xc8\xdd\r\n\r\n\xa3\xac\r\n\r\n\xd2\xbb\r\n\r\n\xd0\xd0\r\n\r\n"
     "\xce\xaa\r\n\r\n\xd2\xbb\r\n\r\n\xb8\xf6"},
    {"instructions", "透明标签65",
     "\xc4\xda\xb6\xa8\xb3\xe9\xbd\xb1\xc4\xda\xc8\xdd\r\n\xca\xe4\xc8\xeb\xc4"
     "\xda\xc8\xdd\xd6\xbb\xbb"
     "\xe1\xb4\xd3\xd5\xe2\xc0\xef\xb3\xe9\xc8\xa1\r\n\xb2\xbb\xca\xe4\xc8\xeb"
     "\xc4\xda\xc8\xdd\xbe"
     "\xcd\xbb\xe1\xb4\xd3\xc1\xed\xd2\xbb\xb8\xf6\xb3\xe9\xc8\xa1\r\n"},
    {"preset_caption", "标签1", "\xb1\xea\xc7\xa9"},
    // Nothing shows in a card until a draw writes its label.
    {"card_1", "透明标签1", ""},
    {"card_2", "透明标签2", ""},
    {"card_3", "透明标签3", ""},
    {"card_4", "透明标签4", ""},
    {"card_5", "透明标签5", ""},
    {"card_6", "透明标签6", ""},
};

class FormText : public ::testing::TestWithParam<FormTextCase> {};

TEST_P(FormText, IsTheProgramsOwnByteForByte) {
    EXPECT_EQ(hex(get_text({BoardWindow.name, GetParam().control})), hex(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(BoardForm, FormText, testing::ValuesIn(form_text_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A prize label cuts a long entry off at its lower edge: however long the entry,
// the card looks as it does with only the entry's first few hundred
// characters, which already fill the label.
struct LongEntryRow {
    const char* name;
    const char* lead; // UTF-8, once
    const char* unit; // UTF-8, repeated
    int whole, beginning;
};

const LongEntryRow long_entry_rows[] = {
    {"a word of a million letters", "", "M", 1'000'000, 600},
    {"Chinese words", "", "一等奖 ", 100'000, 150},
    {"digits", "", "0123456789", 100'000, 60},
    {"short enough to be laid out whole, many lines", "", "MM ", 1'500, 200},
    {"characters outside the BMP", "", "\U0001F600", 20'000, 300},
    {"characters outside the BMP, one place on", "M", "\U0001F600", 20'000, 300},
    {"letters with a combining accent", "", "e\u0301", 20'000, 300},
};

// The first card, its cover taken off for the test and put back after it.
class LongEntry : public ::testing::TestWithParam<LongEntryRow> {
  protected:
    const ControlRef cover{BoardWindow.name, slot1_cover},
        label{BoardWindow.name, card_slots[0].prize_label};
    void SetUp() override { set_visible(cover, false); }
    void TearDown() override {
        set_text(label, {});
        set_visible(cover, true);
    }
    // The card showing text.
    QImage card(const Text& text) {
        set_text(label, text);
        wait_handling_events(20);
        return control(card_slots[0].face_box)->grab().toImage();
    }
};

// The row's unit repeated times times after its lead, as GB18030.
Text long_entry(const LongEntryRow& row, int times) {
    QString text = QString::fromUtf8(row.lead);
    const QString once = QString::fromUtf8(row.unit);
    text.reserve(text.size() + once.size() * times);
    for (int i = 0; i < times; ++i)
        text += once;
    QStringEncoder gb18030("GB18030");
    const QByteArray bytes = gb18030.encode(text);
    return Text(bytes.constData(), std::size_t(bytes.size()));
}

TEST_P(LongEntry, LooksAsItsBeginningDoes) {
    const LongEntryRow& row = GetParam();
    const QImage beginning = card(long_entry(row, row.beginning));
    EXPECT_TRUE(card(long_entry(row, row.whole)) == beginning);
}

INSTANTIATE_TEST_SUITE_P(BoardForm, LongEntry, testing::ValuesIn(long_entry_rows),
                         [](const auto& row) { return case_name(row.param.name); });

// The two edit boxes, each named for the report.
struct EditBox {
    const char* name;
    std::string_view control;
};

const EditBox edit_boxes[] = {{"entry_list", entry_box}, {"preset_list", preset_box}};

// A case for each box and row: entry_list_Chinese, preset_list_Chinese, ...
template <class Row>
std::string box_and_row(const testing::TestParamInfo<std::tuple<EditBox, Row>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           case_name(std::get<1>(info.param).name);
}

// Texts the program writes into an edit box come back byte for byte.
struct SetTextRow {
    const char* name;
    Text text;
};

const SetTextRow set_text_rows[] = {
    {"empty", ""},
    {"one line", "abc"},
    {"lines with CR LF", "one\r\ntwo\r\nthree"},
    {"a final CR LF", "one\r\n"},
    {"only line breaks", "\r\n\r\n\r\n"},
    {"Chinese", "\xd6\xd0\xce\xc4\xb3\xe9\xbd\xb1"},
    {"Chinese and ASCII on two lines", "\xd2\xbb\xb5\xc8\xbd\xb1\xa3\xba\r\n\xd5\xc5\xc8\xfd"
                                       "42"},
    {"U+1F600, outside GBK", "\x94\x39\xfc\x36"},
    {"U+20000, outside GBK", "x\x95\x32\x82\x36y"},
    {"a line far wider than the box", Text(300, 'w')},
    {"leading and trailing spaces", "  padded  "},
};

class SetText : public BoardKeys,
                public ::testing::WithParamInterface<std::tuple<EditBox, SetTextRow>> {};

TEST_P(SetText, ComesBackFromGetText) {
    const auto& [box, row] = GetParam();
    set_text({BoardWindow.name, box.control}, row.text);
    wait_handling_events(20);
    EXPECT_EQ(hex(get_text({BoardWindow.name, box.control})), hex(row.text));
}

INSTANTIATE_TEST_SUITE_P(BoardKeys, SetText,
                         testing::Combine(testing::ValuesIn(edit_boxes),
                                          testing::ValuesIn(set_text_rows)),
                         box_and_row<SetTextRow>);

// The height in pixels that text takes in an edit box: from its first row with
// ink to its last.
int inked_height(std::string_view box) {
    const QImage shot = control(box)->grab().toImage();
    int first = -1, last = -1;
    for (int y = 3; y < shot.height() - 3; ++y)
        for (int x = 3; x < shot.width() - 3; ++x)
            if (qGray(shot.pixel(x, y)) < 100) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// A line pasted from the clipboard comes back whole, however long. A line of a
// few hundred characters wraps on screen; one far longer than anyone reads in
// the box stays on one line on screen (wrapping it would cost seconds to
// hours), and undoing and redoing answer at once too: a paste that large is
// kept out of the undo history, so both leave it as it is.
TEST_F(BoardKeys, APastedLineComesBackWholeHoweverLong) {
    const ControlRef entries{BoardWindow.name, entry_box};
    const auto paste = [&](const Text& line) {
        QGuiApplication::clipboard()->setText(
            QString::fromLatin1(line.data(), qsizetype(line.size())));
        keys({"ctrl+a", "ctrl+v"});
        EXPECT_TRUE(handle_events_until([&] { return get_text(entries).size() == line.size(); }));
        EXPECT_TRUE(get_text(entries) == line) << "the text that comes back is the line pasted";
    };
    control(entry_box)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(handle_events_until([] { return focused() == entry_box; })) << focused();

    const Text few_hundred(300, 'w');
    paste(few_hundred);
    EXPECT_GT(inked_height(entry_box), 200) << "wrapped on screen";

    const Text million(1'000'000, 'M');
    paste(million);
    EXPECT_LT(inked_height(entry_box), 30) << "one line on screen";
    keys({"ctrl+z"});
    wait_handling_events(100);
    EXPECT_TRUE(get_text(entries) == million) << "the paste is not undone";
    keys({"ctrl+shift+z"});
    wait_handling_events(100);
    EXPECT_TRUE(get_text(entries) == million) << "nor lost";

    paste(few_hundred);
    EXPECT_GT(inked_height(entry_box), 200) << "wrapped again once the long line is gone";
}

// A list of numbered lines, eight bytes each with its CR LF: tag, then the
// line's number in six digits.
Text numbered_lines(int count, char tag, int first = 0) {
    Text text;
    text.reserve(std::size_t(count) * 9);
    char line[16];
    for (int i = first; i < first + count; ++i) {
        std::snprintf(line, sizeof line, "%c%06d\r\n", tag, i);
        text += line;
    }
    return text;
}

QString as_qstring(const Text& ascii) {
    return QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
}

void paste_text(const Text& ascii) {
    QGuiApplication::clipboard()->setText(as_qstring(ascii));
    keys({"ctrl+v"});
}

QPlainTextEdit* entry_list() {
    return static_cast<QPlainTextEdit*>(control(entry_box));
}

// Selects the characters from..to of the entry list, as a drag of the mouse
// over them would.
void select_between(int from, int to) {
    QTextCursor cursor = entry_list()->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    entry_list()->setTextCursor(cursor);
}

// The lines as a draw reads them, one by one, against the list expected.
void expect_lines(const Text& expected, const std::string& what) {
    const ControlRef entries{BoardWindow.name, entry_box};
    std::vector<Text> lines;
    for (std::size_t at = 0; at < expected.size();) {
        const std::size_t end = expected.find("\r\n", at);
        Text line = expected.substr(at, end - at);
        if (!is_blank_line(line))
            lines.push_back(std::move(line));
        at = end == Text::npos ? expected.size() : end + 2;
    }
    EXPECT_TRUE(get_text(entries) == expected) << what << ": the whole text";
    ASSERT_EQ(filled_line_count(entries), lines.size()) << what;
    // The first, the last and a spread between them.
    for (std::size_t i = 0; i < lines.size(); i += 1 + lines.size() / 50)
        EXPECT_EQ(filled_line(entries, i), lines[i]) << what << ": line " << i;
    EXPECT_EQ(filled_line(entries, lines.size() - 1), lines.back()) << what << ": the last line";
}

// The undo history keeps ordinary edits, and pastes of a few thousand lines,
// but no edit of many thousand lines: undoing one of those would bring back a
// list that the operator cleared, or keep it in memory for nothing.
const Text few_lines = "one\r\ntwo";
const Text thousands = numbered_lines(3'000, 'b');          // 27,000 characters
const Text tens_of_thousands = numbered_lines(20'000, 'c'); // 180,000
// An edit is keys, "type:" and text, or "paste:" and the name of a list.
const std::map<QString, Text> pasted{{"thousands", thousands},
                                     {"tens_of_thousands", tens_of_thousands}};

struct UndoRow {
    const char* name;
    Text before;
    QStringList edit;
    Text after_undo;
};

const UndoRow undo_rows[] = {
    {"typing is undone", few_lines, {"type:xyz"}, few_lines},
    {"a new line is undone", few_lines, {"Return"}, few_lines},
    {"typing over a few selected lines is undone", few_lines, {"ctrl+a", "type:q"}, few_lines},
    {"a paste of thousands of lines is undone", few_lines, {"paste:thousands"}, few_lines},
    {"clearing thousands of lines is undone", thousands, {"ctrl+a", "Delete"}, thousands},
    {"a paste of tens of thousands of lines stays",
     few_lines,
     {"paste:tens_of_thousands"},
     few_lines + tens_of_thousands},
    {"clearing tens of thousands of lines stays cleared",
     tens_of_thousands,
     {"ctrl+a", "Delete"},
     ""},
    {"replacing tens of thousands of lines stays replaced",
     tens_of_thousands,
     {"ctrl+a", "paste:thousands"},
     thousands},
    {"typing after a huge list was cleared is undone again",
     tens_of_thousands,
     {"ctrl+a", "Delete", "type:xyz"},
     ""},
};

class Undo : public BoardKeys, public ::testing::WithParamInterface<UndoRow> {};

TEST_P(Undo, KeepsOrdinaryEditsButNotEditsOfHugeLists) {
    const UndoRow& row = GetParam();
    const ControlRef entries{BoardWindow.name, entry_box};
    control(entry_box)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(handle_events_until([] { return focused() == entry_box; })) << focused();
    set_text(entries, row.before); // starts without a history
    keys({"ctrl+End"});
    for (const QString& step : row.edit) {
        if (step.startsWith(QLatin1String("type:")))
            type(step.mid(5));
        else if (step.startsWith(QLatin1String("paste:")))
            paste_text(pasted.at(step.mid(6)));
        else
            keys({step});
    }
    wait_handling_events(50);
    ASSERT_FALSE(get_text(entries) == row.before) << "the edit changed nothing";
    keys({"ctrl+z", "ctrl+z", "ctrl+z"});
    wait_handling_events(50);
    EXPECT_TRUE(get_text(entries) == row.after_undo)
        << get_text(entries).size() << " bytes, " << row.after_undo.size() << " expected";
}

INSTANTIATE_TEST_SUITE_P(BoardKeys, Undo, testing::ValuesIn(undo_rows),
                         [](const auto& row) { return case_name(row.param.name); });

// However a huge list is edited, the draw reads every line of it right: pasted
// whole, replaced, cut down in the middle (after which the box rebuilds its
// document, the caret staying where the cut was), pasted into.
TEST_F(BoardKeys, HugeListsReadRightAfterEveryEdit) {
    control(entry_box)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(handle_events_until([] { return focused() == entry_box; })) << focused();

    const Text first = numbered_lines(200'000, 'a');
    paste_text(first);
    expect_lines(first, "pasted into the empty list");

    const Text second = numbered_lines(30'000, 'b');
    keys({"ctrl+a"});
    paste_text(second);
    expect_lines(second, "replaced");

    // Lines 1,000 to 28,999 cut out, and a letter typed where they were.
    select_between(1'000 * 9 - 1'000, 29'000 * 9 - 29'000);
    keys({"Delete"});
    type("Z");
    const Text cut = numbered_lines(1'000, 'b') + "Z" + numbered_lines(1'000, 'b', 29'000);
    expect_lines(cut, "cut in the middle, a letter typed there");

    // Tens of thousands of lines pasted between the first two.
    select_between(7, 7);
    const Text inserted = numbered_lines(20'000, 'c');
    paste_text("\r\n" + inserted.substr(0, inserted.size() - 2));
    expect_lines(cut.substr(0, 7) + "\r\n" + inserted.substr(0, inserted.size() - 2) +
                     cut.substr(7),
                 "pasted between the first two lines");
}

// A large selection goes to X's primary selection without a copy: another
// program that asks for it gets it whole, as long as the list has not changed;
// copied with Ctrl+C, it stays on the clipboard whatever the list does next.
TEST_F(BoardKeys, ALargeSelectionIsReadWhenAskedFor) {
    const ControlRef entries{BoardWindow.name, entry_box};
    const Text list = numbered_lines(20'000, 'p');
    set_text(entries, list);
    control(entry_box)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(handle_events_until([] { return focused() == entry_box; })) << focused();
    QString as_shown = as_qstring(list);
    as_shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    keys({"ctrl+a"});
    EXPECT_EQ(run(QStringLiteral("xclip"), {"-o", "-selection", "primary"}), as_shown)
        << "the primary selection, read by another program";
    keys({"ctrl+c"});
    type("x"); // over the selection: the list is now one letter
    EXPECT_TRUE(get_text(entries) == "x");
    EXPECT_EQ(run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}), as_shown)
        << "the clipboard, after the list changed";
    QProcess primary;
    primary.start(QStringLiteral("xclip"), {"-o", "-selection", "primary"});
    ASSERT_TRUE(primary.waitForStarted(5000));
    handle_events_until([&] { return primary.state() == QProcess::NotRunning; }, 20000);
    EXPECT_EQ(primary.readAllStandardOutput(), QByteArray())
        << "the old selection is no longer offered once the list changed";
}

// What the operator types comes back as GB18030 bytes with CR LF line ends.
struct TypedRow {
    const char* name;
    QStringList keys; // typed text, or a key name after "key:"
    Text expected;
};

const TypedRow typed_rows[] = {
    {"ASCII", {"Abc 12"}, "Abc 12"},
    {"Return starts a new line", {"ab", "key:Return", "cd"}, "ab\r\ncd"},
    {"keypad Enter starts a new line too", {"ab", "key:KP_Enter", "cd"}, "ab\r\ncd"},
    {"Chinese", {QString::fromUtf8("中文抽奖")}, "\xd6\xd0\xce\xc4\xb3\xe9\xbd\xb1"},
    {"Chinese on two lines",
     {QString::fromUtf8("一等奖："), "key:Return", QString::fromUtf8("张三")},
     "\xd2\xbb\xb5\xc8\xbd\xb1\xa3\xba\r\n\xd5\xc5\xc8\xfd"},
    {"U+1F600, outside GBK", {QString::fromUtf8("\U0001F600")}, "\x94\x39\xfc\x36"},
    {"an empty last line", {"z", "key:Return"}, "z\r\n"},
};

class TypedText : public BoardKeys,
                  public ::testing::WithParamInterface<std::tuple<EditBox, TypedRow>> {
  protected:
    // Every character of every row, bound once for the whole suite.
    static void SetUpTestSuite() {
        QString typed;
        for (const TypedRow& row : typed_rows)
            typed += row.keys.join(QString());
        bind_characters(typed);
    }
};

TEST_P(TypedText, ComesBackAsGb18030WithCrLf) {
    const auto& [box, row] = GetParam();
    const ControlRef ref{BoardWindow.name, box.control};
    set_text(ref, {});
    control(box.control)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(handle_events_until([&] { return focused() == box.control; })) << focused();
    for (const QString& part : row.keys) {
        if (part.startsWith(QLatin1String("key:")))
            keys({part.mid(4)});
        else
            type(part);
    }
    handle_events_until([&] { return get_text(ref) == row.expected; });
    EXPECT_EQ(hex(get_text(ref)), hex(row.expected));
}

INSTANTIATE_TEST_SUITE_P(BoardKeys, TypedText,
                         testing::Combine(testing::ValuesIn(edit_boxes),
                                          testing::ValuesIn(typed_rows)),
                         box_and_row<TypedRow>);

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new BoardEnvironment);
    return RUN_ALL_TESTS();
}
