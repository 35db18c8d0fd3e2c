// Prints how late the animation's frame steps come (against the moment each
// frame had stayed its time) and how long play_sound takes to return.
// Needs an X server (xvfb-run -a bench_media); a sound server is optional.
#include "frame_lateness.h"
#include "media_fixtures.h"
#include "platform/qt/picture_box_qt.h"
#include "platform/sound.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "media/assets.h"

namespace {

using Clock = std::chrono::steady_clock;

void print_figures(const char* what, std::vector<double> values, const char* unit) {
    const Figures figures = figures_of(std::move(values));
    if (figures.count == 0) {
        std::printf("%-44s no samples\n", what);
        return;
    }
    std::printf("%-44s n=%-4zu median %8.3f %s  max %8.3f %s\n", what, figures.count,
                figures.median, unit, figures.worst, unit);
}

void run_boxes(FrameLateness& lateness, const char* what, ByteBlock animation, int boxes,
               std::size_t steps, int w, int h) {
    lateness.clear();
    std::vector<std::unique_ptr<PictureBox>> shown;
    for (int i = 0; i < boxes; ++i) {
        shown.push_back(
            std::make_unique<PictureBox>(nullptr, QColor(255, 255, 0), Placement::top_left));
        shown.back()->resize(w, h);
        shown.back()->show();
        shown.back()->set_picture(animation);
    }
    lateness.wait_for(steps * std::size_t(boxes));
    shown.clear();
    print_figures(what, lateness.milliseconds(), "ms");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // Forty 50 ms frames over a 378 x 216 screen, each repainting a band.
    std::vector<FixtureFrame> frames{solid_frame(0, 0, 378, 216, 1, 0)};
    for (int i = 0; i < 40; ++i)
        frames.push_back(solid_frame(0, (i * 5) % 200, 378, 16, std::uint8_t(2 + i % 3), 0, 255));
    const Bytes fixture =
        make_block(make_gif(378, 216, {0xFFFF00, 0xC08000, 0x404040, 0x565600, 0x808080}, frames));
    {
        FrameLateness lateness;
        run_boxes(lateness, "frame lateness, 40 x 50 ms, one box", fixture.data(), 1, 40, 378, 216);
        run_boxes(lateness, "frame lateness, 40 x 50 ms, six boxes", fixture.data(), 6, 40, 378,
                  216);
        run_boxes(lateness, "frame lateness, smash_animation pass, one box", smash_animation, 1, 9,
                  378, 216);
        run_boxes(lateness, "frame lateness, smash_animation pass, six", smash_animation, 6, 9, 378,
                  216);
    }
    const std::span<const std::uint8_t> sound_file = block_bytes(smash_sound);
    const std::vector<std::uint8_t> sound(smash_sound, sound_file.data() + sound_file.size());

    std::vector<double> returns_us;
    for (int i = 0; i < 20; ++i) {
        const auto before = Clock::now();
        play_sound(sound.data(), false);
        returns_us.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    print_figures("play_sound return time", returns_us, "us");
    const auto before = Clock::now();
    stop_all_sounds();
    std::printf("%-44s %8.3f ms\n", "stop_all_sounds with 20 playing",
                std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    return 0;
}
