#pragma once
// The edit box control.
#include "platform/text.h"

#include <QColor>
#include <QPlainTextEdit>

#include <cstddef>
#include <vector>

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

  private:
    void note_change(int from, int added);
    void find_lines_anew();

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
