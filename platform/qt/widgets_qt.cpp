/*
 * Implements the toolkit widgets that stand for a form's controls and the window that holds them.
 * TransparentLabel paints only its text, either wrapped at a fixed line step or as one aligned
 * row. EditBox is a plain-text editor whose background the caller picks. FormWindow's event filter
 * runs key presses on its controls through its key rules: Tab cycles the focus through
 * focus_cycle, Esc may close the window, and Enter on a button is swallowed. Left presses become
 * control_left_pressed signals carrying the control's index in controls. Once gone is set, the
 * filter passes every event on untouched.
 */
#include "platform/qt/widgets_qt.h"

#include "platform/qt/text_codec_qt.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

TransparentLabel::TransparentLabel(QWidget* parent, const ControlForm& form)
    : QWidget(parent), text_(qstring_from_literal(form.text)),
      colour_(form.text_colour.rgb.r, form.text_colour.rgb.g, form.text_colour.rgb.b),
      halign_(form.halign), valign_(form.valign), wrap_(form.word_wrap) {
    // No background of its own: the toolkit repaints what lies beneath first.
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void TransparentLabel::set_text(const QString& text) {
    // Equal text returns early, so no repaint is scheduled.
    if (text == text_)
        return;
    text_ = text;
    update();
}

// Wrapped text starts at the top and breaks at each line end and at the right
// edge (inside a word too long for a line). Lines follow each other at the
// character height, so a column of characters with empty lines between them
// keeps to the height its form gives it.
void TransparentLabel::draw_wrapped(QPainter& painter, Qt::Alignment halign) {
    const QFontMetricsF metrics(font());
    const qreal pixel = QFontInfo(font()).pixelSize();
    // When the font reports no positive pixel size, the metrics' full height serves as the step.
    const qreal step = pixel > 0 ? pixel : metrics.height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(halign);
    qreal y = 0;
    // Each '\n' ends a paragraph, and every laid-out line of every paragraph takes one step, so
    // empty paragraphs still move y down.
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Each line gets the widget's whole width, so the alignment in option places it within
            // that width.
            line.setLineWidth(width());
            // Centre the glyphs' own height on the line's slot.
            line.setPosition(QPointF(0, y - (line.height() - step) / 2));
            // y advances by step, not by the line's own height: with step 12 and line height 16,
            // the first line sits at -2 and the next slot starts at 12.
            y += step;
        }
        layout.endLayout();
        // The origin is drawn at 0,0 because each line's position already carries its y.
        layout.draw(&painter, QPointF(0, 0));
        // Once y is past the bottom edge, later paragraphs are not laid out; the clip in
        // paintEvent hides the part of the last one that overhangs.
        if (y > height())
            break;
    }
}

void TransparentLabel::paintEvent(QPaintEvent*) {
    // Empty text paints nothing, so only what lies beneath shows.
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setPen(colour_);
    painter.setFont(font());
    Qt::Alignment align = halign_ == HAlign::left     ? Qt::AlignLeft
                          : halign_ == HAlign::centre ? Qt::AlignHCenter
                                                      : Qt::AlignRight;
    QTextOption option;
    if (wrap_) {
        draw_wrapped(painter, align);
        return;
    }
    // Vertical alignment applies only to the single-row case.
    align |= valign_ == VAlign::top      ? Qt::AlignTop
             : valign_ == VAlign::middle ? Qt::AlignVCenter
                                         : Qt::AlignBottom;
    QString line = text_;
    // Newlines become spaces so that TextSingleLine draws everything in one row: "a\nb" shows as
    // "a b".
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(rect(), int(align) | Qt::TextSingleLine, line);
}

EditBox::EditBox(QWidget* parent, QColor background) : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no scroll bars, text wraps at the widget width, breaking inside words too long for a
    // line.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    QPalette p = palette();
    // Every colour group gets the same base and text colours, so a disabled or unfocused box looks
    // the same.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Text, Qt::black);
    }
    // The selection shows only while the box has the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, background);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(p);
}

void EditBox::insertFromMimeData(const QMimeData* source) {
    // Data without text inserts nothing.
    if (source && source->hasText())
        insertPlainText(source->text());
}

FormWindow::FormWindow(const WindowForm& f) : QWidget(nullptr), form(f) {}

int FormWindow::control_index(const QObject* widget) const {
    const auto it = std::find(controls.begin(), controls.end(), widget);
    // A widget outside controls, such as the window itself, gives -1.
    return it == controls.end() ? -1 : int(it - controls.begin());
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The event is accepted here; receivers of close_requested decide what happens to the window.
    emit close_requested();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (gone)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // True means a key rule consumed the key, so the control never sees it.
        return apply_key_rules(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A quick second press is a press like the first.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const int index = control_index(watched);
        if (index >= 0)
            emit control_left_pressed(index);
        // The press always goes on to the control, so buttons still react to it.
        return false;
    }
    default:
        return false;
    }
}

bool FormWindow::apply_key_rules(QKeyEvent* key) {
    // The keypad flag is dropped, so keypad keys count as plain ones; any Ctrl, Alt or Meta chord
    // passes through untouched.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        move_focus(!shift);
        return true;
    case Qt::Key_Backtab:
        move_focus(false);
        return true;
    case Qt::Key_Escape:
        if (shift || !form.esc_closes)
            return false;
        // close() raises closeEvent, which emits close_requested.
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // There is no default button: Enter on a button does nothing.
        return !shift && qobject_cast<QPushButton*>(focusWidget()) != nullptr;
    default:
        return false;
    }
}

void FormWindow::move_focus(bool forward) {
    std::vector<QWidget*> cycle;
    // Disabled and hidden widgets are skipped when Tab cycles the focus.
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
        // The indices wrap around: with 3 widgets, forward from 2 gives 0, and backward from 0
        // gives (0+3-1)%3 = 2. Adding the size first keeps the unsigned value from dropping below
        // zero.
        next = forward ? (at + 1) % cycle.size() : (at + cycle.size() - 1) % cycle.size();
    }
    cycle[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
