#include "platform/qt/transparent_label_qt.h"

#include "platform/qt/text_codec_qt.h"

#include <QFontInfo>
#include <QFontMetricsF>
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
    const qreal step = pixel > 0 ? pixel : metrics.height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(halign);
    qreal y = 0;
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            // Centre the glyphs' own height on the line's slot.
            line.setPosition(QPointF(0, y - (line.height() - step) / 2));
            y += step;
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
        if (y > height())
            break;
    }
}

void TransparentLabel::paintEvent(QPaintEvent*) {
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
    align |= valign_ == VAlign::top      ? Qt::AlignTop
             : valign_ == VAlign::middle ? Qt::AlignVCenter
                                         : Qt::AlignBottom;
    QString line = text_;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(rect(), int(align) | Qt::TextSingleLine, line);
}
