#include "platform/qt/edit_box_qt.h"

#include "platform/qt/text_codec_qt.h"

#include <QMimeData>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// The characters that the document's plain text (toPlainText) shows as line
// breaks. Inserting text ends a block at all of them but the line separator,
// so that one alone normally sits inside a block; the others are looked for
// all the same.
bool breaks_a_line(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0xFDD0: // beginning of a frame
    case 0xFDD1: // end of a frame
        return true;
    default:
        return false;
    }
}

qsizetype breaks_in(QStringView s) {
    return std::count_if(s.begin(), s.end(), breaks_a_line);
}

} // namespace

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
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { note_change(from, added); });
}

void EditBox::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText())
        insertPlainText(source->text());
}

// A change to a few blocks looks at those blocks: a line break in one of them
// makes the blocks no longer the lines, until a change to many blocks looks at
// the whole text again, which is quicker than reading so many blocks one by one.
void EditBox::note_change(int from, int added) {
    const QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::min(from + added, doc->characterCount() - 1));
    const int touched = last.blockNumber() - block.blockNumber() + 1;
    if (touched > doc->blockCount() / 8) {
        // The raw text ends every block but the last with a paragraph separator.
        blocks_are_lines_ = breaks_in(doc->toRawText()) == doc->blockCount() - 1;
        return;
    }
    for (int i = 0; blocks_are_lines_ && i < touched; ++i, block = block.next())
        blocks_are_lines_ = breaks_in(block.text()) == 0;
}

bool EditBox::text_is_empty() const {
    // Only a text of at most one character (the document counts one more, its
    // last paragraph's end) can convert to nothing.
    return document()->characterCount() <= 2 && converts_to_empty(toPlainText());
}

std::size_t EditBox::line_count() const {
    if (!blocks_are_lines_)
        return line_count_of(toPlainText());
    // Every block but the last ends at a line break; the last one is a line
    // when it converts to something.
    const QTextDocument* doc = document();
    const bool last_is_line = !converts_to_empty(doc->lastBlock().text());
    return std::size_t(doc->blockCount() - 1) + (last_is_line ? 1 : 0);
}

Text EditBox::line(std::size_t index) const {
    if (!blocks_are_lines_)
        return line_of(toPlainText(), index);
    if (index >= std::size_t(document()->blockCount()))
        return {};
    const QTextBlock block = document()->findBlockByNumber(int(index));
    // The block's plain text as toPlainText gives it (a non-breaking space as a
    // space, for one).
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    return text_from_line(cursor.selection().toPlainText(), block.next().isValid());
}
