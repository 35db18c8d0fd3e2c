// The picture box on a real X server: still pictures by placement, and the
// animation's own schedule, watched through the frame probe.
#include "media_fixtures.h"
#include "platform/large_picture.h"
#include "platform/qt/picture_box_probe.h"
#include "platform/qt/picture_box_qt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/assets.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Seen {
    const PictureBox* box;
    int frame;
    int pass;
    Clock::time_point due;
    Clock::time_point started;
    QImage composite;
};

std::mutex seen_mutex;
std::vector<Seen> seen;
bool keep_composites = false;

void record_step(const FrameStep& step) {
    std::lock_guard lock(seen_mutex);
    seen.push_back({step.box, step.frame, step.pass, step.due, step.started,
                    keep_composites ? step.composite.copy() : QImage()});
}

std::vector<Seen> steps_of(const PictureBox* box) {
    std::lock_guard lock(seen_mutex);
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (s.box == box)
            out.push_back(s);
    return out;
}

// Handles events until the box has taken n steps; false after the timeout.
bool wait_for_steps(const PictureBox* box, std::size_t n, int timeout_ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (steps_of(box).size() < n) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

void handle_events_for(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(milliseconds(1));
    }
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The fixture animation keeps the real one's course: ten frames, delays
// 0 20 20 10 0 0 0 0 0 24000, frame 4 restores what frames 2 and 3 changed,
// frame 10 finishes a "crack" in colour 3.
constexpr int W = 60, H = 40;
const std::vector<std::uint32_t> colours = {0xFFFF00, 0xC08000, 0x404040, 0x565600, 0xFFFFFF};
constexpr std::uint8_t egg = 1, hammer = 2, crack = 3, clear = 4;

const Bytes& course_gif() {
    static const Bytes block = [] {
        std::vector<FixtureFrame> frames;
        frames.push_back(solid_frame(0, 0, W, H, egg, 0));
        frames.push_back(solid_frame(40, 0, 20, 10, hammer, 20, clear));
        frames.push_back(solid_frame(30, 5, 10, 10, hammer, 20, clear));
        FixtureFrame restore = solid_frame(30, 0, 30, 15, egg, 10, clear);
        frames.push_back(restore);
        for (int i = 0; i < 6; ++i)
            frames.push_back(solid_frame(28, 5 + 5 * i, 4, 5, crack, i == 5 ? 24000 : 0, clear));
        return make_block(make_gif(W, H, colours, frames));
    }();
    return block;
}

std::uint32_t flat_blue(int, int) {
    return 0xFF0000FFu;
}

const Bytes& blue_png() {
    static const Bytes block = make_block(make_png(W, H, false, flat_blue));
    return block;
}

const QColor background(10, 200, 30);
const double moments[10] = {0, 50, 250, 450, 550, 600, 650, 700, 750, 800};

// Virtual machines and loaded CI boxes stall every thread of the process now
// and then, for up to a few hundred milliseconds. A thread of the test's own
// that does nothing but sleep a millisecond at a time sees those stalls as
// oversleeps; a frame may be late by as much as the stalls around it, but a
// frame held back by the interface thread (the fault these tests are for)
// shows up as lateness that this witness did not see.
class StallWitness {
  public:
    StallWitness()
        : thread_([this] {
              while (!done_.load()) {
                  const Clock::time_point before = Clock::now();
                  std::this_thread::sleep_for(milliseconds(1));
                  const double over = ms_between(before, Clock::now()) - 1;
                  if (over > 2) {
                      std::lock_guard lock(mutex_);
                      stalls_.push_back({before, over});
                  }
              }
          }) {}
    ~StallWitness() {
        done_.store(true);
        thread_.join();
    }
    // Milliseconds of stall that overlap the span from a to b.
    double between(Clock::time_point a, Clock::time_point b) {
        std::lock_guard lock(mutex_);
        double sum = 0;
        for (const Stall& s : stalls_) {
            const Clock::time_point end =
                s.began + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double, std::milli>(s.ms + 1));
            if (end > a && s.began < b)
                sum += s.ms;
        }
        return sum;
    }

  private:
    struct Stall {
        Clock::time_point began;
        double ms;
    };
    std::mutex mutex_;
    std::vector<Stall> stalls_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

StallWitness* witness = nullptr;

// Each moment may come a little late, never early. On an idle machine a step
// is about a millisecond late; the slack is for a loaded CI box, on top of the
// stalls the witness saw.
constexpr double slack_ms = 40;

void expect_course(const std::vector<Seen>& steps, const char* how) {
    ASSERT_GE(steps.size(), 10u) << how;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(steps[std::size_t(i)].frame, i + 1) << how;
        const Clock::time_point when = steps[std::size_t(i)].started;
        const double at = ms_between(steps[0].started, when);
        EXPECT_GE(at, moments[i] - 0.5) << how << ": frame " << i + 1;
        EXPECT_LE(at, moments[i] + slack_ms + witness->between(steps[0].started, when))
            << how << ": frame " << i + 1;
    }
    // The frames with a stored delay of 0 stay 50 ms, the one with 10 stays 100.
    const auto expect_stay = [&](int i, double ms) {
        const Clock::time_point from = steps[std::size_t(i)].started;
        const Clock::time_point to = steps[std::size_t(i + 1)].started;
        const double stay = ms_between(from, to);
        EXPECT_GE(stay, ms - 0.5) << how << ": frame " << i + 1;
        EXPECT_LE(stay, ms + slack_ms + witness->between(from, to)) << how << ": frame " << i + 1;
    };
    for (int i : {4, 5, 6, 7, 8})
        expect_stay(i, 50);
    expect_stay(3, 100);
}

class PictureBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_frame_probe(record_step);
        std::lock_guard lock(seen_mutex);
        seen.clear();
        keep_composites = false;
    }
    void TearDown() override {
        boxes.clear();
        set_frame_probe(nullptr);
    }
    PictureBox* make_box(Placement placement = Placement::top_left, int w = W, int h = H) {
        auto box = std::make_unique<PictureBox>(nullptr, background, placement);
        box->resize(w, h);
        box->show();
        boxes.push_back(std::move(box));
        return boxes.back().get();
    }
    std::vector<std::unique_ptr<PictureBox>> boxes;
};

QRgb pixel_of(QWidget* w, int x, int y) {
    return w->grab().toImage().pixel(x, y) & 0xFFFFFFu;
}

TEST_F(PictureBoxTest, FramesComeAtTheirMoments) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 10));
    expect_course(steps_of(box), "events handled");
}

TEST_F(PictureBoxTest, TimingHoldsWhileTheInterfaceThreadIsBusy) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 1));
    const auto until = Clock::now() + milliseconds(5000);
    while (steps_of(box).size() < 10 && Clock::now() < until) {
        // a handler that does not come back to the event loop
    }
    expect_course(steps_of(box), "busy loop");
}

TEST_F(PictureBoxTest, TimingHoldsInsideANestedEventLoop) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 1));
    QEventLoop nested;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
        if (steps_of(box).size() >= 10)
            nested.quit();
    });
    poll.start(5);
    QTimer::singleShot(5000, &nested, &QEventLoop::quit);
    nested.exec();
    expect_course(steps_of(box), "nested loop");
}

TEST_F(PictureBoxTest, CompositeAccumulatesFrames) {
    keep_composites = true;
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 10));
    const std::vector<Seen> steps = steps_of(box);
    EXPECT_EQ(steps[1].composite.pixel(50, 5) & 0xFFFFFFu, 0x404040u) << "hammer lifted";
    EXPECT_EQ(steps[3].composite, steps[0].composite) << "frame 4 restores frame 1";
    const QImage& last = steps[9].composite;
    for (int y = 5; y < 35; ++y)
        EXPECT_EQ(last.pixel(29, y) & 0xFFFFFFu, 0x565600u) << "crack row " << y;
    EXPECT_EQ(last.pixel(5, 5) & 0xFFFFFFu, 0xC08000u) << "transparent pixels keep the egg";
}

TEST_F(PictureBoxTest, RepaintDuringTheLastFrameShowsTheFinishedPicture) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 10));
    box->repaint();
    EXPECT_EQ(pixel_of(box, 29, 30), 0x565600u);
    EXPECT_EQ(pixel_of(box, 5, 5), 0xC08000u);
}

TEST_F(PictureBoxTest, SettingTheAnimationAgainRestartsAtFrameOne) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 6));
    box->set_picture(course_gif().data());
    const std::size_t before = steps_of(box).size();
    // Until the new course draws its first frame the box goes on showing the
    // old one's last, never a flash of its background.
    EXPECT_EQ(pixel_of(box, 5, 5), 0xC08000u) << "no background between the courses";
    ASSERT_TRUE(wait_for_steps(box, before + 3));
    const std::vector<Seen> steps = steps_of(box);
    EXPECT_EQ(steps[before].frame, 1);
    EXPECT_EQ(steps[before].pass, 1);
    EXPECT_EQ(steps[before + 1].frame, 2);
    EXPECT_EQ(pixel_of(box, 29, 30), 0xC08000u) << "a fresh composite has no crack";
}

TEST_F(PictureBoxTest, AStillPictureStopsTheAnimationForGood) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 2));
    box->set_picture(blue_png().data());
    const std::size_t after = steps_of(box).size();
    handle_events_for(700); // frames 3 to 10 would all have come in this time
    EXPECT_EQ(steps_of(box).size(), after);
    EXPECT_EQ(pixel_of(box, 29, 30), 0x0000FFu);
}

TEST_F(PictureBoxTest, HiddenBoxGoesOnAnimating) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 1));
    box->hide();
    ASSERT_TRUE(wait_for_steps(box, 10));
    expect_course(steps_of(box), "hidden");
}

std::size_t thread_count() {
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator()));
}

TEST_F(PictureBoxTest, SixBoxesKeepTheirOwnSchedulesOnOneThread) {
    const std::size_t threads_before = thread_count();
    std::vector<PictureBox*> six;
    for (int i = 0; i < 6; ++i) {
        six.push_back(make_box());
        six.back()->set_picture(course_gif().data());
    }
    for (PictureBox* box : six)
        ASSERT_TRUE(wait_for_steps(box, 10));
    for (PictureBox* box : six)
        expect_course(steps_of(box), "one of six");
    // All six animations share one thread (which an earlier test may have started).
    EXPECT_LE(thread_count(), threads_before + 1);
}

TEST_F(PictureBoxTest, DestroyingTheBoxStopsItsAnimation) {
    PictureBox* box = make_box();
    box->set_picture(course_gif().data());
    ASSERT_TRUE(wait_for_steps(box, 3));
    boxes.clear();
    std::size_t total;
    {
        std::lock_guard lock(seen_mutex);
        total = seen.size();
    }
    handle_events_for(300);
    std::lock_guard lock(seen_mutex);
    EXPECT_EQ(seen.size(), total);
}

TEST_F(PictureBoxTest, TheAnimationWaitsForTheFirstRepaint) {
    auto box = std::make_unique<PictureBox>(nullptr, background, Placement::top_left);
    box->resize(W, H); // never shown, so never repainted
    box->set_picture(course_gif().data());
    handle_events_for(200);
    EXPECT_TRUE(steps_of(box.get()).empty());
    box->grab(); // a repaint
    EXPECT_TRUE(wait_for_steps(box.get(), 1));
}

TEST_F(PictureBoxTest, UnreadablePicturesLeaveTheBackground) {
    const Bytes gif = make_gif(W, H, colours, {solid_frame(0, 0, W, H, egg, 0)});
    const Bytes png = make_png(W, H, false, flat_blue);
    struct Row {
        const char* name;
        Bytes file;
    } rows[] = {
        {"empty", {}},
        {"neither PNG nor GIF", Bytes(64, 0x42)},
        {"PNG cut in half", Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
        {"GIF screen cut off", Bytes(gif.begin(), gif.begin() + 12)},
        {"GIF without frames", Bytes(gif.begin(), gif.begin() + 13 + 768) + Bytes{0x3B}},
    };
    const QRgb bg = background.rgb() & 0xFFFFFFu;
    for (const Row& row : rows) {
        PictureBox* box = make_box();
        box->set_picture(blue_png().data());
        const Bytes block = make_block(row.file);
        box->set_picture(block.data());
        box->repaint();
        handle_events_for(80);
        EXPECT_EQ(pixel_of(box, 10, 10), bg) << row.name;
        boxes.clear();
    }
}

std::uint32_t corner_red(int x, int y) {
    return x < 2 && y < 2 ? 0xFFFF0000u : 0xFF0000FFu;
}

TEST_F(PictureBoxTest, StillPicturesArePlacedByTheBoxSetting) {
    // A 20 x 10 picture, red in its top-left 2 x 2 corner, in boxes of various sizes.
    const Bytes block = make_block(make_png(20, 10, false, corner_red));
    const Bytes big = make_block(make_png(80, 20, false, corner_red));
    struct Row {
        const char* name;
        Placement placement;
        const Bytes* picture;
        int box_w, box_h;
        QPoint red, blue, bg;
    } rows[] = {
        {"top-left at own size", Placement::top_left, &block, 60, 40, {0, 0}, {19, 9}, {20, 10}},
        {"centred at own size", Placement::centred, &block, 60, 40, {20, 15}, {39, 24}, {19, 14}},
        {"centred, shrunk to the width",
         Placement::centred,
         &big,
         40,
         40,
         {0, 15},
         {39, 24},
         {5, 14}},
        {"top-left, cut at the box", Placement::top_left, &big, 40, 40, {0, 0}, {39, 19}, {5, 21}},
    };
    const QRgb bg = background.rgb() & 0xFFFFFFu;
    for (const Row& row : rows) {
        PictureBox* box = make_box(row.placement, row.box_w, row.box_h);
        box->set_picture(row.picture->data());
        const QImage shot = box->grab().toImage();
        EXPECT_EQ(shot.pixel(row.red) & 0xFFFFFFu, 0xFF0000u) << row.name;
        EXPECT_EQ(shot.pixel(row.blue) & 0xFFFFFFu, 0x0000FFu) << row.name;
        EXPECT_EQ(shot.pixel(row.bg) & 0xFFFFFFu, bg) << row.name;
        boxes.clear();
    }
}

// A picture handed over with a large one: the box shows the large one where
// the view enlarges it by more than a quarter, at the size the picture itself
// would have there, and the picture itself elsewhere. The picture is red; the
// large one, three times its size, blue on its left half and green on its right.
TEST_F(PictureBoxTest, LargePicturesShowWhereTheViewEnlargesMoreThanAQuarter) {
    const auto red = [](int, int) -> std::uint32_t { return 0xFFFF0000u; };
    const auto halves = [](int x, int) -> std::uint32_t {
        return x < 30 ? 0xFF0000FFu : 0xFF00FF00u;
    };
    static const Bytes still = make_block(make_png(20, 10, false, red));
    static const Bytes still_large = make_block(make_png(60, 30, false, halves));
    static const Bytes animation =
        make_block(make_gif(20, 10, {0xFF0000u}, {solid_frame(0, 0, 20, 10, 0, 0)}));
    static const Bytes animation_large =
        make_block(make_gif(60, 30, {0x0000FFu, 0x00FF00u},
                            {solid_frame(0, 0, 30, 30, 0, 0), solid_frame(30, 0, 30, 30, 1, 0)}));
    // A large file that is no PNG: the picture itself shows.
    static const Bytes unreadable_still = make_block(make_png(20, 10, false, red));
    static const Bytes unreadable_large = make_block(Bytes(64, 0x55));
    add_large_picture(still.data(), still_large.data(), 3);
    add_large_picture(animation.data(), animation_large.data(), 3);
    add_large_picture(unreadable_still.data(), unreadable_large.data(), 3);

    const QRgb r = 0xFF0000u, b = 0x0000FFu, g = 0x00FF00u;
    struct Row {
        const char* name;
        const Bytes* picture;
        qreal view;
        QRgb left, right; // at a fifth and four fifths of the box's width
    } rows[] = {
        {"still in the window", &still, 1.0, r, r},
        {"still at 1.25, enlarged too little", &still, 1.25, r, r},
        {"still at 1.5", &still, 1.5, b, g},
        {"still at 3", &still, 3.0, b, g},
        {"still at 4, the large one enlarged", &still, 4.0, b, g},
        {"animation in the window", &animation, 1.0, r, r},
        {"animation at 2", &animation, 2.0, b, g},
        {"unreadable large still at 3", &unreadable_still, 3.0, r, r},
    };
    for (const Row& row : rows) {
        const QSize form(20, 10);
        PictureBox* box = make_box(Placement::top_left, int(20 * row.view), int(10 * row.view));
        box->set_view_scale(row.view, form);
        box->set_picture(row.picture->data());
        box->grab(); // the first repaint starts an animation
        handle_events_for(150);
        const QImage shot = box->grab().toImage();
        const int y = shot.height() / 2;
        EXPECT_EQ(shot.pixel(shot.width() / 5, y) & 0xFFFFFFu, row.left) << row.name;
        EXPECT_EQ(shot.pixel(shot.width() * 4 / 5, y) & 0xFFFFFFu, row.right) << row.name;
        boxes.clear();
    }

    // A box that leaves the view for the window shows the picture itself again.
    PictureBox* box = make_box(Placement::top_left, 60, 30);
    box->set_view_scale(3.0, QSize(20, 10));
    box->set_picture(still.data());
    EXPECT_EQ(box->grab().toImage().pixel(50, 15) & 0xFFFFFFu, g) << "in the view";
    box->resize(20, 10);
    box->set_view_scale(1.0, QSize(20, 10));
    EXPECT_EQ(box->grab().toImage().pixel(15, 5) & 0xFFFFFFu, r) << "back in the window";
}

// The largest difference of a colour channel between two images of one size.
int worst_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// In the view, boxes of one form size come out a pixel apart, each as its
// edges round where it lies. They show one picture alike: a box a pixel
// smaller shows it cut by that pixel, not squeezed into the pixel less.
TEST_F(PictureBoxTest, BoxesAPixelApartInTheViewShowOnePictureAlike) {
    const auto ramp = [](int x, int y) -> std::uint32_t {
        return 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 6) << 8;
    };
    static const Bytes picture = make_block(make_png(60, 40, false, ramp));
    const QSize form(60, 40);
    const qreal view = 3.09; // 185.4 x 123.6
    const QSize larger(186, 124), smaller(185, 123);
    PictureBox* a = make_box(Placement::top_left, larger.width(), larger.height());
    PictureBox* b = make_box(Placement::top_left, smaller.width(), smaller.height());
    for (PictureBox* box : {a, b}) {
        box->set_view_scale(view, form);
        box->set_picture(picture.data());
    }
    const QImage large = a->grab().toImage();
    const QImage small = b->grab().toImage();
    EXPECT_EQ(small, large.copy(QRect(QPoint(0, 0), smaller)));
    // Both fill their boxes to the last pixel: the ramp's far end, not the background.
    const QRgb bg = background.rgb() & 0xFFFFFFu;
    EXPECT_NE(large.pixel(185, 123) & 0xFFFFFFu, bg);
    EXPECT_NE(small.pixel(184, 122) & 0xFFFFFFu, bg);
}

// What the screen shows of an animation in the view, painted a frame's
// rectangle at a time, is what one repaint of the whole box would show: no
// seam at a rectangle's edge. The first box decodes the frames; the second
// draws them to the view's size, and the third copies what the second drew.
TEST_F(PictureBoxTest, InTheViewTheScreenShowsWhatAWholeRepaintWould) {
    keep_composites = true;
    add_large_picture(smash_animation, smash_animation_large, large_picture_scale);
    const QSize form(378, 216);
    const qreal view = 3.0925; // a 3840 x 2160 screen's
    for (const QSize shown : {QSize(1169, 668), QSize(1168, 667), QSize(1169, 668)}) {
        PictureBox* box = make_box(Placement::top_left, shown.width(), shown.height());
        box->set_view_scale(view, form);
        box->set_picture(cover_image);
        handle_events_for(300);
        box->set_picture(smash_animation);
        ASSERT_TRUE(wait_for_steps(box, 10)) << shown.width();
        handle_events_for(300); // frame 10 stays for minutes
        const QImage last = steps_of(box)[9].composite;
        // The whole box repainted: the composite drawn to the view's size.
        QImage whole(QSize(1169, 668), QImage::Format_RGB32);
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(whole.rect()), last);
        painter.end();
        const QImage screen =
            box->screen()->grabWindow(box->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), shown);
        // The toolkit's smoothing counts a rectangle from its own edge and may
        // come out a level or two apart; a seam or a wrong frame is many levels.
        EXPECT_LE(worst_difference(screen, whole.copy(QRect(QPoint(0, 0), shown))), 3)
            << shown.width();
        boxes.clear();
        std::lock_guard lock(seen_mutex);
        seen.clear();
    }
}

// A first frame over the whole screen with a hole of the transparent index
// does not make the picture alone: at the next pass the hole shows what the
// pass before left there, and in a box that starts the animation afresh it
// shows the background, whatever another box showed through it before.
TEST_F(PictureBoxTest, AWholeFrameWithAHoleShowsWhatLiesBeneath) {
    constexpr std::uint8_t red = 0, blue = 1, hole = 2;
    FixtureFrame first = solid_frame(0, 0, W, H, blue, 30, hole);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            first.indices[std::size_t(y * W + x)] = hole;
    static const Bytes block = make_block(make_gif(W, H, {0xFF0000u, 0x0000FFu, 0x000000u},
                                                   {first, solid_frame(20, 10, 20, 20, red, 30)}));
    const auto start = [this] {
        PictureBox* box = make_box(Placement::top_left, W * 3, H * 3);
        box->set_view_scale(3.0, QSize(W, H));
        box->set_picture(block.data());
        box->grab(); // the first repaint starts the animation
        return box;
    };
    const auto in_the_hole = [](PictureBox* box) {
        return box->grab().toImage().pixel(90, 60) & 0xFFFFFFu;
    };
    const QRgb bg = background.rgb() & 0xFFFFFFu, r = 0xFF0000u;
    PictureBox* box = start();
    ASSERT_TRUE(wait_for_steps(box, 1));
    EXPECT_EQ(in_the_hole(box), bg) << "the first pass shows the background";
    for (std::size_t step : {3u, 5u}) {
        ASSERT_TRUE(wait_for_steps(box, step));
        EXPECT_EQ(in_the_hole(box), r) << "a later pass shows the red of the pass before";
    }
    boxes.clear();
    {
        std::lock_guard lock(seen_mutex);
        seen.clear();
    }
    PictureBox* afresh = start();
    ASSERT_TRUE(wait_for_steps(afresh, 1));
    EXPECT_EQ(in_the_hole(afresh), bg) << "a box that starts afresh shows the background";
}

// The program's own pictures: the course of smash_animation and its ending.
TEST_F(PictureBoxTest, SmashAnimationRunsItsCourse) {
    keep_composites = true;
    PictureBox* box = make_box(Placement::top_left, 378, 216);
    box->set_picture(cover_image);
    box->set_picture(smash_animation);
    ASSERT_TRUE(wait_for_steps(box, 10));
    const std::vector<Seen> steps = steps_of(box);
    expect_course(steps, "smash_animation");
    EXPECT_EQ(steps[3].composite, steps[0].composite) << "frame 4 equals frame 1";
    box->repaint();
    const QImage shot = box->grab().toImage();
    EXPECT_EQ(shot, steps[9].composite.convertToFormat(shot.format())) << "repaint in frame 10";
    // The crack's top is dark olive in the finished picture.
    int olive = 0;
    for (int y = 49; y < 214; ++y)
        for (int x = 176; x < 201; ++x) {
            const QColor c = shot.pixelColor(x, y);
            olive += c.red() < 130 && c.green() < 130 && c.blue() < 40;
        }
    EXPECT_GT(olive, 150) << "the crack runs down the egg";
    box->set_picture(cover_image);
    const std::size_t after = steps_of(box).size();
    handle_events_for(200);
    EXPECT_EQ(steps_of(box).size(), after);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    StallWitness stalls;
    witness = &stalls;
    return RUN_ALL_TESTS();
}
