#include "platform/qt/form_builder_qt.h"

#include "platform/core/forms.h"
#include "platform/qt/accessibility_qt.h"
#include "platform/qt/edit_box_qt.h"
#include "platform/qt/picture_box_qt.h"
#include "platform/qt/projector_view_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/qt/transparent_label_qt.h"
#include "platform/x11/window_xcb.h"

#include <QApplication>
#include <QLabel>
#include <QMarginsF>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

QColor colour_of(Colour c) {
    if (c.button_face)
        return QApplication::palette().color(QPalette::Active, QPalette::Button);
    return QColor(c.rgb.r, c.rgb.g, c.rgb.b);
}

QFont font_of(const Font& f) {
    QFont font = QApplication::font();
    if (f.pixel_height > 0)
        font.setPixelSize(f.pixel_height);
    font.setWeight(QFont::Weight(std::clamp(f.weight, 1, 1000)));
    font.setUnderline(f.underline);
    return font;
}

QWidget* build_control(FormWindow* window, std::size_t index, QWidget* parent) {
    const ControlForm& c = window->form.controls[index];
    QWidget* widget = nullptr;
    switch (c.kind) {
    case ControlKind::picture_box:
        widget = new PictureBox(parent, colour_of(c.background), c.placement);
        break;
    case ControlKind::transparent_label:
        widget = new TransparentLabel(parent, c);
        break;
    case ControlKind::label: {
        auto* label = new QLabel(qstring_from_literal(c.text), parent);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
    }
    case ControlKind::button: {
        auto* button = new QPushButton(qstring_from_literal(c.text), parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        QObject::connect(button, &QPushButton::clicked, window,
                         [window, index] { emit window->control_clicked(int(index)); });
        widget = button;
        break;
    }
    case ControlKind::edit_box:
        widget = new EditBox(parent, colour_of(c.background));
        break;
    }
    if (!widget)
        return nullptr;
    // Controls carry their form names, so that whoever looks at the widget tree
    // (accessibility tools, the tests) finds them as the program names them.
    widget->setObjectName(qstring_from_literal(c.name));
    if (c.kind == ControlKind::button || c.kind == ControlKind::edit_box ||
        c.kind == ControlKind::label)
        describe_toolkit_control(widget, c);
    if (c.kind != ControlKind::picture_box && c.kind != ControlKind::edit_box)
        widget->setFont(font_of(c.font));
    widget->setGeometry(c.left, c.top, c.width, c.height);
    widget->setFocusPolicy(c.tab_stop ? Qt::StrongFocus : Qt::NoFocus);
    if (c.pointer == Pointer::hand)
        widget->setCursor(Qt::PointingHandCursor);
    widget->installEventFilter(window);
    return widget;
}

// Children before parents may come in any order in a form: build a parent first.
QWidget* build_with_parent(FormWindow* window, std::size_t i, int depth) {
    if (window->controls[i])
        return window->controls[i];
    const ControlForm& c = window->form.controls[i];
    QWidget* parent = window->stage;
    if (!c.parent.empty()) {
        const int p = control_index(window->form, c.parent);
        if (p < 0 || depth > int(window->form.controls.size()))
            return nullptr;
        parent = build_with_parent(window, std::size_t(p), depth + 1);
        if (!parent)
            return nullptr;
    }
    window->controls[i] = build_control(window, i, parent);
    return window->controls[i];
}

} // namespace

FormWindow* build_window(const WindowForm& form) {
    auto* w = new FormWindow(form);
    w->setObjectName(qstring_from_literal(form.name));
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint);
    w->set_caption(qstring_from_literal(form.caption));
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour_of(form.background));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    w->installEventFilter(w);
    w->stage->setGeometry(0, 0, form.outer_width, form.outer_height);

    w->controls.assign(form.controls.size(), nullptr);
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        if (!build_with_parent(w, i, 0)) {
            delete w;
            return nullptr;
        }
    }
    w->index_controls();
    // Earlier in the form lies higher among the same parent's children.
    for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it)
        (*it)->raise();
    // Tab visits the form from its last control to its first.
    for (std::size_t i = form.controls.size(); i-- > 0;)
        if (form.controls[i].tab_stop)
            w->focus_cycle.push_back(w->controls[i]);
    return w;
}

// The client area is placed so that nothing moves or resizes once the window
// manager has framed it.
void place_window(FormWindow* w) {
    // A fixed size before the native window exists: the window manager then
    // answers with the frame of a window that cannot be resized (no handle).
    w->setFixedSize(w->form.outer_width, w->form.outer_height);
    const auto native = std::uintptr_t(w->winId());
    const FrameExtents e = frame_extents_before_map(native);
    // The frame comes in the X server's pixels, the form and the toolkit's
    // geometry in its own, which a scaled desktop multiplies.
    const qreal ratio = w->windowHandle() ? w->windowHandle()->devicePixelRatio() : 1.0;
    const QMarginsF frame = QMarginsF(e.left, e.top, e.right, e.bottom) / ratio;
    const int client_w = std::max(1, qRound(w->form.outer_width - frame.left() - frame.right()));
    const int client_h = std::max(1, qRound(w->form.outer_height - frame.top() - frame.bottom()));
    QScreen* screen = ProjectorView::screen_in_view();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    const int outer_x = area.x() + (area.width() - w->form.outer_width) / 2;
    const int outer_y = area.y() + (area.height() - w->form.outer_height) / 2;
    w->setFixedSize(client_w, client_h);
    w->setGeometry(outer_x + qRound(frame.left()), outer_y + qRound(frame.top()), client_w,
                   client_h);
}
