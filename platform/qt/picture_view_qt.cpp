#include "platform/qt/picture_view_qt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ScaledStill {
    qint64 key;
    QSize size;
    QImage scaled;
};

// A piece of an animation's frame at the view's size; see kept_piece.
struct Piece {
    const void* frames;
    int number;
    QRectF to;
    QRect area;
    QImage image;
};

// What the boxes keep drawn at the view's size, for as long as the view lasts:
// on a 3840 x 2160 screen, some 13 MiB.
struct ViewCopies {
    std::vector<ScaledStill> stills; // the most recent last
    std::vector<Piece> pieces;
    qsizetype piece_bytes = 0;
};

ViewCopies& view_copies() {
    static ViewCopies copies;
    return copies;
}

// A still picture at the size the view shows it, scaled once for all the boxes
// that show it (six faces, six covers), not at every repaint.
QImage scaled_still(const QImage& image, QSize size) {
    std::vector<ScaledStill>& entries = view_copies().stills;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->key == image.cacheKey() && it->size == size) {
            std::rotate(it, it + 1, entries.end());
            return entries.back().scaled;
        }
    // Two pictures at one size at a time; a new factor drops the old sizes.
    if (entries.size() >= 2)
        entries.erase(entries.begin());
    entries.push_back({image.cacheKey(), size,
                       image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
    return entries.back().scaled;
}

// Bytes of frames kept at the view's size, all boxes together: an animation the
// size of the program's, shown on a 3840 x 2160 screen, takes 8 MiB.
constexpr qsizetype kept_pieces_budget = qsizetype(16) << 20;

} // namespace

// Where the picture goes in a box of the form's size.
QRect placed(QSize image, QSize box, Placement placement) {
    if (placement == Placement::top_left)
        return QRect(QPoint(0, 0), image);
    QSize size = image;
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    return QRect(QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2),
                 size);
}

// Where a picture placed in a box of the form's size lies in the box shown
// view times larger (widget is its size there). A picture that fills the box
// fills it to the last pixel, whatever the rounding of the box's edges: the
// boxes of one form size differ by a pixel in the view, each as its edges
// round where it lies, and the picture is drawn at the size of the largest of
// them in every one, so that it is scaled once for all of them and a box a
// pixel smaller shows it cut by that pixel.
QRectF placed_in_view(QSize image, QSize box, Placement placement, qreal view, QSize widget) {
    const QRect target = placed(image, box, placement);
    if (target == QRect(QPoint(0, 0), box)) {
        const auto largest = [view](int form, int shown) {
            return std::max(int(std::ceil(form * view - 1e-9)), shown);
        };
        return QRectF(0, 0, largest(box.width(), widget.width()),
                      largest(box.height(), widget.height()));
    }
    return QRectF(target.x() * view, target.y() * view, target.width() * view,
                  target.height() * view);
}

// The part of a box shown in the view that a change of the picture's
// rectangle changed, with the pixels around it that smoothing reaches. to:
// where the picture lies in the box; image: the picture's size.
QRect view_area(QRect changed, QSize image, const QRectF& to) {
    const qreal sx = to.width() / image.width(), sy = to.height() / image.height();
    const QRectF area(to.x() + changed.x() * sx, to.y() + changed.y() * sy, changed.width() * sx,
                      changed.height() * sy);
    return area.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(to.toAlignedRect());
}

// An animation's frames at the view's size. From a frame that shows the whole
// picture on, a pass over kept frames makes the same composite after each
// frame at every pass and in every box, so the part of the box that each frame
// changes is drawn to the view's size once, as a repaint would draw it, and
// copied afterwards. frames stands for the kept frames; to: where the picture
// lies in the box. Nothing once the budget is spent. Interface thread only.
std::optional<QImage> kept_piece(const void* frames, int number, const QRectF& to, QRect area,
                                 const QImage& composite) {
    std::vector<Piece>& pieces = view_copies().pieces;
    qsizetype& bytes = view_copies().piece_bytes;
    for (const Piece& piece : pieces)
        if (piece.frames == frames && piece.number == number && piece.to == to &&
            piece.area == area)
            return piece.image;
    if (!pieces.empty() && pieces.front().to != to) {
        pieces.clear(); // another factor of the view
        bytes = 0;
    }
    if (bytes + qsizetype(area.width()) * area.height() * 4 > kept_pieces_budget)
        return std::nullopt;
    QImage image(area.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(to, composite);
    painter.end();
    bytes += image.sizeInBytes();
    pieces.push_back({frames, number, to, area, image});
    return image;
}

// view is the factor of the projector view (1 in the window), widget the box's
// own size there; drawn_at: the image is of a picture drawn that many times
// larger; still: the image is a still picture, worth keeping scaled.
void draw_placed(QPainter& painter, const QImage& image, int drawn_at, QSize box,
                 Placement placement, qreal view, QSize widget, bool still) {
    const QSize stands_for = standing_size(image, drawn_at);
    if (view != 1.0) {
        const QRectF to = placed_in_view(stands_for, box, placement, view, widget);
        if (still && to == QRectF(to.toRect())) {
            painter.drawImage(to.topLeft(), scaled_still(image, to.toRect().size()));
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(to, image);
        return;
    }
    const QRect target = placed(stands_for, box, placement);
    // On a desktop scaled by a fraction (120 dpi is 1.25) a pixel of the picture
    // covers one device pixel here and two there: smoothing spreads it evenly.
    const qreal scale = painter.device()->devicePixelRatioF();
    if (scale != std::floor(scale))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (target.size() == image.size()) {
        painter.drawImage(target.topLeft(), image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
}

void drop_view_copies() {
    view_copies() = {};
}
