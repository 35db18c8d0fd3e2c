#include "platform/qt/picture_box_qt.h"
#include "platform/core/frame_pass.h"
#include "platform/core/frame_scheduler.h"
#include "platform/core/gif_decoder.h"
#include "platform/core/malloc_policy.h"
#include "platform/qt/large_picture_qt.h"
#include "platform/qt/picture_box_probe.h"
#include "platform/qt/png_image_qt.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<FrameProbe> frame_probe{nullptr};

// From this factor of the view on, a picture drawn larger shows instead of the
// picture enlarged: below it the enlargement is too slight to blur.
constexpr qreal kLargeFrom = 1.25;

// The size an image of a picture drawn scale times larger stands for.
QSize standing_size(const QImage& image, int scale) {
    return image.size() / scale;
}

// Every box's animation runs on this one thread, each on its own schedule.
FrameScheduler& animations() {
    static FrameScheduler scheduler;
    return scheduler;
}

// The frame in hand, where a pass decodes it: decoded and composited within
// one step, and the steps of all the boxes run one at a time, so they share
// it. Frame steps only.
GifFrame& frame_in_hand() {
    static GifFrame frame;
    return frame;
}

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

// A still picture at the size the view shows it, scaled once for all the boxes
// that show it (six faces, six covers), not at every repaint. Interface thread only.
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
// on a 3840 x 2160 screen, some 13 MiB. Interface thread only.
struct ViewCopies {
    std::vector<ScaledStill> stills; // the most recent last
    std::vector<Piece> pieces;
    qsizetype piece_bytes = 0;
};

ViewCopies& view_copies() {
    static ViewCopies copies;
    return copies;
}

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

// A frame that covers the whole screen without a transparent pixel makes the
// composite alone, whatever the frames before it left there.
bool stands_alone(const GifFrame& frame, int width, int height) {
    if (frame.left > 0 || frame.top > 0 || frame.left + frame.width < width ||
        frame.top + frame.height < height)
        return false;
    return frame.transparent < 0 ||
           !std::memchr(frame.indices.data(), frame.transparent, frame.indices.size());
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

// Bytes of frames kept at the view's size, all boxes together: an animation the
// size of the program's, shown on a 3840 x 2160 screen, takes 8 MiB.
constexpr qsizetype kept_pieces_budget = qsizetype(16) << 20;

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
                 Placement placement, qreal view, QSize widget, bool still = false) {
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

} // namespace

void set_frame_probe(FrameProbe probe) {
    frame_probe.store(probe);
}

struct PictureBox::State {
    QColor background;
    Placement placement;
    qreal view = 1.0;
    QSize form_size;

    // Interface thread only.
    QImage still;
    int still_scale = 1; // still is of a picture drawn that many times larger
    // A PNG written: decoded when the box is first painted, so that pictures that
    // lie under others at start cost nothing until they show; the large one
    // when the box is first painted in a view that shows it.
    std::span<const std::uint8_t> still_file;
    LargePicture still_large{};
    void show_still(QImage image, int scale = 1) {
        still = std::move(image);
        still_scale = scale;
        still_file = {};
        still_large = {};
    }
    // The still picture as the view asks for it, decoded if it is not in hand.
    void decode_still() {
        if (still_file.empty())
            return;
        if (!still_large.file.empty() && view > kLargeFrom) {
            if (still_scale == still_large.scale && !still.isNull())
                return;
            QImage large = shared_image_from_png(still_large.file);
            if (!large.isNull()) {
                still = std::move(large);
                still_scale = still_large.scale;
                return;
            }
            still_large = {}; // a large file that cannot be read: the picture itself
        }
        if (still_scale != 1 || still.isNull()) {
            still = shared_image_from_png(still_file);
            still_scale = 1;
        }
    }
    std::span<const std::uint8_t> animation; // the block's file
    LargePicture animation_large{};          // its large one, if any
    std::span<const std::uint8_t> running;   // the file that runs, kept for every pass
    bool pending = false;                    // set, starts at the next repaint
    bool scheduled = false;                  // started and not yet stopped

    // The animation's own, touched by its frame steps and, between its runs,
    // by the interface thread.
    std::unique_ptr<FramePass> reader; // the pass in hand
    int pass = 0;
    int number = 0; // of the frame last shown in this pass
    Clock::time_point due;

    // Shared between the frame steps and the interface thread, under mutex.
    std::mutex mutex;
    bool stopping = false;
    bool has_frame = false;
    // The composite is what the kept frames `frames` make from a whole picture
    // up to frame `made_of` of the pass, which changed `changed`; 0 when not.
    const void* frames = nullptr;
    int made_of = 0;
    QRect changed;
    bool no_frames = false; // the animation ended without a single frame
    QImage composite;
    int composite_scale = 1; // of the file that runs
};

PictureBox::PictureBox(QWidget* parent, QColor background, Placement placement)
    : QWidget(parent), state_(std::make_unique<State>()) {
    state_->background = background;
    state_->placement = placement;
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() {
    stop_animation();
}

void PictureBox::stop_animation() {
    State& s = *state_;
    if (s.scheduled) {
        {
            std::lock_guard lock(s.mutex);
            s.stopping = true;
        }
        animations().stop(&s);
        s.scheduled = false;
    }
    s.reader.reset();
    std::lock_guard lock(s.mutex);
    s.stopping = false;
    s.has_frame = false;
    s.made_of = 0;
    s.no_frames = false;
    s.composite = QImage();
}

void PictureBox::set_picture(ByteBlock block) {
    State& s = *state_;
    QImage last_frame;
    int last_scale = 1;
    {
        std::lock_guard lock(s.mutex);
        if (s.has_frame) {
            last_frame = s.composite;
            last_scale = s.composite_scale;
        }
    }
    stop_animation();
    s.pending = false;
    s.animation = {};
    s.animation_large = {};
    const std::span<const std::uint8_t> file =
        block ? block_bytes(block) : std::span<const std::uint8_t>{};
    const LargePicture large =
        block ? large_picture_of(block).value_or(LargePicture{}) : LargePicture{};
    if (has_gif_signature(file)) {
        // What the box showed stays on screen until the first frame replaces
        // it, so the box never flashes its background between the two: the
        // still picture, or the last frame of an animation started over.
        if (!last_frame.isNull())
            s.show_still(last_frame, last_scale);
        if (GifPass(file).ok()) {
            s.animation = file;
            s.animation_large = large;
            s.pending = true;
        } else {
            s.show_still(QImage());
        }
    } else {
        s.show_still(QImage());
        s.still_file = file;
        s.still_large = large;
    }
    // The animation starts at the next repaint. In the projector view, where a
    // box is many times the picture's size, a still picture that stays until
    // the first frame is not drawn and sent to the screen again for it.
    if (s.pending && last_frame.isNull() && s.view != 1.0)
        update(0, 0, 1, 1);
    else
        update();
}

void PictureBox::set_view_scale(qreal factor, QSize form_size) {
    if (factor == 1.0)
        view_copies() = {}; // the view has ended, for every box at once
    state_->view = factor;
    state_->form_size = form_size;
    update();
}

void PictureBox::update_scaled(QRect changed) {
    State& s = *state_;
    if (s.view == 1.0) {
        update();
        return;
    }
    // In the view a frame's rectangle is a small part of a box many times the
    // picture's size: only that part is drawn and sent to the screen again,
    // with the pixels around it that smoothing reaches.
    QSize image;
    {
        std::lock_guard lock(s.mutex);
        image = s.composite.size();
    }
    if (image.isEmpty()) {
        update();
        return;
    }
    const QRectF to =
        placed_in_view(image / s.composite_scale, s.form_size, s.placement, s.view, size());
    update(view_area(changed, image, to).intersected(rect()));
}

void PictureBox::paintEvent(QPaintEvent* event) {
    State& s = *state_;
    if (s.view == 1.0)
        s.form_size = size();
    if (s.pending) {
        s.pending = false;
        // The large animation when the view shows it, chosen for the whole run:
        // a change of view while it runs shows the frames it has, enlarged or shrunk.
        const bool large = !s.animation_large.file.empty() && s.view > kLargeFrom &&
                           GifPass(s.animation_large.file).ok();
        s.running = large ? s.animation_large.file : s.animation;
        {
            std::lock_guard lock(s.mutex);
            s.composite_scale = large ? s.animation_large.scale : 1;
        }
        s.pass = 0;
        s.due = Clock::now();
        s.scheduled = true;
        return_large_blocks_to_system();
        animations().start(&s, s.due, [this] { return frame_step(); });
    }
    QPainter painter(this);
    std::lock_guard lock(s.mutex);
    const QImage* image = nullptr;
    if (s.has_frame) {
        s.show_still(QImage());
        image = &s.composite;
    } else if (s.no_frames) {
        s.show_still(QImage());
    } else {
        s.decode_still();
        if (!s.still.isNull())
            image = &s.still;
    }
    // In the view an opaque picture that fills the box hides its background:
    // not filling it first spares a box-sized fill at every repaint.
    const int scale = image == &s.still ? s.still_scale : s.composite_scale;
    const bool hides_background = image && s.view != 1.0 && !image->hasAlphaChannel() &&
                                  placed(standing_size(*image, scale), s.form_size, s.placement) ==
                                      QRect(QPoint(0, 0), s.form_size);
    if (!hides_background)
        painter.fillRect(rect(), s.background);
    if (!image)
        return;
    if (image == &s.composite && s.view != 1.0 && s.made_of) {
        const QRectF to =
            placed_in_view(standing_size(*image, scale), s.form_size, s.placement, s.view, size());
        const QRect area = view_area(s.changed, image->size(), to);
        if (event->region().boundingRect().intersected(area) == event->region().boundingRect()) {
            if (const auto piece = kept_piece(s.frames, s.made_of, to, area, *image)) {
                painter.drawImage(area.topLeft(), *piece);
                return;
            }
        }
    }
    draw_placed(painter, *image, scale, s.form_size, s.placement, s.view, size(),
                image == &s.still);
}

void PictureBox::repaint_later() {
    const auto repaint = [this] { update(); };
    QMetaObject::invokeMethod(this, repaint, Qt::QueuedConnection);
}

// A frame step, on the animations' thread. It takes its time before decoding,
// so the decoding counts into the frame's stay, and gives the moment the frame
// has stayed its time; nothing when the animation has ended.
std::optional<Clock::time_point> PictureBox::frame_step() {
    State& s = *state_;
    for (;;) {
        if (!s.reader) {
            // A new pass: over the frames an earlier pass kept, or decoded afresh.
            ++s.pass;
            s.number = 0;
            s.reader = std::make_unique<FramePass>(s.running);
            if (!s.reader->ok())
                return std::nullopt;
            if (s.pass == 1) {
                QImage canvas(s.reader->screen_width(), s.reader->screen_height(),
                              QImage::Format_RGB32);
                canvas.fill(s.background);
                std::lock_guard lock(s.mutex);
                s.composite = std::move(canvas);
            }
        }
        const Clock::time_point started = Clock::now();
        const GifFrame* next = s.reader->next_frame(frame_in_hand());
        if (!next) {
            const bool shown = s.number > 0;
            s.reader.reset();
            if (shown)
                continue; // after the last frame's time, frame 1 again
            // A file with no readable frame would otherwise spin; a first pass
            // without one leaves the box to its background.
            if (s.pass == 1) {
                std::lock_guard lock(s.mutex);
                s.no_frames = true;
                repaint_later();
            }
            return std::nullopt;
        }
        ++s.number;
        const GifFrame& frame = *next;
        {
            std::lock_guard lock(s.mutex);
            if (s.stopping)
                return std::nullopt;
            QImage& canvas = s.composite;
            composite_frame(frame, reinterpret_cast<std::uint32_t*>(canvas.bits()), canvas.width(),
                            canvas.height(), std::size_t(canvas.bytesPerLine() / 4));
            s.has_frame = true;
            const bool follows = s.number > 1 && s.made_of == s.number - 1;
            s.frames = s.reader->kept_frames();
            s.made_of =
                s.frames && (follows || stands_alone(frame, canvas.width(), canvas.height()))
                    ? s.number
                    : 0;
            s.changed = QRect(frame.left, frame.top, frame.width, frame.height);
            if (FrameProbe probe = frame_probe.load())
                probe(FrameStep{this, s.number, s.pass, s.due, started, canvas});
        }
        // Only the interface thread paints; it shows the composite at its next turn.
        const QRect changed(frame.left, frame.top, frame.width, frame.height);
        const auto repaint_frame = [this, changed] { update_scaled(changed); };
        QMetaObject::invokeMethod(this, repaint_frame, Qt::QueuedConnection);
        s.due = started + std::chrono::milliseconds(frame_time_ms(frame.delay));
        return s.due;
    }
}
