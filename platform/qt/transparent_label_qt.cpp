#include "platform/qt/transparent_label_qt.h"

#include "platform/qt/text_codec_qt.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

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
    if (text != text_) {
        text_ = text;
        update();
    }
    // The same text written again is told too: a card that opens on the entry
    // it showed before is announced like any other.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

namespace {

// No line shows more characters than the label is pixels wide, nor the label
// more lines than it is pixels high, so what lies past that many characters
// never shows: laying out a long entry whole would cost seconds, its shaping
// alone taking time in proportion to its length. Only spaces can pass that
// count on a line, as those at a line's end take no room; of an entry with a
// run of spaces longer than the count, the text after the run is left out.
// The cut falls between two characters as the reader sees them, never inside
// a surrogate pair or a character built of several code points.
QString part_that_can_show(const QString& text, QSize size) {
    const qsizetype most = qsizetype(size.width() + 1) * (size.height() + 1);
    if (text.size() <= most)
        return text;
    // The finder looks at the characters on both sides of the cut, no further.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.left(most + 2));
    graphemes.setPosition(most);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(graphemes.position());
}

// A tab shows as one space. Entries copied from a spreadsheet keep their
// columns apart with tabs, and the toolkit would jump to its next tab stop, 80
// pixels on, breaking a prize label's line in the middle of a name. The text
// itself keeps its tabs.
QString as_shown(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// The text on one line: its line ends show as spaces too.
QString as_one_line(const QString& text) {
    QString line = as_shown(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

// Wrapped text starts at the top and breaks at each line end and at the right
// edge (inside a word too long for a line). Lines follow each other at the
// character height, so a column of characters with empty lines between them
// keeps to the height its form gives it. Lines are laid out only as far down
// as the label reaches.
void TransparentLabel::lay_out_wrapped(QPainter* painter, QString* shown) const {
    const QFontMetricsF metrics(font());
    const qreal pixel = QFontInfo(font()).pixelSize();
    const qreal step = pixel > 0 ? pixel : metrics.height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(horizontal());
    qreal y = 0;
    const QString visible = as_shown(part_that_can_show(text_, size()));
    for (const QString& paragraph : visible.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            // Centre the glyphs' own height on the line's slot.
            line.setPosition(QPointF(0, y - (line.height() - step) / 2));
            y += step;
            if (line.y() >= height())
                break;
            if (shown) {
                if (!shown->isEmpty())
                    shown->append(QLatin1Char('\n'));
                shown->append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            }
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(0, 0));
        if (y > height())
            break;
    }
}

Qt::Alignment TransparentLabel::horizontal() const {
    return halign_ == HAlign::left     ? Qt::AlignLeft
           : halign_ == HAlign::centre ? Qt::AlignHCenter
                                       : Qt::AlignRight;
}

QString TransparentLabel::shown_text() const {
    if (text_.isEmpty())
        return {};
    if (!wrap_) {
        return as_one_line(part_that_can_show(text_, size()));
    }
    QString shown;
    lay_out_wrapped(nullptr, &shown);
    return shown;
}

void TransparentLabel::paintEvent(QPaintEvent*) {
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setPen(colour_);
    painter.setFont(font());
    if (wrap_) {
        lay_out_wrapped(&painter, nullptr);
        return;
    }
    Qt::Alignment align = horizontal();
    align |= valign_ == VAlign::top      ? Qt::AlignTop
             : valign_ == VAlign::middle ? Qt::AlignVCenter
                                         : Qt::AlignBottom;
    painter.drawText(rect(), int(align) | Qt::TextSingleLine, as_one_line(text_));
}
