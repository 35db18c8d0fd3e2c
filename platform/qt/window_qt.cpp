// Opening and destroying the windows of forms, and their events turned into
// handler calls.
#include "platform/window.h"

#include "platform/qt/form_builder_qt.h"
#include "platform/qt/form_window_qt.h"
#include "platform/qt/keyboard_focus_qt.h"
#include "platform/qt/window_list_qt.h"

#include <QApplication>
#include <QPointer>

namespace {

void destroy_now(FormWindow* w) {
    if (w->gone)
        return;
    w->bindings.run_window(EventKind::destroying);
    w->gone = true;
    remove_window(w);
    w->hide();
    // The widget may be further up the stack (its own close event, say); the
    // toolkit frees it once that has unwound.
    w->deleteLater();
    keyboard_to_a_remaining_window();
}

// What happens to a window's controls reaches the handlers its form binds.
void dispatch_events(FormWindow* w) {
    QObject::connect(w, &FormWindow::close_requested, w, [w] { destroy_now(w); });
    QObject::connect(w, &FormWindow::control_left_pressed, w, [w](int index) {
        w->bindings.run(std::size_t(index), EventKind::left_press);
    });
    QObject::connect(w, &FormWindow::control_clicked, w, [w](int index) {
        if (!w->gone)
            w->bindings.run(std::size_t(index), EventKind::clicked);
    });
}

} // namespace

bool open_window(const WindowForm& form) {
    if (FormWindow* w = find_window(form.name)) {
        if (!w->destruction_pending) {
            if (w->isMinimized())
                w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            w->show();
            w->raise();
            w->activateWindow();
            return true;
        }
        destroy_now(w);
    }
    FormWindow* w = build_window(form);
    if (!w)
        return false;
    dispatch_events(w);
    add_window(w);
    place_window(w);
    // At the first activation the focus goes to the first control Tab visits.
    if (!w->focus_cycle.empty())
        w->focus_cycle.front()->setFocus(Qt::OtherFocusReason);
    w->bindings.run_window(EventKind::created);
    if (!w->gone)
        w->show();
    return true;
}

void destroy_window(const WindowForm& form) {
    FormWindow* w = find_window(form.name);
    if (!w || w->destruction_pending)
        return;
    w->destruction_pending = true;
    // A queued call, unlike a deferred delete, is also taken by a nested wait.
    QMetaObject::invokeMethod(
        qApp,
        [target = QPointer<FormWindow>(w)] {
            if (target && !target->gone)
                destroy_now(target);
        },
        Qt::QueuedConnection);
}
