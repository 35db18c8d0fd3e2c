// The window service: opening and destroying the windows of forms, form events
// turned into handler calls, and the controls' properties through the handles
// each window gave its controls when it was built.
#include "platform/window.h"

#include "platform/qt/control_qt.h"
#include "platform/qt/form_builder_qt.h"
#include "platform/qt/form_window_qt.h"
#include "platform/qt/keyboard_focus_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/qt/window_list_qt.h"

#include <QApplication>
#include <QPointer>

namespace {

// The control's handle, or null when its window is not open or its form has no
// control of that name.
Control* find_control(ControlRef ref) {
    FormWindow* w = find_window(ref.window);
    return w ? w->control(ref.name) : nullptr;
}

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

Text get_text(ControlRef control) {
    const Control* c = find_control(control);
    return c ? text_from_qstring(c->text()) : Text{};
}

bool text_is_blank(ControlRef control) {
    const Control* c = find_control(control);
    return !c || c->text_is_blank();
}

std::size_t filled_line_count(ControlRef control) {
    const Control* c = find_control(control);
    return c ? c->filled_line_count() : 0;
}

Text filled_line(ControlRef control, std::size_t index) {
    const Control* c = find_control(control);
    return c ? c->filled_line(index) : Text{};
}

void set_text(ControlRef control, const Text& text) {
    if (Control* c = find_control(control))
        c->set_text(qstring_from_text(text));
}

void set_picture(ControlRef control, ByteBlock block) {
    if (Control* c = find_control(control))
        c->set_picture(block);
}

void set_visible(ControlRef control, bool visible) {
    // The window itself is shown and hidden by opening and destroying it.
    if (Control* c = find_control(control); c && !control.name.empty())
        c->widget()->setVisible(visible);
}

std::uintptr_t window_handle(ControlRef control) {
    const Control* c = find_control(control);
    if (!c)
        return 0;
    // The window's handle is its native one, which the hot-key backend can use;
    // a control's is the widget's address, which only the hot-key route
    // resolves.
    if (control.name.empty())
        return std::uintptr_t(c->widget()->winId());
    return reinterpret_cast<std::uintptr_t>(static_cast<const QObject*>(c->widget()));
}
