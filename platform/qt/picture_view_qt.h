#pragma once
// Where a picture box's picture lies and how it is drawn, in the window and in
// the projector view, and the pictures the boxes keep drawn at the view's size
// for as long as the view lasts. Interface thread only.
#include "platform/form.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

// The size an image of a picture drawn scale times larger stands for.
inline QSize standing_size(const QImage& image, int scale) {
    return image.size() / scale;
}

// Where the picture goes in a box of the form's size.
QRect placed(QSize image, QSize box, Placement placement);

// Where a picture placed in a box of the form's size lies in the box shown
// view times larger (widget is its size there).
QRectF placed_in_view(QSize image, QSize box, Placement placement, qreal view, QSize widget);

// The part of a box shown in the view that a change of the picture's
// rectangle changed, with the pixels around it that smoothing reaches. to:
// where the picture lies in the box; image: the picture's size.
QRect view_area(QRect changed, QSize image, const QRectF& to);

// Draws image into a box of the form's size shown view times larger (1 in the
// window), widget the box's own size there; drawn_at: the image is of a
// picture drawn that many times larger; still: the image is a still picture,
// worth keeping scaled.
void draw_placed(QPainter& painter, const QImage& image, int drawn_at, QSize box,
                 Placement placement, qreal view, QSize widget, bool still = false);

// The part `area` of the composite that frame `number` of the kept frames
// `frames` makes, drawn at the view's size (to: where the picture lies in the
// box), made on first asking and kept; nothing once the budget is spent.
std::optional<QImage> kept_piece(const void* frames, int number, const QRectF& to, QRect area,
                                 const QImage& composite);

// Lets go of every picture kept at the view's size: the view has ended.
void drop_view_copies();
