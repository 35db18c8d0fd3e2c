// Prints how late the smash animation's frame steps come when the boxes are
// shown at the projector view's factors, beside the same figures in the
// window, which are the floor; and what one repaint of an animated box costs
// the interface thread at each factor. Six boxes animate at once, as after six
// quick presses. As in the program, the view shows the animation drawn larger.
#include "frame_lateness.h"
#include "platform/large_picture.h"
#include "platform/qt/picture_box_qt.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "media/assets.h"

namespace {

// The board's client area under the test desktops' window manager (the form's
// outer 1244 x 533 less openbox's frame), and the factor that fills a screen.
constexpr int client_w = 1242, client_h = 512;
double factor_for(int screen_w, int screen_h) {
    return std::min(double(screen_w) / client_w, double(screen_h) / client_h);
}

struct Run {
    Figures late;
    double repaint_ms = 0;
};

Run run_at(FrameLateness& lateness, double factor, int rounds) {
    lateness.clear();
    const QSize form(378, 216);
    const QSize shown(int(form.width() * factor + 0.5), int(form.height() * factor + 0.5));
    std::vector<double> repaints;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<PictureBox>> boxes;
        for (int i = 0; i < 6; ++i) {
            boxes.push_back(
                std::make_unique<PictureBox>(nullptr, QColor(255, 255, 0), Placement::centred));
            boxes.back()->resize(shown);
            boxes.back()->set_view_scale(factor, form);
            boxes.back()->show();
            boxes.back()->set_picture(smash_animation);
        }
        // One pass: frames 2 to 10 of each box, 800 ms.
        lateness.wait_for(std::size_t(9 * 6 * (round + 1)));
        // The cracked egg of frame 10, repainted as an expose would have it.
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer paint;
            paint.start();
            boxes.front()->repaint();
            repaints.push_back(double(paint.nsecsElapsed()) / 1e6);
        }
    }
    return {figures_of(lateness.milliseconds()), figures_of(repaints).median};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FrameLateness lateness;
    add_large_picture(smash_animation, smash_animation_large, large_picture_scale);
    constexpr int rounds = 5;
    const Run window = run_at(lateness, 1.0, rounds);
    std::printf("six boxes, smash_animation, %d passes each; lateness of a frame step against "
                "its schedule\n",
                rounds);
    std::printf("%-34s median %6.2f ms  max %6.2f ms  repaint %6.2f ms   (floor)\n",
                "window, factor 1.000", window.late.median, window.late.worst, window.repaint_ms);
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        const double f = factor_for(w, h);
        const Run view = run_at(lateness, f, rounds);
        char what[64];
        std::snprintf(what, sizeof what, "view %dx%d, factor %.3f", w, h, f);
        std::printf("%-34s median %6.2f ms  max %6.2f ms  repaint %6.2f ms   "
                    "(floor: median %.2f, max %.2f; a frame is 50 ms or more)\n",
                    what, view.late.median, view.late.worst, view.repaint_ms, window.late.median,
                    window.late.worst);
    }
    return 0;
}
