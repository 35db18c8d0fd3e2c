#pragma once
// The edit box control.
#include <QColor>
#include <QPlainTextEdit>

// The multi-line edit box: plain text only, wraps on screen (all but paragraphs
// far too long to read there), no scroll bars.
class EditBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    EditBox(QWidget* parent, QColor background);

  protected:
    // Rich text from the clipboard arrives as its plain text.
    void insertFromMimeData(const QMimeData* source) override;
};
