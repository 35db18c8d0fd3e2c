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
#include <QProcess>
#include <QStringEncoder>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace {

const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};

constexpr std::string_view entry_box = "编辑框1";
constexpr std::string_view preset_box = "编辑框2";
constexpr std::string_view restart_button = "按钮1";
constexpr std::string_view slot1_cover = "图片框4";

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

// Must run before any other test moves the focus.
TEST_F(BoardKeys, FirstActivationPutsTheFocusOnTheEntryList) {
    EXPECT_EQ(focused(), entry_box);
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

TEST_F(BoardKeys, TheFocusComesBackToTheControlThatHadIt) {
    FocusThief thief;
    ASSERT_FALSE(thief.id.isEmpty());
    // The new window took the activation.
    activate(board());
    ASSERT_TRUE(handle_events_until([] { return board()->isActiveWindow(); }));

    const QRect frame = board()->frameGeometry();
    const QString title_x = QString::number(frame.center().x());
    const QString title_y = QString::number(frame.top() + 8);
    const auto click_title_bar = [&] {
        run(QStringLiteral("xdotool"), {"mousemove", title_x, title_y, "click", "1"});
    };
    const struct {
        const char* how;
        std::function<void()> come_back;
    } ways[] = {
        {"activated by the window manager", [] { activate(board()); }},
        {"a click on the title bar", click_title_bar},
    };
    for (const auto& way : ways) {
        for (const std::string_view name : {preset_box, restart_button, entry_box}) {
            SCOPED_TRACE(std::string(name) + ", " + way.how);
            ASSERT_NO_FATAL_FAILURE(tab_to(name));
            run(QStringLiteral("xdotool"), {"windowactivate", "--sync", thief.id});
            ASSERT_TRUE(handle_events_until([] { return !board()->isActiveWindow(); }));
            EXPECT_EQ(focused(), "<none>");
            way.come_back();
            ASSERT_TRUE(handle_events_until([] { return board()->isActiveWindow(); }));
            EXPECT_TRUE(handle_events_until([&] { return focused() == name; })) << focused();
        }
    }
}

// The texts of the form reach the controls unchanged, and come back in the
// program's own encoding with CR LF.
TEST(BoardForm, TextsAreTheProgramsOwnByteForByte) {
    const struct {
        const char* control;
        Text text;
    } rows[] = {
        {"", ""}, // the caption: the title bar shows nothing
        {"按钮1", " \xd6\xd8            \xbf\xaa"},
        {"透明标签98", "\xbd\xf8\xc8\xebVelmora\xc2\xdb\xcc\xb3"},
        {"透明标签654",
         "\xd5\xe2\r\n\r\n\xc0\xef\r\n\r\n\xca\xe4\r\n\r\n\xc8\xeb\r\n\r\n\xb3\xe9\r\n\r\n\xbd\xb1"
         "\r\n\r\n\xc4\xda\r\n\r\n\xc8\xdd\r\n\r\n\xa3\xac\r\n\r\n\xd2\xbb\r\n\r\n\xd0\xd0\r\n\r\n"
         "\xce\xaa\r\n\r\n\xd2\xbb\r\n\r\n\xb8\xf6"},
        {"透明标签65", "\xc4\xda\xb6\xa8\xb3\xe9\xbd\xb1\xc4\xda\xc8\xdd\r\n\xca\xe4\xc8\xeb\xc4"
                       "\xda\xc8\xdd\xd6\xbb\xbb"
                       "\xe1\xb4\xd3\xd5\xe2\xc0\xef\xb3\xe9\xc8\xa1\r\n\xb2\xbb\xca\xe4\xc8\xeb"
                       "\xc4\xda\xc8\xdd\xbe"
                       "\xcd\xbb\xe1\xb4\xd3\xc1\xed\xd2\xbb\xb8\xf6\xb3\xe9\xc8\xa1\r\n"},
        {"标签1", "\xb1\xea\xc7\xa9"},
        // Nothing shows in a card until a draw writes its label.
        {"透明标签1", ""},
        {"透明标签2", ""},
        {"透明标签3", ""},
        {"透明标签4", ""},
        {"透明标签5", ""},
        {"透明标签6", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        EXPECT_EQ(hex(get_text({BoardWindow.name, row.control})), hex(row.text));
    }
}

// A prize label cuts a long entry off at its lower edge: however long the entry,
// the card looks as it does with only the entry's first few hundred
// characters, which already fill the label.
TEST(BoardForm, ALongEntryLooksAsItsBeginningDoes) {
    const ControlRef cover{BoardWindow.name, slot1_cover}, label{BoardWindow.name, "透明标签1"};
    const struct {
        const char* name;
        const char* lead; // UTF-8, once
        const char* unit; // UTF-8, repeated
        int whole, beginning;
    } rows[] = {
        {"a word of a million letters", "", "M", 1'000'000, 600},
        {"Chinese words", "", "一等奖 ", 100'000, 150},
        {"digits", "", "0123456789", 100'000, 60},
        {"short enough to be laid out whole, many lines", "", "MM ", 1'500, 200},
        {"characters outside the BMP", "", "\U0001F600", 20'000, 300},
        {"characters outside the BMP, one place on", "M", "\U0001F600", 20'000, 300},
        {"letters with a combining accent", "", "e\u0301", 20'000, 300},
    };
    const auto entry = [](const char* lead, const char* unit, int times) {
        QString text = QString::fromUtf8(lead);
        const QString once = QString::fromUtf8(unit);
        text.reserve(text.size() + once.size() * times);
        for (int i = 0; i < times; ++i)
            text += once;
        QStringEncoder gb18030("GB18030");
        const QByteArray bytes = gb18030.encode(text);
        return Text(bytes.constData(), std::size_t(bytes.size()));
    };
    const auto card = [&](const Text& text) {
        set_text(label, text);
        wait_handling_events(20);
        return control("图片框1")->grab().toImage();
    };
    set_visible(cover, false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage beginning = card(entry(row.lead, row.unit, row.beginning));
        EXPECT_TRUE(card(entry(row.lead, row.unit, row.whole)) == beginning);
    }
    set_text(label, {});
    set_visible(cover, true);
}

// Texts the program writes into an edit box come back byte for byte.
TEST_F(BoardKeys, SetTextComesBackFromGetText) {
    const struct {
        const char* name;
        Text text;
    } rows[] = {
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
    for (const std::string_view box : {entry_box, preset_box}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(box) + ": " + row.name);
            set_text({BoardWindow.name, box}, row.text);
            wait_handling_events(20);
            EXPECT_EQ(hex(get_text({BoardWindow.name, box})), hex(row.text));
        }
    }
}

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
// hours), and undoing and redoing its paste answers at once too.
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
    EXPECT_TRUE(handle_events_until([&] { return get_text(entries) == few_hundred; }));
    keys({"ctrl+shift+z"});
    EXPECT_TRUE(handle_events_until([&] { return get_text(entries) == million; }));

    paste(few_hundred);
    EXPECT_GT(inked_height(entry_box), 200) << "wrapped again once the long line is gone";
}

// What the operator types comes back as GB18030 bytes with CR LF line ends.
TEST_F(BoardKeys, TypedTextComesBackAsGb18030WithCrLf) {
    const struct {
        const char* name;
        QStringList keys; // typed text, or a key name after "key:"
        Text expected;
    } rows[] = {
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
    QString typed;
    for (const auto& row : rows)
        typed += row.keys.join(QString());
    ASSERT_NO_FATAL_FAILURE(bind_characters(typed));
    for (const std::string_view box : {entry_box, preset_box}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(box) + ": " + row.name);
            set_text({BoardWindow.name, box}, {});
            control(box)->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(handle_events_until([&] { return focused() == box; })) << focused();
            for (const QString& part : row.keys) {
                if (part.startsWith(QLatin1String("key:")))
                    keys({part.mid(4)});
                else
                    type(part);
            }
            handle_events_until([&] { return get_text({BoardWindow.name, box}) == row.expected; });
            EXPECT_EQ(hex(get_text({BoardWindow.name, box})), hex(row.expected));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new BoardEnvironment);
    return RUN_ALL_TESTS();
}
