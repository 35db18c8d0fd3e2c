// What a long entry list costs a draw, printed beside its bounds: the real
// board on the real platform, in-process on the toolkit's offscreen screen,
// and the real run_card_draw called as a press on an egg calls it.
//
//   build/tests/draw/bench_draw_lists   (ctest -L bench -R draw_lists_bench -V)
//
// For each list size and make-up, several draws from the entry list (the preset list left
// empty) each measure two stretches of the interface thread:
// - press to animation: from the call until the first event that the draw's
//   first wait handles, so the egg's animation is set by then (an upper bound);
// - pick: from the moment the egg is hidden (its hide event, the first thing
//   after the waits) until the draw returns with the label written; wall time
//   and the thread's CPU time, which the machine's stalls do not inflate.
#include "board/board.h"
#include "draw/draw.h"
#include "platform/window.h"
#include "preset/preset.h"

#include <QApplication>
#include <QEvent>
#include <QStringEncoder>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double press_bound_ms = 5;
constexpr double pick_bound_ms = 50;
constexpr int draws_per_size = 5;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QWidget* board_control(std::string_view name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("BoardWindow"))
            return w->findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
    return nullptr;
}

// Notes when the egg is hidden, and the thread's CPU clock at that moment.
class HideWatch : public QObject {
  public:
    Clock::time_point at{};
    double cpu_ms = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            at = Clock::now();
            cpu_ms = thread_cpu_ms();
        }
        return false;
    }
};

// How a list is made up.
enum class Shape {
    names,       // every line a name
    split,       // the middle line holds a line separator (what Shift+Enter
                 // types), so that the edit box keeps two lines in one block
    blank_tenth, // every tenth line blank (empty, spaces, an ideographic space)
    last_only,   // every line blank but the last
};

// Lines "参加者 000001 号" and so on, in the program's encoding, CR LF between.
Text numbered_list(int lines, Shape shape) {
    QString text;
    text.reserve(qsizetype(lines) * 14);
    const QString blanks[] = {QString(), QStringLiteral("  "), QStringLiteral("\u3000")};
    for (int i = 1; i <= lines; ++i) {
        if ((shape == Shape::blank_tenth && i % 10 == 5) ||
            (shape == Shape::last_only && i < lines))
            text += blanks[i % 3];
        else
            text += QStringLiteral("参加者 %1 号").arg(i, 6, 10, QLatin1Char('0'));
        if (shape == Shape::split && i == lines / 2)
            text += QChar(0x2028);
        if (i < lines)
            text += QStringLiteral("\r\n");
    }
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    return Text(bytes.constData(), std::size_t(bytes.size()));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double highest(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

} // namespace

int main() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};
    if (platform_init(forms, nullptr) || !open_window(BoardWindow)) {
        std::fprintf(stderr, "the board cannot be built\n");
        return 1;
    }
    wait_handling_events(300);

    const CardSlot& slot = card_slots[0];
    const ControlRef entries{board_window, entry_list};
    const ControlRef label{board_window, slot.prize_label};
    QWidget* cover = board_control(slot.cover_box);
    if (!cover) {
        std::fprintf(stderr, "no cover box %s\n", std::string(slot.cover_box).c_str());
        return 1;
    }
    HideWatch hidden;
    cover->installEventFilter(&hidden);

    std::printf("%10s | %-9s | %-32s | %-32s | %-32s | %s\n", "lines", "set (ms)",
                "press to animation set (ms)", "pick, interface thread wall (ms)",
                "pick, interface thread CPU (ms)", "last drawn");
    // The split row is not held to the bounds: it shows what one line
    // separator in a long list costs.
    const struct {
        int lines;
        Shape shape;
        const char* mark;
    } lists[] = {
        {10, Shape::names, " "},
        {1000, Shape::names, " "},
        {100000, Shape::names, " "},
        {1000000, Shape::names, " "},
        {1000000, Shape::blank_tenth, "b"},
        {1000000, Shape::last_only, "l"},
        {1000000, Shape::split, "+"},
    };
    bool within = true;
    for (const auto [lines, shape, mark] : lists) {
        const Text list = numbered_list(lines, shape);
        const Clock::time_point setting = Clock::now();
        set_text(entries, list);
        const double set_ms = ms_between(setting, Clock::now());
        wait_handling_events(200);
        std::vector<double> press, pick_wall, pick_cpu;
        for (int i = 0; i < draws_per_size; ++i) {
            reset_board({});
            wait_handling_events(100);
            Clock::time_point animated{};
            QTimer::singleShot(0, qApp, [&] { animated = Clock::now(); });
            const Clock::time_point pressed = Clock::now();
            run_card_draw({slot.number, 0, 0});
            const Clock::time_point done = Clock::now();
            const double cpu_done = thread_cpu_ms();
            press.push_back(ms_between(pressed, animated));
            pick_wall.push_back(ms_between(hidden.at, done));
            pick_cpu.push_back(cpu_done - hidden.cpu_ms);
        }
        const Text drawn = get_text(label);
        // The split row prints no bound, as it is held to none.
        const bool held = shape != Shape::split;
        const auto figure = [held](const std::vector<double>& runs, double bound) {
            char out[64];
            if (held)
                std::snprintf(out, sizeof out, "%7.2f (max %7.2f) <= %4.0f", median(runs),
                              highest(runs), bound);
            else
                std::snprintf(out, sizeof out, "%7.2f (max %7.2f) no bound", median(runs),
                              highest(runs));
            return std::string(out);
        };
        const std::string figures[3] = {figure(press, press_bound_ms),
                                        figure(pick_wall, pick_bound_ms),
                                        figure(pick_cpu, pick_bound_ms)};
        const QString shown = QStringDecoder("GB18030").decode(QByteArray::fromStdString(drawn));
        std::printf("%9d%s | %9.1f | %-32s | %-32s | %-32s | %s\n", lines, mark, set_ms,
                    figures[0].c_str(), figures[1].c_str(), figures[2].c_str(),
                    shown.toUtf8().constData());
        if (held)
            within =
                within && median(press) <= press_bound_ms && median(pick_wall) <= pick_bound_ms;
    }
    std::printf("b: every tenth line blank; l: every line blank but the last; +: one line holds "
                "a line separator (Shift+Enter), so the edit box reads its whole text; set: "
                "set_text of the whole list, not held to a bound\n");
    std::printf("medians of %d draws each: %s\n", draws_per_size,
                within ? "within the bounds" : "OUTSIDE the bounds");
    std::fflush(stdout);
    // The board holds the program's end (end_program); the figures are out.
    return 0;
}
