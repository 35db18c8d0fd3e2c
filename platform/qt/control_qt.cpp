/*
 * Gives each kind of control its own answers to text, lines and pictures, over the widget it was
 * built with. The base Control derives blankness and filled lines from text(), so a kind that only
 * overrides text() and set_text() gets line queries for free, while the edit box answers them from
 * its own block index. control_of_kind picks the subclass for a form's kind, and each subclass
 * static_casts the widget, so the widget passed must really be of the class that kind names.
 * control_of_window wraps the window, whose text is its caption.
 */
#include "platform/qt/control_qt.h"

#include "platform/qt/edit_box_qt.h"
#include "platform/qt/form_window_qt.h"
#include "platform/qt/picture_box_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/qt/transparent_label_qt.h"

#include <QLabel>
#include <QPushButton>

void Control::set_text(const QString&) {}

void Control::set_picture(ByteBlock) {}

// With the base's empty text() a kind that shows no text, such as a picture box, counts as blank
// and has no filled lines.
bool Control::text_is_blank() const {
    return !has_filled_line(text());
}

std::size_t Control::filled_line_count() const {
    return filled_line_count_of(text());
}

Text Control::filled_line(std::size_t index) const {
    return filled_line_of(text(), index);
}

namespace {

// Shows no text: its lines are those of an empty text.
class PictureBoxControl final : public Control {
  public:
    using Control::Control;
    void set_picture(ByteBlock block) override {
        // A block that tests false leaves the picture already shown in place.
        if (block)
            static_cast<PictureBox*>(widget())->set_picture(block);
    }
};

class TransparentLabelControl final : public Control {
  public:
    using Control::Control;
    QString text() const override { return label()->text(); }
    void set_text(const QString& text) override { label()->set_text(text); }

  private:
    TransparentLabel* label() const { return static_cast<TransparentLabel*>(widget()); }
};

// A plain label or a push button: the toolkit's own text() and setText().
template <class Widget> class PlainTextControl final : public Control {
  public:
    using Control::Control;
    QString text() const override { return shown()->text(); }
    void set_text(const QString& text) override { shown()->setText(text); }

  private:
    Widget* shown() const { return static_cast<Widget*>(widget()); }
};

// A list of a million lines: its lines are read from the box's own blocks,
// never from its whole text.
class EditBoxControl final : public Control {
  public:
    using Control::Control;
    // The edit box answers for its whole text only here; the line queries below go to its
    // blank-block index instead of reading a possibly huge toPlainText().
    QString text() const override { return box()->toPlainText(); }
    void set_text(const QString& text) override { box()->setPlainText(text); }
    bool text_is_blank() const override { return box()->text_is_blank(); }
    std::size_t filled_line_count() const override { return box()->filled_line_count(); }
    Text filled_line(std::size_t index) const override { return box()->filled_line(index); }

  private:
    EditBox* box() const { return static_cast<EditBox*>(widget()); }
};

class WindowControl final : public Control {
  public:
    // The FormWindow pointer is kept beside the base's QWidget so the caption calls need no cast.
    explicit WindowControl(FormWindow* window) : Control(window), window_(window) {}
    QString text() const override { return window_->caption(); }
    void set_text(const QString& text) override { window_->set_caption(text); }

  private:
    FormWindow* window_;
};

} // namespace

std::unique_ptr<Control> control_of_kind(ControlKind kind, QWidget* widget) {
    switch (kind) {
    case ControlKind::picture_box:
        return std::make_unique<PictureBoxControl>(widget);
    case ControlKind::transparent_label:
        return std::make_unique<TransparentLabelControl>(widget);
    case ControlKind::label:
        return std::make_unique<PlainTextControl<QLabel>>(widget);
    case ControlKind::button:
        return std::make_unique<PlainTextControl<QPushButton>>(widget);
    case ControlKind::edit_box:
        return std::make_unique<EditBoxControl>(widget);
    }
    // Only a value outside the listed kinds reaches here, and its caller then gets no control at
    // all.
    return nullptr;
}

std::unique_ptr<Control> control_of_window(FormWindow* window) {
    return std::make_unique<WindowControl>(window);
}
