#pragma once
// The transparent label control: its text and nothing else.
#include "platform/form.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>

// Paints its text and nothing else, so the picture or colour beneath shows
// through everywhere else.
class TransparentLabel : public QWidget {
    Q_OBJECT
  public:
    TransparentLabel(QWidget* parent, const ControlForm& form);
    QString text() const { return text_; }
    // Has what lies beneath repainted first, so no trace of the old text remains.
    // Assistive technology is told of every write.
    void set_text(const QString& text);
    // The text as far as it shows, line breaks where it breaks onto a new line:
    // what a screen reader reads, never more than the label can hold.
    QString shown_text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::Alignment horizontal() const;
    // Lays the text out as it is drawn; draws it when painter is given, and
    // collects the lines that show when shown is.
    void lay_out_wrapped(QPainter* painter, QString* shown) const;

    QString text_;
    QColor colour_;
    HAlign halign_;
    VAlign valign_;
    bool wrap_;
};
