#include "platform/qt/edit_box_qt.h"

#include "platform/core/malloc_policy.h"
#include "platform/qt/text_codec_qt.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>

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

// The toolkit keeps every change in the box's undo history, with no bound: a
// list of a million lines cleared, or a list of a hundred thousand replaced
// again and again, stayed in memory, hundreds of megabytes of it. The history
// holds at most this many characters of changes: an edit larger than that
// (pasting, cutting or typing over a list of many thousand lines) cannot be
// undone, and the history is let go of whenever it comes to hold more.
// Ordinary typing and pastes of a few thousand lines stay undoable.
constexpr qsizetype undo_budget = 100'000;

// Beside its text a document keeps every character it was ever given, until it
// next compacts itself (which it does seldom, and never while it keeps a
// history), and the room it grew for its longest text. Once that is more than
// this, and more than the text itself, the document is built anew from its
// text, which costs in proportion to the text that stays.
constexpr qsizetype waste_allowed = 100'000;

// A selection up to this size is copied as the toolkit copies it whenever it
// is made (X's primary selection); a larger one is read only when asked for.
constexpr qsizetype copied_at_once = 100'000;

// The text between two positions as the document's plain text shows it.
QString plain_text(QTextDocument* doc, int from, int to) {
    QTextCursor cursor(doc);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString s = cursor.selectedText();
    for (QChar& c : s) {
        if (breaks_a_line(c))
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return s;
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

// A large selection offered without a copy. The toolkit copies a selection as
// soon as it is made, for X's primary selection: for Ctrl+A on a million lines
// that took seconds and hundreds of megabytes, for a paste that mostly never
// comes. The text is read when someone asks for it, as long as the box has not
// changed since; after that nothing is offered. Copied to the clipboard on
// purpose, it takes its text at once.
class SelectionOffer : public QMimeData {
  public:
    SelectionOffer(const EditBox* box, int from, int to)
        : box_(box), edits_(box->edits_), from_(from), to_(to) {}

    void take_text() {
        if (!taken_ && current()) {
            text_ = read();
            taken_ = true;
        }
    }

    QStringList formats() const override {
        return taken_ || current() ? QStringList{plain} : QStringList{};
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

  protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type != plain)
            return {};
        if (taken_)
            return text_;
        return current() ? QVariant(read()) : QVariant();
    }

  private:
    static constexpr QLatin1StringView plain{"text/plain"};
    bool current() const { return box_ && box_->edits_ == edits_; }
    QString read() const { return plain_text(box_->document(), from_, to_); }

    QPointer<const EditBox> box_;
    quint64 edits_;
    int from_;
    int to_;
    bool taken_ = false;
    QString text_;
};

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
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int, int removed, int added) { count_change(removed, added); });
    connect(this, &QPlainTextEdit::selectionChanged, this, &EditBox::follow_selection);
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &EditBox::offer_is_taken);
}

void EditBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    const QString text = source->text();
    if (text.size() <= undo_budget)
        return insertPlainText(text);
    // A large paste in place of the whole text (into an empty box, or over
    // Ctrl+A) leaves nothing of the old document behind.
    const QTextCursor cursor = textCursor();
    if (cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1) {
        replace_document(text);
        moveCursor(QTextCursor::End);
        return;
    }
    document()->setUndoRedoEnabled(false); // back on once the paste is done
    tidy_soon();
    insertPlainText(text);
}

QMimeData* EditBox::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() <= copied_at_once)
        return QPlainTextEdit::createMimeDataFromSelection();
    auto* offer = new SelectionOffer(this, cursor.selectionStart(), cursor.selectionEnd());
    last_offer_ = offer;
    return offer;
}

void EditBox::offer_is_taken(QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard && last_offer_ &&
        QGuiApplication::clipboard()->mimeData(mode) == last_offer_)
        last_offer_->take_text();
}

// A large selection is about to be removed or replaced, most likely: the
// history is let go of now, so that the removal goes without it and the
// document drops the removed text at once.
void EditBox::follow_selection() {
    const QTextCursor cursor = textCursor();
    large_selection_ = cursor.selectionEnd() - cursor.selectionStart() > undo_budget;
    if (large_selection_)
        document()->setUndoRedoEnabled(false);
    else if (!document()->isUndoRedoEnabled())
        tidy_soon();
}

void EditBox::count_change(int removed, int added) {
    ++edits_;
    if (rebuilding_)
        return;
    if (document()->isUndoRedoEnabled())
        history_ += removed + added;
    given_ += added;
    if (history_ > undo_budget || too_wasteful())
        tidy_soon();
}

bool EditBox::too_wasteful() const {
    const qsizetype live = document()->characterCount();
    return given_ - live > std::max(waste_allowed, live);
}

// Once the edit in hand is over: the document may drop text only while it
// keeps no history, which it takes up again after the edit.
void EditBox::tidy_soon() {
    if (tidy_pending_)
        return;
    tidy_pending_ = true;
    QTimer::singleShot(0, this, &EditBox::tidy);
}

void EditBox::tidy() {
    tidy_pending_ = false;
    QTextDocument* doc = document();
    if (history_ > undo_budget)
        doc->setUndoRedoEnabled(false); // empties it
    if (!doc->isUndoRedoEnabled())
        history_ = 0;
    if (too_wasteful())
        rebuild();
    if (!large_selection_ && !doc->isUndoRedoEnabled())
        doc->setUndoRedoEnabled(true);
}

// The same text in a document of its own size, with the caret, the selection
// and the scrolling as they were; the history goes.
void EditBox::rebuild() {
    QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    replace_document(document()->toRawText());
    cursor = textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

// The toolkit's own way to set the whole text empties the document first, down
// to its last block, and starts it without a history.
void EditBox::replace_document(const QString& text) {
    rebuilding_ = true;
    setPlainText(text);
    rebuilding_ = false;
    history_ = 0;
    given_ = document()->characterCount();
    return_free_memory_to_system();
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
