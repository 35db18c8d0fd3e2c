// The picture box on a desktop that scales by a fraction: one set to 120 dpi,
// which the toolkit takes as 1.25 device pixels to a pixel. Drawn pixel for
// pixel, every fourth column and row of a picture would come out twice as wide
// as the others; the box smooths instead, so a picture's even steps stay even.
#include "media_fixtures.h"
#include "platform/qt/picture_box_qt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

constexpr int W = 64, H = 16;

// A grey ramp, four levels a column.
std::uint32_t ramp(int x, int) {
    const std::uint32_t v = std::uint32_t(3 + 4 * x);
    return 0xFF000000u | v << 16 | v << 8 | v;
}

void handle_events_for(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(ScaledDesktop, PicturesAreDrawnSmoothlyNotWithDoubledColumns) {
    static const Bytes block = make_block(make_png(W, H, false, ramp));
    for (Placement placement : {Placement::top_left, Placement::centred}) {
        PictureBox box(nullptr, QColor(10, 200, 30), placement);
        box.resize(W, H);
        box.set_picture(block.data());
        box.show();
        handle_events_for(300);
        ASSERT_EQ(box.devicePixelRatioF(), 1.25) << "the desktop's 120 dpi";
        // What the X server shows, in device pixels.
        const QImage shot = box.windowHandle()
                                ->screen()
                                ->grabWindow(box.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_GE(shot.width(), W * 5 / 4);
        const int y = shot.height() / 2;
        // Each device column lies between its neighbours, 3.2 levels apart: none
        // repeats the one before it, as a doubled picture column would.
        QString row;
        int repeats = 0;
        for (int x = 1; x < W * 5 / 4 - 1; ++x) {
            const int left = qRed(shot.pixel(x - 1, y)), here = qRed(shot.pixel(x, y));
            row += QString::number(here) + ' ';
            repeats += here <= left;
        }
        EXPECT_EQ(repeats, 0) << "device row " << row.toStdString();
    }
}

} // namespace

int main(int argc, char** argv) {
    // As a desktop at 120 dpi tells its X clients, before the toolkit reads it.
    if (std::system("echo 'Xft.dpi: 120' | xrdb -merge") != 0)
        return 1;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
