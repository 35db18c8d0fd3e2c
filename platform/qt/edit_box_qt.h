#pragma once
// The edit box control.
#include "platform/text.h"

#include <QColor>
#include <QPlainTextEdit>

#include <cstddef>

// The multi-line edit box: plain text only, wraps on screen, no scroll bars.
class EditBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    EditBox(QWidget* parent, QColor background);

    // The box's text as the program reads it, asked about without converting it
    // whole (platform/window.h: text_is_empty, line_count, line_text).
    bool text_is_empty() const;
    std::size_t line_count() const;
    Text line(std::size_t index) const;

  protected:
    // Rich text from the clipboard arrives as its plain text.
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void note_change(int from, int added);

    // Each block of the document is one line of its plain text: no block holds
    // a line break of its own, such as the line separator that Shift+Enter
    // types. Lines are then found through the document's blocks; otherwise
    // through its whole plain text.
    bool blocks_are_lines_ = true;
};
