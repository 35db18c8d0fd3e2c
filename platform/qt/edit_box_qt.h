#pragma once
// The edit box control.
#include "platform/text.h"

#include <QClipboard>
#include <QColor>
#include <QPlainTextEdit>
#include <QPointer>

#include <cstddef>
#include <vector>

class SelectionOffer;

// The multi-line edit box: plain text only, wraps on screen (all but paragraphs
// far too long to read there), no scroll bars.
class EditBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    EditBox(QWidget* parent, QColor background);

    // The box's text as the program reads it, asked about without converting it
    // whole (platform/window.h: text_is_blank, filled_line_count, filled_line).
    bool text_is_blank() const;
    std::size_t filled_line_count() const;
    Text filled_line(std::size_t index) const;

  protected:
    // Rich text from the clipboard arrives as its plain text.
    void insertFromMimeData(const QMimeData* source) override;
    // The selection for the clipboard, X's primary selection and dragging: a
    // large one as plain text, read only when someone asks for it.
    QMimeData* createMimeDataFromSelection() const override;

  private:
    void note_change(int from, int added);
    void find_lines_anew();

    // What the document keeps besides its text, held in bounds: the undo
    // history, text it no longer shows and room it grew for a longer text.
    void count_change(int removed, int added);
    bool too_wasteful() const;
    void follow_selection();
    void tidy_soon();
    void tidy();
    void rebuild();
    void replace_document(const QString& text);
    void offer_is_taken(QClipboard::Mode mode);

    friend class SelectionOffer;
    quint64 edits_ = 0;     // changes to the text so far
    qsizetype history_ = 0; // characters changed since the history was emptied
    qsizetype given_ = 1;   // characters given to the document since it was new
    bool large_selection_ = false;
    bool tidy_pending_ = false;
    bool rebuilding_ = false;
    mutable QPointer<SelectionOffer> last_offer_;

    // Each block of the document is one line of its plain text: no block holds
    // a line break of its own, such as the line separator that Shift+Enter
    // types. Lines are then found through the document's blocks; otherwise
    // through its whole plain text.
    bool blocks_are_lines_ = true;
    // While the blocks are the lines: the numbers of the blank ones, in order.
    // A list has few, so they are kept rather than looked for at every draw.
    std::vector<int> blank_blocks_;
    // The document's block count when its last change was noted.
    int noted_blocks_ = 0;
};
