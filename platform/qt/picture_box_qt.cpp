#include "platform/qt/picture_box_qt.h"
#include "platform/core/frame_scheduler.h"
#include "platform/core/gif_decoder.h"
#include "platform/core/malloc_policy.h"
#include "platform/qt/picture_box_probe.h"
#include "platform/qt/png_image_qt.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <span>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<FrameProbe> frame_probe{nullptr};

// Every box's animation runs on this one thread, each on its own schedule.
FrameScheduler& animations() {
    static FrameScheduler scheduler;
    return scheduler;
}

// The frame in hand: decoded and composited within one step, and the steps of
// all the boxes run one at a time, so they share it. Frame steps only.
GifFrame& frame_in_hand() {
    static GifFrame frame;
    return frame;
}

void draw_placed(QPainter& painter, const QImage& image, QSize box, Placement placement) {
    // On a desktop scaled by a fraction (120 dpi is 1.25) a pixel of the picture
    // covers one device pixel here and two there: smoothing spreads it evenly.
    const qreal scale = painter.device()->devicePixelRatioF();
    if (scale != std::floor(scale))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (placement == Placement::top_left) {
        painter.drawImage(0, 0, image);
        return;
    }
    QSize size = image.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    const QRect target(QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2),
                       size);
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

    // Interface thread only.
    QImage still;
    // A PNG written and not yet shown: decoded when the box is first painted, so
    // that pictures that lie under others at start cost nothing until they show.
    std::span<const std::uint8_t> still_file;
    void show_still(QImage image) {
        still = std::move(image);
        still_file = {};
    }
    std::span<const std::uint8_t> animation; // the block's file, kept for every pass
    bool pending = false;                    // set, starts at the next repaint
    bool scheduled = false;                  // started and not yet stopped

    // The animation's own, touched by its frame steps and, between its runs,
    // by the interface thread.
    std::unique_ptr<GifPass> reader; // the pass in hand
    int pass = 0;
    int number = 0; // of the frame last shown in this pass
    Clock::time_point due;

    // Shared between the frame steps and the interface thread, under mutex.
    std::mutex mutex;
    bool stopping = false;
    bool has_frame = false;
    bool no_frames = false; // the animation ended without a single frame
    QImage composite;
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
    s.no_frames = false;
    s.composite = QImage();
}

void PictureBox::set_picture(ByteBlock block) {
    State& s = *state_;
    QImage last_frame;
    {
        std::lock_guard lock(s.mutex);
        if (s.has_frame)
            last_frame = s.composite;
    }
    stop_animation();
    s.pending = false;
    s.animation = {};
    const std::span<const std::uint8_t> file =
        block ? block_bytes(block) : std::span<const std::uint8_t>{};
    if (has_gif_signature(file)) {
        // What the box showed stays on screen until the first frame replaces
        // it, so the box never flashes its background between the two: the
        // still picture, or the last frame of an animation started over.
        if (!last_frame.isNull())
            s.show_still(last_frame);
        if (GifPass(file).ok()) {
            s.animation = file;
            s.pending = true;
        } else {
            s.show_still(QImage());
        }
    } else {
        s.show_still(QImage());
        s.still_file = file;
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    State& s = *state_;
    if (s.pending) {
        s.pending = false;
        s.pass = 0;
        s.due = Clock::now();
        s.scheduled = true;
        return_large_blocks_to_system();
        animations().start(&s, s.due, [this] { return frame_step(); });
    }
    QPainter painter(this);
    painter.fillRect(rect(), s.background);
    std::lock_guard lock(s.mutex);
    if (s.has_frame) {
        s.show_still(QImage());
        draw_placed(painter, s.composite, size(), s.placement);
    } else if (s.no_frames) {
        s.show_still(QImage());
    } else {
        if (!s.still_file.empty())
            s.show_still(shared_image_from_png(s.still_file));
        if (!s.still.isNull())
            draw_placed(painter, s.still, size(), s.placement);
    }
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
            // A new pass, with the decoder opened afresh.
            ++s.pass;
            s.number = 0;
            s.reader = std::make_unique<GifPass>(s.animation);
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
        GifFrame& frame = frame_in_hand();
        if (s.reader->next_frame(frame) != GifStep::frame) {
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
        {
            std::lock_guard lock(s.mutex);
            if (s.stopping)
                return std::nullopt;
            QImage& canvas = s.composite;
            composite_frame(frame, reinterpret_cast<std::uint32_t*>(canvas.bits()), canvas.width(),
                            canvas.height(), std::size_t(canvas.bytesPerLine() / 4));
            s.has_frame = true;
            if (FrameProbe probe = frame_probe.load())
                probe(FrameStep{this, s.number, s.pass, s.due, started, canvas});
        }
        // Only the interface thread paints; it shows the composite at its next turn.
        repaint_later();
        s.due = started + std::chrono::milliseconds(frame_time_ms(frame.delay));
        return s.due;
    }
}
