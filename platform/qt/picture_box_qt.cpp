#include "platform/qt/picture_box_qt.h"
#include "platform/core/frame_pass.h"
#include "platform/core/frame_scheduler.h"
#include "platform/core/gif_decoder.h"
#include "platform/core/malloc_policy.h"
#include "platform/qt/large_picture_qt.h"
#include "platform/qt/picture_box_probe.h"
#include "platform/qt/picture_view_qt.h"
#include "platform/qt/png_image_qt.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <mutex>
#include <span>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<FrameProbe> frame_probe{nullptr};

// From this factor of the view on, a picture drawn larger shows instead of the
// picture enlarged: below it the enlargement is too slight to blur.
constexpr qreal kLargeFrom = 1.25;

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
        drop_view_copies(); // the view has ended, for every box at once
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
