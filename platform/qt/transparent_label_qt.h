#pragma once
// The transparent label control: its text and nothing else.
#include "platform/window.h"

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
    void set_text(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void draw_wrapped(QPainter& painter, Qt::Alignment halign);

    QString text_;
    QColor colour_;
    HAlign halign_;
    VAlign valign_;
    bool wrap_;
};
