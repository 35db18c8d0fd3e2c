// The smash animation: its byte structure read by hand, its frames decoded by
// giflib and composited as a player does (disposal 1, index 255 transparent).
#include "media/assets.h"
#include "tests/media/assets_util.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace media_test;

namespace {

// What a viewer sees of each frame: the moment it shows, and how long it stays
// (in hundredths of a second; the crack grows without a pause, and the broken
// egg stays for four minutes).
struct FrameRow {
    // Used as the name of that frame's test instance, so it must stay a valid identifier; frames
    // 5-10 name the screen rows the crack test allows them.
    const char* name;
    // Compared with bytes 1 and 2 of the frame's control block read little-endian, so 24000 is
    // stored as C0 5D.
    int delay;
};

// Indexed in file order: entry k describes the k-th control block and the k-th image the file
// holds.
const FrameRow kFrames[10] = {{"f01_egg_at_rest", 0},        {"f02_hammer_lifted", 20},
                              {"f03_the_blow", 20},          {"f04_hammer_back", 10},
                              {"f05_crack_rows_49_75", 0},   {"f06_crack_rows_76_103", 0},
                              {"f07_crack_rows_103_131", 0}, {"f08_crack_rows_131_160", 0},
                              {"f09_crack_rows_160_186", 0}, {"f10_crack_rows_186_214", 24000}};

// A frame's rectangle on the screen.
struct FrameRect {
    int left, top, width, height;
};

// The file's blocks after the global colour table, walked by hand.
struct Parsed {
    std::vector<std::string> apps;     // application identifiers + auth codes
    std::vector<std::string> app_data; // their sub-blocks joined
    // Each graphic control block's four data bytes: packed flags, delay low byte, delay high byte,
    // transparent index.
    std::vector<std::array<std::uint8_t, 4>> controls;
    std::vector<std::array<int, 5>> images; // left, top, width, height, descriptor packed byte
    // The LZW minimum code size byte that follows each image descriptor.
    std::vector<int> min_code_sizes;
    // Set only when the 0x3B trailer is reached and is the file's final byte.
    bool trailer_last = false;
};

// Joins GIF data sub-blocks, each a length byte then that many bytes, up to the zero-length
// terminator, and leaves at just past it: 03 'a' 'b' 'c' 00 yields "abc" and moves at by 5.
std::string sub_blocks(Bytes f, std::size_t& at) {
    std::string out;
    while (at < f.size() && f[at] != 0) {
        const std::size_t n = f[at];
        out.append(reinterpret_cast<const char*>(&f[at + 1]), n);
        at += 1 + n;
    }
    // Steps over the terminator byte.
    ++at;
    return out;
}

Parsed parse(Bytes f) {
    Parsed p;
    // Starts past the 6-byte signature, the 7-byte screen descriptor and a global colour table of
    // 256 three-byte entries, so it holds only for a file whose table has 256 entries, as the
    // colour-table test checks.
    std::size_t at = 13 + 3 * 256;
    while (at < f.size()) {
        const std::uint8_t b = f[at];
        // 0x3B is the GIF trailer; any bytes after it leave trailer_last false.
        if (b == 0x3B) {
            p.trailer_last = at + 1 == f.size();
            break;
        }
        // Application extension: 0x21 0xFF, a block size of 11, then 8 identifier and 3
        // authentication bytes, hence the jump of 3 + 11 to its data sub-blocks.
        if (b == 0x21 && f[at + 1] == 0xFF) {
            EXPECT_EQ(f[at + 2], 11);
            p.apps.emplace_back(reinterpret_cast<const char*>(&f[at + 3]), 11);
            at += 14;
            p.app_data.push_back(sub_blocks(f, at));
        } else if (b == 0x21 && f[at + 1] == 0xF9) {
            EXPECT_EQ(f[at + 2], 4);
            p.controls.push_back({f[at + 3], f[at + 4], f[at + 5], f[at + 6]});
            EXPECT_EQ(f[at + 7], 0) << "block terminator";
            at += 8;
        } else if (b == 0x2C) {
            p.images.push_back({read_le16(&f[at + 1]), read_le16(&f[at + 3]), read_le16(&f[at + 5]),
                                read_le16(&f[at + 7]), f[at + 9]});
            p.min_code_sizes.push_back(f[at + 10]);
            at += 11;
            sub_blocks(f, at);
        } else {
            // Any other byte, such as a comment or plain-text extension, stops the walk and fails
            // the test.
            ADD_FAILURE() << "unexpected byte " << int(b) << " at " << at;
            break;
        }
    }
    return p;
}

TEST(SmashAnimation, ScreenAndColourTable) {
    const Bytes f = file_of(smash_animation);
    // The header and the whole 768-byte table must be present before any of them is indexed.
    ASSERT_GT(f.size(), 13u + 768u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data()), 6), "GIF89a");
    // Logical screen width and height, read little-endian.
    EXPECT_EQ(read_le16(&f[6]), 378);
    EXPECT_EQ(read_le16(&f[8]), 216);
    EXPECT_EQ(f[10], 0xF7);
    EXPECT_EQ(f[11], 255) << "background index";
    EXPECT_EQ(f[12], 0) << "aspect";
    const std::uint8_t* table = &f[13];
    // Entry 254 is the yellow background and entry 255 white; the loop below checks that no other
    // entry is white.
    EXPECT_EQ((Rgb{table[254 * 3], table[254 * 3 + 1], table[254 * 3 + 2]}), kYellow);
    EXPECT_EQ((Rgb{table[255 * 3], table[255 * 3 + 1], table[255 * 3 + 2]}), (Rgb{255, 255, 255}));
    for (int i = 0; i < 255; ++i)
        EXPECT_FALSE(table[i * 3] == 255 && table[i * 3 + 1] == 255 && table[i * 3 + 2] == 255)
            << "entry " << i << " is white too";
}

TEST(SmashAnimation, BlocksInOrder) {
    const Parsed p = parse(file_of(smash_animation));
    ASSERT_EQ(p.apps.size(), 2u);
    EXPECT_EQ(p.apps[0], "NETSCAPE2.0");
    // The NETSCAPE sub-block is id 1 followed by a little-endian 16-bit loop count.
    EXPECT_EQ(p.app_data[0], std::string("\x01\x00\x00", 3)) << "loop count 0";
    EXPECT_EQ(p.apps[1], "XMP DataXMP");
    // rfind at position 0 tests that the packet starts the joined data.
    EXPECT_EQ(p.app_data[1].rfind("<?xpacket begin", 0), 0u) << "an intact XMP packet";
    EXPECT_NE(p.app_data[1].find("<?xpacket end=\"r\"?>"), std::string::npos);
    EXPECT_TRUE(p.trailer_last);
    EXPECT_EQ(p.controls.size(), 10u);
    EXPECT_EQ(p.images.size(), 10u);
}

class SmashFrame : public testing::TestWithParam<int> {};

TEST_P(SmashFrame, DelayAndControlBlockAndARectangleOnTheScreen) {
    const int k = GetParam();
    const FrameRow& want = kFrames[k];
    const Parsed p = parse(file_of(smash_animation));
    ASSERT_EQ(p.images.size(), 10u);
    ASSERT_EQ(p.controls.size(), 10u);
    EXPECT_EQ(p.controls[k][0], 0x05) << "disposal 1, transparent flag";
    // The shift binds tighter than |, so this is low | (high << 8): low 0xC0 and high 0x5D give
    // 24000.
    EXPECT_EQ(p.controls[k][1] | p.controls[k][2] << 8, want.delay);
    EXPECT_EQ(p.controls[k][3], 255) << "transparent index";
    // Where each frame lands is the generator's choice; a viewer only needs it
    // on the screen.
    EXPECT_GE(p.images[k][0], 0);
    EXPECT_GE(p.images[k][1], 0);
    EXPECT_GT(p.images[k][2], 0);
    EXPECT_GT(p.images[k][3], 0);
    // The rectangle's right and bottom edges must stay within the 378 × 216 screen.
    EXPECT_LE(p.images[k][0] + p.images[k][2], 378);
    EXPECT_LE(p.images[k][1] + p.images[k][3], 216);
    EXPECT_EQ(p.images[k][4], 0) << "no local table, no interlace";
    EXPECT_EQ(p.min_code_sizes[k], 8);
}

// Names each instance from kFrames, so the ten instances read f01_egg_at_rest to
// f10_crack_rows_186_214.
INSTANTIATE_TEST_SUITE_P(Frames, SmashFrame, testing::Range(0, 10),
                         [](const auto& row) { return std::string(kFrames[row.param].name); });

// ---- Decoded with giflib ----

struct Decoded {
    std::vector<std::vector<std::uint8_t>> frames; // each frame's own indices, its rectangle
    std::vector<FrameRect> rects;
    std::vector<std::vector<std::uint8_t>> shown; // the composite after each frame
    std::vector<Rgb> palette;
    // Maps composite k through the global palette into a full-screen 378 × 216 RGB Image.
    Image rgb(int k) const {
        Image img{378, 216, 3, {}};
        for (std::uint8_t i : shown[std::size_t(k)])
            img.bytes.insert(img.bytes.end(),
                             {std::uint8_t(palette[i].r), std::uint8_t(palette[i].g),
                              std::uint8_t(palette[i].b)});
        return img;
    }
};

const Decoded& decoded() {
    // Decoded once on first use and shared by every pixel test; a decode failure is reported here
    // once, and the tests then stop on their size assertions because shown stays empty.
    static const Decoded d = [] {
        Decoded out;
        Reader reader{file_of(smash_animation)};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, read_memory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            ADD_FAILURE() << "giflib cannot read the animation";
            if (gif)
                DGifCloseFile(gif, &error);
            return out;
        }
        // Copies all 256 global entries, relying on the table size the header test checks.
        for (int i = 0; i < 256; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            out.palette.push_back({c.Red, c.Green, c.Blue});
        }
        // The composite starts as index 255, the white background; frames never clear it (disposal
        // 1) and only overwrite pixels whose index is not 255.
        std::vector<std::uint8_t> shown(378 * 216, 255);
        for (int k = 0; k < gif->ImageCount; ++k) {
            const SavedImage& s = gif->SavedImages[k];
            const GifImageDesc& desc = s.ImageDesc;
            // RasterBits holds Width × Height indices row by row for the frame's rectangle alone.
            out.frames.emplace_back(s.RasterBits, s.RasterBits + desc.Width * desc.Height);
            out.rects.push_back({desc.Left, desc.Top, desc.Width, desc.Height});
            for (int y = 0; y < desc.Height; ++y)
                for (int x = 0; x < desc.Width; ++x) {
                    const std::uint8_t v = s.RasterBits[y * desc.Width + x];
                    if (v != 255)
                        shown[std::size_t(desc.Top + y) * 378 + std::size_t(desc.Left + x)] = v;
                }
            // A copy of the composite after each frame, so shown[k] is what the screen holds once
            // frame k + 1 is drawn.
            out.shown.push_back(shown);
        }
        DGifCloseFile(gif, &error);
        return out;
    }();
    return d;
}

TEST(SmashAnimationPixels, FirstFrameIsTheCoverInFewerColours) {
    const Decoded& d = decoded();
    ASSERT_EQ(d.shown.size(), 10u);
    // Decoded as RGB so it can be compared pixel by pixel with the palette-mapped first composite.
    const Image cover = decode_png(file_of(cover_image), false);
    const Image first = d.rgb(0);
    int worst = 0;
    double total = 0;
    EXPECT_EQ(d.rects[0].width, 378) << "frame 1 covers the screen";
    EXPECT_EQ(d.rects[0].height, 216) << "frame 1 covers the screen";
    // With no transparent pixel in frame 1, the first composite is frame 1 itself and none of the
    // white start shows through.
    for (std::uint8_t v : d.frames[0])
        ASSERT_NE(v, 255) << "frame 1 is fully opaque";
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 378; ++x) {
            const Rgb a = cover.at(x, y), b = first.at(x, y);
            // Per pixel, the largest of the three channel differences: cover (250, 200, 10)
            // against frame (240, 204, 10) gives 10.
            const int diff =
                std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, diff);
            total += diff;
            // Yellow must come through the colour reduction exactly, as palette entry 254.
            if (a == kYellow) {
                ASSERT_EQ(b, kYellow) << "(" << x << ", " << y << ")";
            }
        }
    EXPECT_LE(worst, 24);
    EXPECT_LE(total / (378 * 216), 1.5) << "mean largest channel difference";
}

TEST(SmashAnimationPixels, LaterFramesHoldTheTransparentIndexWhereNothingChanges) {
    const Decoded& d = decoded();
    ASSERT_EQ(d.shown.size(), 10u);
    // Each opaque pixel of frame k is checked against the composite before it, so a frame may
    // carry only pixels that change.
    for (int k = 1; k < 10; ++k) {
        const FrameRect& r = d.rects[std::size_t(k)];
        int opaque = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const std::uint8_t v = d.frames[std::size_t(k)][std::size_t(y * r.width + x)];
                if (v == 255)
                    continue;
                ++opaque;
                const std::size_t i = std::size_t(r.top + y) * 378 + std::size_t(r.left + x);
                ASSERT_NE(v, d.shown[std::size_t(k - 1)][i])
                    << kFrames[k].name << " repaints an unchanged pixel at (" << r.left + x << ", "
                    << r.top + y << ")";
            }
        EXPECT_GT(opaque, 0) << kFrames[k].name << " changes something";
    }
}

TEST(SmashAnimationPixels, AfterTheFourthFrameThePictureIsTheFirstAgain) {
    const Decoded& d = decoded();
    ASSERT_EQ(d.shown.size(), 10u);
    // Compares palette indices over the whole screen: after the hammer returns, the picture is the
    // first frame's again.
    EXPECT_TRUE(d.shown[3] == d.shown[0]);
}

// Box of the non-yellow pixels a frame paints: the hammer it draws.
Box painted_shape(const Decoded& d, int k) {
    const FrameRect& r = d.rects[std::size_t(k)];
    Box box;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::uint8_t v = d.frames[std::size_t(k)][std::size_t(y * r.width + x)];
            // Index 255 is transparent and 254 the yellow background, so the box covers only what
            // the frame itself draws.
            if (v != 255 && v != 254)
                box.add(r.left + x, r.top + y);
        }
    return box;
}

TEST(SmashAnimationPixels, TheHammerSwings) {
    const Decoded& d = decoded();
    ASSERT_EQ(d.shown.size(), 10u);
    EXPECT_EQ(to_string(painted_shape(d, 1)), "columns 291-377, rows 5-107") << "lifted";
    EXPECT_EQ(to_string(painted_shape(d, 2)), "columns 184-287, rows 29-122") << "the blow";
    // While lifted, the resting place is yellow again and egg and hammer are apart.
    const auto shapes = non_yellow_shapes(d.rgb(1));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(to_string(shapes[0]), "columns 125-248, rows 48-215");
    EXPECT_EQ(to_string(shapes[1]), "columns 291-377, rows 5-107");
}

// Dark, low in blue, with red and green close together: (100, 90, 20) passes, (200, 90, 20) fails
// on red.
bool olive(Rgb c) {
    return c.r < 140 && c.g < 140 && c.b < 40 && std::abs(c.r - c.g) < 30;
}

TEST(SmashAnimationPixels, TheCrackGrowsBandByBand) {
    const Decoded& d = decoded();
    ASSERT_EQ(d.shown.size(), 10u);
    // Inclusive screen rows allowed for crack pixels of frames 5-10; neighbouring bands share
    // their edge row, such as 103.
    const int bands[6][2] = {{49, 75}, {76, 103}, {103, 131}, {131, 160}, {160, 186}, {186, 214}};
    for (int k = 4; k < 10; ++k) {
        const FrameRect& r = d.rects[std::size_t(k)];
        const char* const name = kFrames[k].name;
        int crack = 0, retouched = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const std::uint8_t v = d.frames[std::size_t(k)][std::size_t(y * r.width + x)];
                if (v == 255)
                    continue;
                // The band limits apply to the screen row, not the row within the frame's
                // rectangle.
                const int row = r.top + y;
                if (olive(d.palette[v])) {
                    ++crack;
                    EXPECT_GE(row, bands[k - 4][0]) << name;
                    EXPECT_LE(row, bands[k - 4][1]) << name;
                } else {
                    ++retouched;
                }
            }
        // Each of frames 5-10 must add more than 40 olive pixels and repaint between 100 and 1000
        // others.
        EXPECT_GT(crack, 40) << name;
        EXPECT_GE(retouched, 100) << name << ": a few hundred egg pixels move";
        EXPECT_LE(retouched, 1000) << name;
    }
    // The finished crack passes through its turning points, top to bottom.
    const Image last = d.rgb(9);
    const int points[][2] = {{188, 49},  {179, 70},  {197, 86},  {180, 108}, {197, 125},
                             {179, 146}, {196, 162}, {179, 182}, {197, 198}, {189, 214}};
    // A point passes when any olive pixel lies within 2 pixels of it in both directions, a 5 × 5
    // window.
    for (auto [px, py] : points) {
        bool found = false;
        for (int y = py - 2; y <= py + 2; ++y)
            for (int x = px - 2; x <= px + 2; ++x)
                found |= y >= 0 && y < 216 && olive(last.at(x, y));
        EXPECT_TRUE(found) << "crack near (" << px << ", " << py << ")";
    }
}

} // namespace
