#include "platform/qt/edit_box_qt.h"

#include <QMimeData>
#include <QPalette>

EditBox::EditBox(QWidget* parent, QColor background) : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    QPalette p = palette();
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
    if (source && source->hasText())
        insertPlainText(source->text());
}
