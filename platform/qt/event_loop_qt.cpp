// The one event loop, the waits that handle events inside a handler, and the
// end of the program.
#include "platform/qt/event_loop_qt.h"

#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#ifdef EGGDRAW_LEAK_CHECK_AT_EXIT
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Nested waits hold back a quit request until the outermost one is over.
int wait_depth = 0;
bool quit_held = false;

class QuitHold : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit && wait_depth > 0) {
            quit_held = true;
            return true;
        }
        return false;
    }
};

} // namespace

void hold_quit_during_waits() {
    qApp->installEventFilter(new QuitHold(qApp));
}

void run_event_loop() {
    QApplication::exec();
}

void wait_handling_events(int ms) {
    if (ms <= 0)
        return;
    const std::uint32_t end = tick_count() + std::uint32_t(ms);
    ++wait_depth;
    bool handling = true;
    for (;;) {
        const auto left = std::int32_t(end - tick_count());
        if (left <= 0)
            break;
        if (!handling || quit_held) {
            // A quit request is waiting its turn: no more events, only the time.
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            continue;
        }
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        bool timed_out = false;
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timed_out = true;
            loop.quit();
        });
        deadline.start(left);
        loop.exec();
        // Anything else that ends the loop is the application being told to exit.
        if (!timed_out)
            handling = false;
    }
    if (--wait_depth == 0 && quit_held) {
        quit_held = false;
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    }
}

void end_program(int exit_code) {
    stop_all_sounds();
    std::fflush(nullptr);
#ifdef EGGDRAW_LEAK_CHECK_AT_EXIT
    // _exit skips the sanitizer's own leak check. Everything still in use is
    // reachable from the windows and the toolkit at this point, so whatever is
    // not was lost on the way: a leak report ends the process with an error.
    __lsan_do_leak_check();
#endif
    // No destructor and no handler runs any more: windows vanish with the process.
    ::_exit(exit_code);
}
