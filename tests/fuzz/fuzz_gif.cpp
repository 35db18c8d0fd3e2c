// GIF decoding of arbitrary bytes the way a picture box animates it: a few
// passes, each with a fresh decoder, every frame composited onto a canvas of the
// screen's size. Each pass must see the same frames, and end or fail cleanly.
#include "fuzz_target.h"
#include "platform/core/gif_decoder.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Canvas {
    // calloc leaves a big canvas untouched until a frame lands on it, so a huge
    // screen costs only the pages its frames cover.
    std::unique_ptr<std::uint32_t, decltype(&std::free)> pixels{nullptr, &std::free};
    int width = 0, height = 0;
};

std::uint64_t fingerprint(const GifFrame& frame) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(std::uint64_t(frame.left) << 32 | std::uint32_t(frame.top));
    mix(std::uint64_t(frame.width) << 32 | std::uint32_t(frame.height));
    mix(std::uint64_t(std::uint32_t(frame.delay)) << 32 | std::uint32_t(frame.transparent));
    for (std::uint8_t i : frame.indices)
        mix(frame.colours[i]);
    return h;
}

} // namespace

bool accepts(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    constexpr int passes = 3;
    std::vector<std::uint64_t> first_pass;
    GifStep first_end = GifStep::end;
    Canvas canvas;
    GifFrame frame;
    for (int pass = 1; pass <= passes; ++pass) {
        GifPass reader(file);
        if (!reader.ok()) {
            require(pass == 1, "a file that opened once opens again");
            require(reader.next_frame(frame) == GifStep::error, "a closed pass gives error");
            return false;
        }
        const int w = reader.screen_width();
        const int h = reader.screen_height();
        require(w > 0 && h > 0 && std::uint64_t(w) * std::uint64_t(h) <= max_gif_pixels,
                "screen within the cap");
        if (pass == 1) {
            canvas.pixels.reset(static_cast<std::uint32_t*>(
                std::calloc(std::size_t(w) * std::size_t(h), sizeof(std::uint32_t))));
            if (!canvas.pixels)
                return false;
            canvas.width = w;
            canvas.height = h;
        }
        require(w == canvas.width && h == canvas.height, "same screen on every pass");
        std::vector<std::uint64_t> seen;
        GifStep step;
        while ((step = reader.next_frame(frame)) == GifStep::frame) {
            require(frame.width > 0 && frame.height > 0 &&
                        std::uint64_t(frame.width) * std::uint64_t(frame.height) <= max_gif_pixels,
                    "frame within the cap");
            require(frame.indices.size() == std::size_t(frame.width) * std::size_t(frame.height),
                    "one index a pixel");
            require(frame.transparent >= -1 && frame.transparent <= 255, "transparent index");
            require(frame.delay >= 0 && frame_time_ms(frame.delay) > 0, "frame stays a while");
            composite_frame(frame, canvas.pixels.get(), canvas.width, canvas.height,
                            std::size_t(canvas.width));
            seen.push_back(fingerprint(frame));
        }
        if (pass == 1) {
            first_pass = seen;
            first_end = step;
        } else {
            require(seen == first_pass && step == first_end, "every pass sees the same frames");
        }
    }
    return first_end == GifStep::end;
}
