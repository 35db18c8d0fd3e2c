// The card pictures and the smash animation drawn larger for big
// screens: each must show what its picture at its own size shows (shrunk back,
// it matches), with edges as crisp as there, so that it is drawn, not enlarged.
#include "media/assets.h"
#include "tests/media/assets_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace media_test;

namespace {

constexpr int kScale = large_picture_scale;

// The mean of each block of kScale x kScale: the large picture brought back to the small size.
Image shrunk(const Image& large) {
    Image out{large.width / kScale, large.height / kScale, 3, {}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx) {
                    const Rgb c = large.at(x * kScale + dx, y * kScale + dy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            for (int ch = 0; ch < 3; ++ch)
                out.bytes.push_back(
                    std::uint8_t((sum[ch] + kScale * kScale / 2) / (kScale * kScale)));
        }
    return out;
}

int channel_gap(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct Likeness {
    double mean = 0;       // mean over all pixels of the largest channel difference
    double worst_tile = 0; // the same mean over the worst 9 x 9 tile
};

// A large picture shrunk back against its small one: the mean says the
// colours agree, the worst tile that no shape has moved, gone or come.
Likeness likeness(const Image& small, const Image& large) {
    const Image back = shrunk(large);
    Likeness out;
    std::vector<double> tiles(std::size_t((small.width / 9 + 1) * (small.height / 9 + 1)), 0);
    const int across = small.width / 9 + 1;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            const int gap = channel_gap(small.at(x, y), back.at(x, y));
            out.mean += gap;
            tiles[std::size_t(y / 9 * across + x / 9)] += gap / 81.0;
        }
    out.mean /= double(small.width) * small.height;
    out.worst_tile = *std::max_element(tiles.begin(), tiles.end());
    return out;
}

// The steepest change of green between neighbours along row y from x0 to x1:
// across an outline drawn at a size it is one or two pixels; an enlarged
// picture spreads the same change over as many more as its factor.
int steepest_step(const Image& img, int y, int x0, int x1) {
    int best = 0;
    for (int x = x0; x < x1; ++x)
        best = std::max(best, std::abs(img.at(x + 1, y).g - img.at(x, y).g));
    return best;
}

// Of the kScale x kScale blocks in a region, the share that are not one flat colour: an
// enlargement by repeating pixels leaves every block flat.
double uneven_blocks(const Image& large, int x0, int y0, int x1, int y1) {
    int uneven = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb first = large.at(x * kScale, y * kScale);
            bool flat = true;
            for (int d = 1; d < kScale * kScale; ++d)
                flat = flat && large.at(x * kScale + d % kScale, y * kScale + d / kScale) == first;
            uneven += !flat;
            ++all;
        }
    return double(uneven) / all;
}

struct PicturePair {
    const char* name;
    const std::uint8_t* small;
    const std::uint8_t* large;
    int edge_row;           // a row (at the small size) crossing an outline
    int edge_from, edge_to; // the columns around that outline
};

const PicturePair kPairs[] = {
    // The left outline of the whole egg at its widest.
    {"cover", cover_image, cover_image_large, 160, 120, 132},
    // The left outline of the broken shell, low on its round.
    {"face", face_image, face_image_large, 150, 60, 80},
};

class LargePicture : public testing::TestWithParam<PicturePair> {};

TEST_P(LargePicture, IsTheFactorTimesTheSizeAndShrinksBackToTheSmallOne) {
    const Image small = decode_png(file_of(GetParam().small), false);
    const Image large = decode_png(file_of(GetParam().large), false);
    ASSERT_EQ(small.width, 378);
    ASSERT_EQ(small.height, 216);
    ASSERT_EQ(large.width, small.width * kScale);
    ASSERT_EQ(large.height, small.height * kScale);
    const Likeness l = likeness(small, large);
    EXPECT_LT(l.mean, 1.5) << "the colours differ on the whole";
    EXPECT_LT(l.worst_tile, 20.0) << "a shape has moved, gone or come";
}

TEST_P(LargePicture, HasEdgesAsCrispAsTheSmallOne) {
    const PicturePair p = GetParam();
    const Image small = decode_png(file_of(p.small), false);
    const Image large = decode_png(file_of(p.large), false);
    ASSERT_EQ(large.width, small.width * kScale);
    const int at_small = steepest_step(small, p.edge_row, p.edge_from, p.edge_to);
    const int at_large =
        steepest_step(large, p.edge_row * kScale + 1, p.edge_from * kScale, p.edge_to * kScale);
    ASSERT_GT(at_small, 60) << "the row crosses no outline";
    EXPECT_GT(at_large * 10, at_small * 6) << "the outline is smeared, as in an enlargement";
}

TEST_P(LargePicture, IsDrawnNotEnlargedByRepeatingPixels) {
    const Image large = decode_png(file_of(GetParam().large), false);
    ASSERT_EQ(large.width, 378 * kScale);
    // The middle of the picture, where the egg and the box are.
    EXPECT_GT(uneven_blocks(large, 100, 50, 280, 210), 0.3);
}

std::string pair_name(const testing::TestParamInfo<PicturePair>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Large, LargePicture, testing::ValuesIn(kPairs), pair_name);

// ---- The animation ----

struct Frame {
    int left, top, width, height, delay, disposal, transparent;
};

// The animation decoded by giflib and composited as a player does it.
struct Animation {
    int width = 0, height = 0;
    std::vector<Frame> frames;
    std::vector<Image> shown; // the picture after each frame
};

Animation decode_animation(const std::uint8_t* block) {
    Animation out;
    Reader reader{file_of(block)};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read_memory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK || !gif->SColorMap) {
        ADD_FAILURE() << "giflib cannot read the animation";
        if (gif)
            DGifCloseFile(gif, &error);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    std::vector<std::uint8_t> shown(std::size_t(out.width) * out.height, 254);
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& s = gif->SavedImages[k];
        const GifImageDesc& d = s.ImageDesc;
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, k, &gcb);
        out.frames.push_back({d.Left, d.Top, d.Width, d.Height, gcb.DelayTime, gcb.DisposalMode,
                              gcb.TransparentColor});
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const std::uint8_t v = s.RasterBits[y * d.Width + x];
                if (v != gcb.TransparentColor)
                    shown[std::size_t(d.Top + y) * out.width + std::size_t(d.Left + x)] = v;
            }
        Image img{out.width, out.height, 3, {}};
        img.bytes.reserve(shown.size() * 3);
        for (std::uint8_t i : shown) {
            const GifColorType c = gif->SColorMap->Colors[i];
            img.bytes.insert(img.bytes.end(), {c.Red, c.Green, c.Blue});
        }
        out.shown.push_back(std::move(img));
    }
    DGifCloseFile(gif, &error);
    return out;
}

const Animation& small_animation() {
    static const Animation a = decode_animation(smash_animation);
    return a;
}

const Animation& large_animation() {
    static const Animation a = decode_animation(smash_animation_large);
    return a;
}

TEST(LargeAnimation, HasTheSameFramesTimesAndRectanglesTheFactorTimesLarger) {
    const Animation& small = small_animation();
    const Animation& large = large_animation();
    ASSERT_EQ(small.frames.size(), 10u);
    ASSERT_EQ(large.frames.size(), small.frames.size());
    EXPECT_EQ(large.width, small.width * kScale);
    EXPECT_EQ(large.height, small.height * kScale);
    for (std::size_t k = 0; k < small.frames.size(); ++k) {
        const Frame s = small.frames[k], l = large.frames[k];
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        EXPECT_EQ(l.left, s.left * kScale);
        EXPECT_EQ(l.top, s.top * kScale);
        EXPECT_EQ(l.width, s.width * kScale);
        EXPECT_EQ(l.height, s.height * kScale);
        EXPECT_EQ(l.delay, s.delay);
        EXPECT_EQ(l.disposal, s.disposal);
        EXPECT_EQ(l.transparent, s.transparent);
    }
}

TEST(LargeAnimation, EachFrameShrinksBackToTheSmallOne) {
    const Animation& small = small_animation();
    const Animation& large = large_animation();
    ASSERT_EQ(large.shown.size(), small.shown.size());
    for (std::size_t k = 0; k < small.shown.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        ASSERT_EQ(large.shown[k].width, small.shown[k].width * kScale);
        const Likeness l = likeness(small.shown[k], large.shown[k]);
        EXPECT_LT(l.mean, 1.5) << "the colours differ on the whole";
        EXPECT_LT(l.worst_tile, 20.0) << "a shape has moved, gone or come";
    }
}

TEST(LargeAnimation, StartsAsTheLargeCoverInFewerColours) {
    const Image cover = decode_png(file_of(cover_image_large), false);
    const Animation& large = large_animation();
    ASSERT_FALSE(large.shown.empty());
    const Image& first = large.shown.front();
    ASSERT_EQ(first.width, cover.width);
    ASSERT_EQ(first.height, cover.height);
    double sum = 0;
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x)
            sum += channel_gap(cover.at(x, y), first.at(x, y));
    EXPECT_LT(sum / (double(cover.width) * cover.height), 1.0);
}

} // namespace
