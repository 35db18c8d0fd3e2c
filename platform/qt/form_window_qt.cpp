#include "platform/qt/form_window_qt.h"

#include "platform/qt/control_qt.h"
#include "platform/qt/projector_view_qt.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

FormWindow::FormWindow(const WindowForm& f)
    : QWidget(nullptr), form(f), bindings(f), stage(new QWidget(this)),
      itself_(control_of_window(this)) {
    // The window's own background shows through: in the projector view it
    // fills the margins around the stage.
    stage->setObjectName(QStringLiteral("stage"));
    if (form.projector_view)
        projector = new ProjectorView(this);
}

FormWindow::~FormWindow() = default;

void FormWindow::index_controls() {
    handles_.clear();
    index_by_name_.clear();
    index_by_widget_.clear();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        handles_.push_back(control_of_kind(form.controls[i].kind, controls[i]));
        index_by_name_.emplace(form.controls[i].name, i);
        index_by_widget_.emplace(controls[i], i);
    }
}

Control* FormWindow::control(std::string_view name) const {
    if (name.empty())
        return itself_.get();
    const auto it = index_by_name_.find(name);
    return it == index_by_name_.end() ? nullptr : handles_[it->second].get();
}

int FormWindow::index_of(const QObject* widget) const {
    const auto it = index_by_widget_.find(widget);
    return it == index_by_widget_.end() ? -1 : int(it->second);
}

namespace {

// An empty title makes the toolkit show the program's name and window managers
// a stand-in of their own; a zero-width space shows as nothing at all.
const QChar blank_title(0x200B);

} // namespace

QString FormWindow::caption() const {
    const QString native = windowTitle();
    return native == blank_title ? QString() : native;
}

void FormWindow::set_caption(const QString& caption) {
    setWindowTitle(caption.isEmpty() ? QString(blank_title) : caption);
}

void FormWindow::press(QWidget* control) {
    // Queued: the request arrives as a call that the screen reader waits on,
    // and a draw would keep it waiting through its waits and any message box.
    // The control is looked at again when the press is taken, as the mouse's
    // would find it then.
    const auto take = [window = QPointer<FormWindow>(this), target = QPointer<QWidget>(control)] {
        if (!window || !target || window->gone || !target->isVisibleTo(window))
            return;
        const int index = window->index_of(target);
        if (index >= 0)
            emit window->control_left_pressed(index);
    };
    if (!gone && control->isVisibleTo(this))
        QMetaObject::invokeMethod(this, take, Qt::QueuedConnection);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit close_requested();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (projector)
        projector->fit();
    else
        stage->setGeometry(rect());
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (gone)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return apply_key_rules(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == held_key_) {
            held_released_ = !key->isAutoRepeat();
            held_released_at_ = key->timestamp();
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A quick second press is a press like the first.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const int index = index_of(watched);
        if (index >= 0)
            emit control_left_pressed(index);
        return false;
    }
    default:
        return false;
    }
}

bool FormWindow::apply_key_rules(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool shift = mods & Qt::ShiftModifier;
    if (key->key() == held_key_) {
        // The keyboard repeats a held key as a release and a press of the
        // same moment, which the toolkit does not always mark as a repeat.
        if (key->isAutoRepeat() || !held_released_ || key->timestamp() == held_released_at_) {
            held_released_ = false;
            return true;
        }
        held_key_ = 0;
    }
    switch (key->key()) {
    case Qt::Key_Tab:
        move_focus(!shift);
        return true;
    case Qt::Key_Backtab:
        move_focus(false);
        return true;
    case Qt::Key_Escape:
        if (shift)
            return false;
        // In front of a room a reflex Esc leaves the projector view, never
        // the program with its typed lists: not even when it is held down
        // and repeats.
        if (projector && projector->on()) {
            projector->leave();
            hold(Qt::Key_Escape);
            return true;
        }
        if (!form.esc_closes)
            return false;
        close();
        return true;
    case Qt::Key_F11:
        if (shift || !projector)
            return false;
        // F11 held down toggles once.
        projector->toggle();
        hold(Qt::Key_F11);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // There is no default button: Enter on a button does nothing.
        return !shift && qobject_cast<QPushButton*>(focusWidget()) != nullptr;
    default:
        return false;
    }
}

void FormWindow::hold(int key) {
    held_key_ = key;
    held_released_ = false;
}

void FormWindow::move_focus(bool forward) {
    std::vector<QWidget*> cycle;
    for (QWidget* w : focus_cycle)
        if (w->isEnabled() && !w->isHidden())
            cycle.push_back(w);
    if (cycle.empty())
        return;
    const auto it = std::find(cycle.begin(), cycle.end(), focusWidget());
    std::size_t next = 0;
    if (it == cycle.end())
        next = forward ? 0 : cycle.size() - 1;
    else {
        const std::size_t at = std::size_t(it - cycle.begin());
        next = forward ? (at + 1) % cycle.size() : (at + cycle.size() - 1) % cycle.size();
    }
    cycle[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
