#pragma once
// What the window services ask of a control (its text, its lines, its
// picture), which each kind of control answers in its own way. A window's
// controls get theirs once, when the window is built; the window itself has
// one too, whose text is its caption.
#include "platform/byte_block.h"
#include "platform/form.h"
#include "platform/text.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>

class FormWindow;

class Control {
  public:
    explicit Control(QWidget* widget) : widget_(widget) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* widget() const { return widget_; }

    // The text as the toolkit holds it; none for a kind that shows no text.
    virtual QString text() const { return {}; }
    // A kind that shows no text ignores it.
    virtual void set_text(const QString& text);
    // Only a picture box shows a picture; the others ignore it.
    virtual void set_picture(ByteBlock block);
    // The filled lines of the text (platform/window.h); read from text()
    // unless the kind has a cheaper way.
    virtual bool text_is_blank() const;
    virtual std::size_t filled_line_count() const;
    virtual Text filled_line(std::size_t index) const;

  private:
    QWidget* widget_;
};

// The control of a widget built for a control of this kind.
std::unique_ptr<Control> control_of_kind(ControlKind kind, QWidget* widget);

// The window itself, reached by an empty control name: its text is its caption.
std::unique_ptr<Control> control_of_window(FormWindow* window);
