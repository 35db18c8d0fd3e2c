#include "platform/qt/edit_box_qt.h"

#include "platform/qt/text_codec_qt.h"

#include <QMimeData>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <vector>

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

// A block as a line of the box's plain text, which shows a non-breaking space
// as a space.
bool block_is_blank(QStringView text, bool last) {
    return converts_to_blank(text, !last, true);
}

// Wrapping a paragraph into lines of the box's width costs time that grows with
// the square of its length when it has nowhere to break (a pasted line of
// 100,000 characters took seconds, one of 5,000,000 hours), and some twenty
// microseconds a line even where it does break. A paragraph longer than this
// is far more than anyone reads in a box a few characters wide: while the box
// holds one, its lines are not wrapped on screen, at a cost in proportion to
// the text, and the box scrolls sideways to follow the caret. Wrapping comes
// back when the last such paragraph is gone. The text itself never changes.
constexpr int longest_wrapped_paragraph = 10'000;

class UnwrapLongParagraphs : public QPlainTextDocumentLayout {
  public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

  protected:
    // Runs before the change is laid out, so a long paragraph is never wrapped.
    void documentChanged(int from, int removed, int added) override {
        const std::vector<QTextBlock> changed = long_paragraphs(from, from + added);
        // Shaping a long paragraph anew for every paint, each time the caret
        // blinks, costs far more time than keeping its glyphs costs memory.
        for (const QTextBlock& b : changed)
            b.layout()->setCacheEnabled(true);
        if (!unwrapped_ && !changed.empty()) {
            wrap_ = document()->defaultTextOption().wrapMode();
            unwrapped_ = true;
            set_wrap_mode(QTextOption::NoWrap);
        }
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
        if (unwrapped_ && removed > 0 && long_paragraphs(0, document()->characterCount()).empty()) {
            unwrapped_ = false;
            set_wrap_mode(wrap_);
        }
    }

  private:
    // The paragraphs too long to wrap among those with text between from and to.
    std::vector<QTextBlock> long_paragraphs(int from, int to) const {
        std::vector<QTextBlock> found;
        for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to;
             b = b.next())
            if (b.length() - 1 > longest_wrapped_paragraph)
                found.push_back(b);
        return found;
    }

    // The document is then laid out anew, only as far as the box shows it.
    void set_wrap_mode(QTextOption::WrapMode mode) {
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(mode);
        document()->setDefaultTextOption(option);
    }

    bool unwrapped_ = false;
    QTextOption::WrapMode wrap_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
};

} // namespace

EditBox::EditBox(QWidget* parent, QColor background) : QPlainTextEdit(parent) {
    // A document of its own, set up as the box's first one was, for the layout.
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new UnwrapLongParagraphs(doc));
    doc->documentLayout()->setPaintDevice(viewport());
    doc->setDefaultFont(font());
    setDocument(doc);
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
    find_lines_anew();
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
    const int first = block.blockNumber();
    const int touched = last.blockNumber() - first + 1;
    const int grown = doc->blockCount() - noted_blocks_;
    noted_blocks_ = doc->blockCount();
    if (touched > doc->blockCount() / 8) {
        find_lines_anew();
        return;
    }
    std::vector<int> blank;
    for (int i = 0; blocks_are_lines_ && i < touched; ++i, block = block.next()) {
        const QString text = block.text();
        blocks_are_lines_ = breaks_in(text) == 0;
        if (block_is_blank(text, !block.next().isValid()))
            blank.push_back(first + i);
    }
    if (!blocks_are_lines_) {
        blank_blocks_.clear();
        return;
    }
    // Before the change, the touched blocks stood where touched - grown blocks
    // stood; the blocks after them have moved on by grown.
    const auto from_here = std::lower_bound(blank_blocks_.begin(), blank_blocks_.end(), first);
    const auto after = std::lower_bound(from_here, blank_blocks_.end(), first + touched - grown);
    for (auto it = after; it != blank_blocks_.end(); ++it)
        *it += grown;
    const auto at = blank_blocks_.erase(from_here, after);
    blank_blocks_.insert(at, blank.begin(), blank.end());
}

void EditBox::find_lines_anew() {
    const QTextDocument* doc = document();
    noted_blocks_ = doc->blockCount();
    blank_blocks_.clear();
    // The raw text ends every block but the last with a paragraph separator.
    const QString raw = doc->toRawText();
    blocks_are_lines_ = breaks_in(raw) == doc->blockCount() - 1;
    if (!blocks_are_lines_)
        return;
    qsizetype start = 0;
    for (int number = 0;; ++number) {
        const qsizetype end = raw.indexOf(QChar(0x2029), start);
        const bool last = end < 0;
        const QStringView text = QStringView(raw).sliced(start, (last ? raw.size() : end) - start);
        if (block_is_blank(text, last))
            blank_blocks_.push_back(number);
        if (last)
            return;
        start = end + 1;
    }
}

bool EditBox::text_is_blank() const {
    if (blocks_are_lines_)
        return blank_blocks_.size() == std::size_t(document()->blockCount());
    // Each block holds one line or more, apart at the characters that break
    // a line. The blocks are read from the first until one holds a filled
    // line, which in a list is the first or nearly: the whole plain text of a
    // long list would take far longer to make.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const bool last_block = !block.next().isValid();
        qsizetype start = 0;
        for (;;) {
            const auto end = std::find_if(text.begin() + start, text.end(), breaks_a_line);
            const qsizetype length = (end - text.begin()) - start;
            const bool last = last_block && end == text.end();
            if (!converts_to_blank(QStringView(text).sliced(start, length), !last, true))
                return false;
            if (end == text.end())
                break;
            start += length + 1;
        }
    }
    return true;
}

std::size_t EditBox::filled_line_count() const {
    if (!blocks_are_lines_)
        return filled_line_count_of(toPlainText());
    return std::size_t(document()->blockCount()) - blank_blocks_.size();
}

Text EditBox::filled_line(std::size_t index) const {
    if (!blocks_are_lines_)
        return filled_line_of(toPlainText(), index);
    if (index >= filled_line_count())
        return {};
    // Filled line index is the block index + i, with i the first of the blank
    // blocks that has more than index filled ones before it (blank_blocks_[i] - i
    // of them), or past the last blank block when none has.
    const int wanted = int(index);
    std::size_t low = 0, high = blank_blocks_.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (blank_blocks_[mid] - int(mid) > wanted)
            high = mid;
        else
            low = mid + 1;
    }
    const QTextBlock block = document()->findBlockByNumber(wanted + int(low));
    // The block's plain text as toPlainText gives it (a non-breaking space as a
    // space, for one).
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    return text_from_line(cursor.selection().toPlainText(), block.next().isValid());
}
