#include "platform/qt/projector_view_qt.h"

#include "platform/core/forms.h"
#include "platform/qt/form_window_qt.h"
#include "platform/qt/picture_box_qt.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// How long a window manager may take to answer the request for the full
// screen before the board is taken to stay a window.
constexpr int patience_ms = 3000;

// A control's place on the client area, through the picture box it lies in.
QRect form_rect(const WindowForm& form, std::size_t index) {
    const ControlForm& c = form.controls[index];
    QRect r(c.left, c.top, c.width, c.height);
    for (int depth = 0, parent = control_index(form, c.parent);
         parent >= 0 && depth < int(form.controls.size());
         ++depth, parent = control_index(form, form.controls[std::size_t(parent)].parent)) {
        const ControlForm& p = form.controls[std::size_t(parent)];
        r.translate(p.left, p.top);
    }
    return r;
}

// Edges are scaled, not sizes, so that neighbouring controls (the cards) stay
// edge to edge without a gap or an overlap of a pixel.
QRect scaled(const QRect& r, qreal factor) {
    const auto at = [factor](int v) { return int(std::lround(v * factor)); };
    return QRect(QPoint(at(r.left()), at(r.top())),
                 QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1));
}

// Every window's view, for screen_in_view.
std::vector<const ProjectorView*> views;

QScreen* screen_of(const QWidget* window) {
    if (QScreen* s = QGuiApplication::screenAt(window->frameGeometry().center()))
        return s;
    return window->screen();
}

} // namespace

ProjectorView::ProjectorView(FormWindow* window) : QObject(window), window_(window) {
    refusal_.setSingleShot(true);
    refusal_.setInterval(patience_ms);
    connect(&refusal_, &QTimer::timeout, this, [this] {
        if (state_ == State::asked)
            leave();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ProjectorView::screen_gone);
    views.push_back(this);
}

ProjectorView::~ProjectorView() {
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

QScreen* ProjectorView::screen_in_view() {
    for (const ProjectorView* view : views)
        if (view->state_ == State::shown && view->screen_)
            return view->screen_;
    return nullptr;
}

void ProjectorView::toggle() {
    if (on())
        leave();
    else
        enter();
}

void ProjectorView::enter() {
    if (on() || !window_->isVisible())
        return;
    QScreen* screen = screen_of(window_);
    if (!screen)
        return;
    screen_ = screen;
    normal_ = window_->geometry();
    base_ = window_->size();
    focus_ = window_->focusWidget();
    if (fonts_.empty()) {
        for (QWidget* control : window_->controls) {
            fonts_.push_back(control->font());
            own_font_.push_back(control->testAttribute(Qt::WA_SetFont));
        }
    }
    state_ = State::asked;
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_->setWindowState(window_->windowState() | Qt::WindowFullScreen);
    refusal_.start();
}

void ProjectorView::leave() {
    leave_for(nullptr);
}

void ProjectorView::leave_for(const QScreen* gone) {
    if (!on())
        return;
    refusal_.stop();
    state_ = State::window;
    window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
    window_->setFixedSize(base_);
    // The window comes back where it was, or, when that screen has gone,
    // centred on one that is left.
    QRect place = normal_;
    QScreen* home = nullptr;
    QScreen* left = nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == gone)
            continue;
        if (!left || s == QGuiApplication::primaryScreen())
            left = s;
        if (s->geometry().contains(place.center()))
            home = s;
    }
    if (!home && left)
        place.moveCenter(left->geometry().center());
    window_->setGeometry(place);
    lay_out(1.0);
    if (focus_)
        focus_->setFocus(Qt::OtherFocusReason);
}

void ProjectorView::fit() {
    if (state_ == State::window) {
        window_->stage->setGeometry(window_->rect());
        return;
    }
    const QSize size = window_->size();
    if (state_ == State::asked) {
        // Until the window manager has answered the window keeps its size.
        if (size == base_)
            return;
        state_ = State::shown;
        refusal_.stop();
    }
    const qreal factor =
        std::min(qreal(size.width()) / base_.width(), qreal(size.height()) / base_.height());
    const QRect stage = scaled(QRect(QPoint(0, 0), base_), factor);
    window_->stage->setGeometry((size.width() - stage.width()) / 2,
                                (size.height() - stage.height()) / 2, stage.width(),
                                stage.height());
    lay_out(factor);
}

void ProjectorView::lay_out(qreal factor) {
    const WindowForm& form = window_->form;
    for (std::size_t i = 0; i < window_->controls.size(); ++i) {
        QWidget* control = window_->controls[i];
        const ControlForm& c = form.controls[i];
        QRect place = scaled(form_rect(form, i), factor);
        if (const int parent = control_index(form, c.parent); parent >= 0)
            place.translate(-scaled(form_rect(form, std::size_t(parent)), factor).topLeft());
        control->setGeometry(place);
        if (i < fonts_.size()) {
            if (factor == 1.0) {
                control->setFont(own_font_[i] ? fonts_[i] : QFont());
            } else {
                // Fonts are laid out anew at the larger size: letters stay sharp.
                QFont font = fonts_[i];
                font.setPixelSize(std::max(1, int(QFontInfo(fonts_[i]).pixelSize() * factor)));
                control->setFont(font);
            }
        }
        if (c.kind == ControlKind::picture_box)
            static_cast<PictureBox*>(control)->set_view_scale(factor, QSize(c.width, c.height));
    }
}

void ProjectorView::screen_gone(QScreen* screen) {
    // A projector unplugged: the board comes back as a window, on a screen
    // that is left, with everything in it.
    if (on() && (screen_.isNull() || screen_ == screen))
        leave_for(screen);
}
