#pragma once
// The picture box control: a still picture (PNG) or an animation (GIF) that runs
// on a schedule of its own, over the box's background colour.
#include "platform/byte_block.h"
#include "platform/form.h"

#include <QColor>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class PictureBox : public QWidget {
    Q_OBJECT
  public:
    PictureBox(QWidget* parent, QColor background, Placement placement);
    ~PictureBox() override; // stops a running animation before the widget goes

    // PNG: decoded when it is first shown, once for all the boxes that show it,
    // which share its pixels. GIF: the animation starts at the next repaint. Stops a running
    // animation before it returns: no frame of it is drawn later.
    void set_picture(ByteBlock block);

    // The box is shown factor times its form size (form_size): its picture is
    // drawn smoothly to that size. 1 in the window.
    void set_view_scale(qreal factor, QSize form_size);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct State; // shared with the thread that runs the animations
    std::optional<std::chrono::steady_clock::time_point> frame_step();
    // Has the part of the box that shows this rectangle of the picture repainted.
    void update_scaled(QRect changed);
    void stop_animation(); // tells the animation to stop and waits until it has
    void repaint_later();  // from any thread: the interface thread repaints at its next turn
    std::unique_ptr<State> state_;
};
