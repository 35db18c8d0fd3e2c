#include "platform/qt/edit_box_qt.h"

#include <QMimeData>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <vector>

namespace {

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
    auto* document = new QTextDocument(this);
    document->setDocumentLayout(new UnwrapLongParagraphs(document));
    document->documentLayout()->setPaintDevice(viewport());
    document->setDefaultFont(font());
    setDocument(document);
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
