// The window backend: the windows the program can reach, opening and destroying
// them, their controls' properties, and form events turned into handler calls.
#include "platform/window.h"

#include "platform/core/form_check.h"
#include "platform/core/forms.h"
#include "platform/qt/accessibility_qt.h"
#include "platform/qt/application_qt.h"
#include "platform/qt/edit_box_qt.h"
#include "platform/qt/event_loop_qt.h"
#include "platform/qt/form_builder_qt.h"
#include "platform/qt/form_window_qt.h"
#include "platform/qt/hotkey_qt.h"
#include "platform/qt/keyboard_focus_qt.h"
#include "platform/qt/picture_box_qt.h"
#include "platform/qt/png_image_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/qt/transparent_label_qt.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

// Windows the program can reach: open, or with their destruction still queued.
std::vector<FormWindow*> live_windows;

FormWindow* find_window(std::string_view name) {
    for (FormWindow* w : live_windows)
        if (w->form.name == name && !w->gone)
            return w;
    return nullptr;
}

// The control's widget together with its form, or nulls.
struct Found {
    FormWindow* window = nullptr;
    QWidget* widget = nullptr;
    const ControlForm* form = nullptr;
};

Found find_control(ControlRef ref) {
    FormWindow* w = find_window(ref.window);
    if (!w)
        return {};
    if (ref.name.empty())
        return {w, w, nullptr};
    const int i = control_index(w->form, ref.name);
    if (i < 0)
        return {w, nullptr, nullptr};
    return {w, w->controls[std::size_t(i)], &w->form.controls[std::size_t(i)]};
}

// A control's text as the toolkit holds it (a window's: its caption); none for
// a picture box.
QString toolkit_text(const Found& f) {
    if (!f.form)
        return f.window->caption();
    switch (f.form->kind) {
    case ControlKind::edit_box:
        return static_cast<EditBox*>(f.widget)->toPlainText();
    case ControlKind::transparent_label:
        return static_cast<TransparentLabel*>(f.widget)->text();
    case ControlKind::label:
        return static_cast<QLabel*>(f.widget)->text();
    case ControlKind::button:
        return static_cast<QPushButton*>(f.widget)->text();
    case ControlKind::picture_box:
        break;
    }
    return {};
}

// The edit box's own answers, which need not read its whole text; null for
// other controls.
const EditBox* edit_box(const Found& f) {
    return f.form && f.form->kind == ControlKind::edit_box ? static_cast<EditBox*>(f.widget)
                                                           : nullptr;
}

void destroy_now(FormWindow* w) {
    if (w->gone)
        return;
    run_bindings(w->form, {}, EventKind::destroying, {});
    w->gone = true;
    live_windows.erase(std::remove(live_windows.begin(), live_windows.end(), w),
                       live_windows.end());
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
        run_bindings(w->form, w->form.controls[std::size_t(index)].name, EventKind::left_press, {});
    });
    QObject::connect(w, &FormWindow::control_clicked, w, [w](int index) {
        if (!w->gone)
            run_bindings(w->form, w->form.controls[std::size_t(index)].name, EventKind::clicked,
                         {});
    });
}

// The hot-key backend's sink: a press of a registered key raises the feedback
// event of the label it was registered for.
void send_feedback(std::uintptr_t receiver, std::int32_t hot_key_id, std::int32_t hot_key_detail) {
    for (FormWindow* w : std::vector<FormWindow*>(live_windows)) {
        if (w->gone)
            continue;
        for (std::size_t i = 0; i < w->controls.size(); ++i) {
            if (reinterpret_cast<std::uintptr_t>(w->controls[i]) != receiver)
                continue;
            if (w->form.controls[i].kind == ControlKind::label)
                run_bindings(w->form, w->form.controls[i].name, EventKind::feedback,
                             {0, hot_key_id, hot_key_detail});
            return;
        }
    }
}

// Read by the program's own decoder: the toolkit's would first load every image
// format plugin it has, and the libraries behind them, for this one picture.
void set_program_icon(ByteBlock icon) {
    if (!icon)
        return;
    const QImage image = image_from_png(block_bytes(icon));
    if (!image.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace

std::optional<StartFailure> platform_init(std::span<const WindowForm* const> forms, ByteBlock icon,
                                          std::string_view desktop_entry) {
    if (!qApp) {
        start_application();
        install_accessibility();
        // Before any window exists: a Wayland compositor is told it as each
        // window is made. (X11 desktops match windows by their class, which
        // the desktop entry names.)
        QGuiApplication::setDesktopFileName(
            QString::fromUtf8(desktop_entry.data(), qsizetype(desktop_entry.size())));
        hold_quit_during_waits();
        set_program_icon(icon);
        set_up_hot_keys(send_feedback);
    }
    if (!text_codec_ready())
        return StartFailure{{}, "缺少 GB18030 文本编码转换"};
    return check_forms(forms);
}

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
    live_windows.push_back(w);
    place_window(w);
    // At the first activation the focus goes to the first control Tab visits.
    if (!w->focus_cycle.empty())
        w->focus_cycle.front()->setFocus(Qt::OtherFocusReason);
    run_bindings(w->form, {}, EventKind::created, {});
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
    const Found f = find_control(control);
    return f.widget ? text_from_qstring(toolkit_text(f)) : Text{};
}

bool text_is_blank(ControlRef control) {
    const Found f = find_control(control);
    if (!f.widget)
        return true;
    if (const EditBox* box = edit_box(f))
        return box->text_is_blank();
    return !has_filled_line(toolkit_text(f));
}

std::size_t filled_line_count(ControlRef control) {
    const Found f = find_control(control);
    if (!f.widget)
        return 0;
    if (const EditBox* box = edit_box(f))
        return box->filled_line_count();
    return filled_line_count_of(toolkit_text(f));
}

Text filled_line(ControlRef control, std::size_t index) {
    const Found f = find_control(control);
    if (!f.widget)
        return {};
    if (const EditBox* box = edit_box(f))
        return box->filled_line(index);
    return filled_line_of(toolkit_text(f), index);
}

void set_text(ControlRef control, const Text& text) {
    const Found f = find_control(control);
    if (!f.widget)
        return;
    const QString s = qstring_from_text(text);
    if (!f.form) {
        f.window->set_caption(s);
        return;
    }
    switch (f.form->kind) {
    case ControlKind::edit_box:
        static_cast<EditBox*>(f.widget)->setPlainText(s);
        break;
    case ControlKind::transparent_label:
        static_cast<TransparentLabel*>(f.widget)->set_text(s);
        break;
    case ControlKind::label:
        static_cast<QLabel*>(f.widget)->setText(s);
        break;
    case ControlKind::button:
        static_cast<QPushButton*>(f.widget)->setText(s);
        break;
    case ControlKind::picture_box:
        break;
    }
}

void set_picture(ControlRef control, ByteBlock block) {
    const Found f = find_control(control);
    if (f.form && f.form->kind == ControlKind::picture_box && block)
        static_cast<PictureBox*>(f.widget)->set_picture(block);
}

void set_visible(ControlRef control, bool visible) {
    const Found f = find_control(control);
    if (f.form)
        f.widget->setVisible(visible);
}

std::uintptr_t window_handle(ControlRef control) {
    const Found f = find_control(control);
    if (!f.widget)
        return 0;
    // The window's handle is its native one, which the hot-key backend can use;
    // a control's is the widget's address, which only the hot-key sink resolves.
    if (!f.form)
        return std::uintptr_t(f.window->winId());
    return reinterpret_cast<std::uintptr_t>(f.widget);
}
