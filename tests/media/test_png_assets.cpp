// The two card pictures and the program icon, read back from their blocks.
#include "media/assets.h"
#include "tests/media/assets_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace media_test;

namespace {

// A chunk's four-character type and a view of its data inside the file.
struct Chunk {
    std::string type;
    Bytes data;
};

// Splits a PNG into its chunks; fails the test on a bad signature, a chunk
// running past the end or a wrong CRC.
std::vector<Chunk> chunks_of(Bytes file) {
    // The fixed 8-byte PNG signature.
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> out;
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return out;
    }
    std::size_t at = 8;
    // Each chunk takes 12 bytes beyond its data, 4 for length, 4 for type and 4 for CRC: IHDR with
    // 13 data bytes takes 25.
    while (at + 12 <= file.size()) {
        const std::uint32_t n = be32(&file[at]);
        if (at + 12 + n > file.size()) {
            ADD_FAILURE() << "chunk runs past the end";
            return out;
        }
        // The stored CRC covers type and data, the 4 + n bytes from at + 4, and is checked against
        // zlib's crc32.
        const std::uint32_t crc = be32(&file[at + 8 + n]);
        EXPECT_EQ(crc, crc32(0, &file[at + 4], 4 + n)) << "CRC of chunk " << out.size();
        out.push_back({std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                       file.subspan(at + 8, n)});
        at += 12 + n;
    }
    // A tail shorter than 12 bytes ends the loop without a chunk and is caught here.
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return out;
}

struct CardPicture {
    const char* name;
    const std::uint8_t* block;
};

class CardPictureFormat : public testing::TestWithParam<CardPicture> {};

TEST_P(CardPictureFormat, HasExactlyTheAgreedChunksInOrder) {
    const auto chunks = chunks_of(file_of(GetParam().block));
    std::vector<std::string> types;
    for (const auto& c : chunks)
        types.push_back(c.type);
    // Checked before the size assertion so a mismatch prints both lists; the assertion then guards
    // the reads of chunks 0 to 2.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tEXt", "iTXt", "IDAT", "IEND"}));
    ASSERT_EQ(chunks.size(), 5u);

    // IHDR holds big-endian width and height, then bit depth, colour type, compression, filter and
    // interlace bytes.
    const Bytes ihdr = chunks[0].data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(be32(&ihdr[0]), 378u);
    EXPECT_EQ(be32(&ihdr[4]), 216u);
    EXPECT_EQ(ihdr[8], 8) << "bit depth";
    EXPECT_EQ(ihdr[9], 2) << "colour type RGB";
    EXPECT_EQ(ihdr[10], 0) << "compression";
    EXPECT_EQ(ihdr[11], 0) << "filter method";
    EXPECT_EQ(ihdr[12], 0) << "interlace";

    const std::string text(chunks[1].data.begin(), chunks[1].data.end());
    // The length argument keeps the NUL that ends the tEXt keyword; without it the literal would
    // stop before the NUL.
    EXPECT_EQ(text.substr(0, 9), std::string("Software\0", 9));
    const std::string itxt(chunks[2].data.begin(), chunks[2].data.end());
    // The iTXt keyword is 17 characters plus its NUL.
    EXPECT_EQ(itxt.substr(0, 18), std::string("XML:com.adobe.xmp\0", 18));
    EXPECT_NE(itxt.find("<x:xmpmeta"), std::string::npos) << "an XMP packet";
    EXPECT_NE(itxt.find("<?xpacket end"), std::string::npos);
}

TEST_P(CardPictureFormat, DecodesToTheBoxSize) {
    const Image img = decode_png(file_of(GetParam().block), false);
    EXPECT_EQ(img.width, 378);
    EXPECT_EQ(img.height, 216);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardPictureFormat,
                         testing::Values(CardPicture{"face_image", face_image},
                                         CardPicture{"cover_image", cover_image}),
                         [](const auto& row) { return std::string(row.param.name); });

// Share of pixels exactly equal to kYellow; a near-yellow pixel counts as not yellow.
double yellow_share(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            n += img.at(x, y) == kYellow;
    return double(n) / (img.width * img.height);
}

// Each channel within tol, inclusive: (75, 49, 6) is near (69, 49, 6) with tol 8.
bool near(Rgb c, Rgb want, int tol) {
    return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol &&
           std::abs(c.b - want.b) <= tol;
}

TEST(FaceImage, YellowBackgroundAroundTheBrokenShell) {
    const Image img = decode_png(file_of(face_image), false);
    ASSERT_EQ(img.width, 378);
    // Rows 0-59 must be entirely yellow, above the region that starts at row 61.
    for (int y = 0; y <= 59; ++y)
        for (int x = 0; x < img.width; ++x)
            ASSERT_EQ(img.at(x, y), kYellow) << "(" << x << ", " << y << ")";
    for (auto [x, y] : {std::pair{0, 0}, {377, 0}, {0, 215}, {377, 215}})
        EXPECT_EQ(img.at(x, y), kYellow) << "corner " << x << ", " << y;
    EXPECT_NEAR(yellow_share(img), 0.72, 0.03);

    // Shell and box together: one shape, touching no edge.
    const auto shapes = non_yellow_shapes(img);
    ASSERT_FALSE(shapes.empty());
    // Only the largest region is checked; smaller ones are not.
    EXPECT_EQ(to_string(shapes[0]), "columns 62-308, rows 61-208");
}

TEST(FaceImage, ThePrizeLabelsTopThirdLiesOnYellow) {
    const Image img = decode_png(file_of(face_image), false);
    ASSERT_EQ(img.width, 378);
    // Right of the shell's broken edge the label's rows 95-108 see only the background.
    for (int y = 95; y <= 108; ++y)
        for (int x = 150; x <= 232; ++x)
            ASSERT_EQ(img.at(x, y), kYellow) << "(" << x << ", " << y << ")";
}

TEST(FaceImage, ShowsTheGiftBoxAndTheBrokenEdge) {
    const Image img = decode_png(file_of(face_image), false);
    ASSERT_EQ(img.width, 378);
    // lid_red and highlight count only inside the lid rectangle, body_dark_red and snow only in
    // the body below it, brown and gold over the whole picture.
    int lid_red = 0, highlight = 0, body_dark_red = 0, snow = 0, brown = 0, gold = 0;
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 378; ++x) {
            const Rgb c = img.at(x, y);
            const bool red = c.r > 170 && c.g < 80 && c.b < 80;
            if (y >= 109 && y <= 150 && x >= 133 && x <= 245)
                lid_red += red, highlight += c.r > 240 && c.g > 230 && c.b > 230;
            if (y > 152 && y <= 190 && x >= 160 && x <= 215) {
                body_dark_red += c.r > 80 && c.r < 170 && c.g < 40 && c.b < 50;
                snow += c.r > 230 && c.g > 230 && c.b > 230;
            }
            brown += near(c, Rgb{69, 49, 6}, 8);
            gold += c.r > 200 && c.g > 140 && c.g < 225 && c.b < 60;
        }
    EXPECT_GT(lid_red, 1500) << "a red lid";
    EXPECT_GT(highlight, 60) << "a white highlight on the lid";
    EXPECT_GT(body_dark_red, 800) << "a dark red body";
    EXPECT_GT(snow, 60) << "white snowflakes on the body";
    EXPECT_GT(brown, 400) << "the dark brown band along the break";
    EXPECT_GT(gold, 10000) << "an orange-gold shell";
}

// Relative luminance of an sRGB colour, and the contrast ratio of two colours,
// as the usual legibility guidelines define them.
double luminance(Rgb c) {
    const auto linear = [](int v) {
        const double s = v / 255.0;
        // sRGB decoding: values up to 0.04045 are linear, larger ones follow the 2.4 power curve.
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 offset keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21,
    // pure blue on yellow about 0.978 / 0.122 ≈ 8.0.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(FaceImage, TheDrawnEntryReadsOverThePrizeLabel) {
    const Image img = decode_png(file_of(face_image), false);
    ASSERT_EQ(img.width, 378);
    // The entry is bold blue in the label at 133, 95, 100 x 49; text wants 4.5:1.
    const Rgb blue{0, 0, 255};
    const auto reads = [&](int x, int y) { return contrast(img.at(x, y), blue) >= 4.5; };
    int readable = 0, on_lid = 0;
    for (int y = 95; y <= 143; ++y)
        for (int x = 133; x <= 232; ++x) {
            readable += reads(x, y);
            on_lid += y >= 111 && reads(x, y);
        }
    // 4900 is the label's 100 columns (133-232) times its 49 rows (95-143); 3300 is the same
    // columns times the 33 rows 111-143.
    const double share = readable / 4900.0, lid_share = on_lid / 3300.0;
    std::printf("blue text reaches 4.5:1 over %.1f %% of the prize label (floor 80 %%), "
                "%.1f %% of its rows on the lid\n",
                100 * share, 100 * lid_share);
    EXPECT_GE(share, 0.80);
    // The second and third lines fall on the lid: its highlight must carry them.
    EXPECT_GE(lid_share, 0.72);

    // Across the lid's whole width (columns 133-245) the light part lies under
    // the label, not off to a side of it.
    int light = 0;
    double sum_x = 0;
    for (int y = 111; y <= 143; ++y)
        for (int x = 133; x <= 245; ++x)
            if (reads(x, y))
                ++light, sum_x += x;
    ASSERT_GT(light, 0);
    // 182.5 is the middle of the label's columns 133-232, so the readable part of the lid must
    // centre within 5 columns of it.
    EXPECT_NEAR(sum_x / light, 182.5, 5) << "the lid's highlight is centred under the label";
}

TEST(CoverImage, AnUprightEggAndAHammerThatDoNotTouch) {
    const Image img = decode_png(file_of(cover_image), false);
    ASSERT_EQ(img.width, 378);
    EXPECT_NEAR(yellow_share(img), 0.76, 0.03);
    for (auto [x, y] : {std::pair{0, 0}, {377, 0}, {0, 215}, {377, 215}})
        EXPECT_EQ(img.at(x, y), kYellow) << "corner " << x << ", " << y;
    const auto shapes = non_yellow_shapes(img);
    ASSERT_EQ(shapes.size(), 2u) << "egg and hammer, apart";
    // Regions come largest first, so the egg precedes the hammer.
    EXPECT_EQ(to_string(shapes[0]), "columns 125-248, rows 48-215") << "the egg";
    EXPECT_EQ(to_string(shapes[1]), "columns 228-294, rows 0-119") << "the hammer";
    // The handle ends low and to the right, about (285, 118).
    int sum = 0, n = 0;
    // Row 119 is the hammer's lowest; the mean column of its non-yellow pixels there locates the
    // handle's end.
    for (int x = 260; x <= 294; ++x)
        if (!(img.at(x, 119) == kYellow))
            sum += x, ++n;
    ASSERT_GT(n, 0);
    EXPECT_NEAR(double(sum) / n, 285, 8);
}

TEST(CoverImage, TheEggIsGoldDarkerLowerLeftBrighterUpperRight) {
    const Image img = decode_png(file_of(cover_image), false);
    ASSERT_EQ(img.width, 378);
    // Quadrants of the egg around its middle (187, 132).
    double lum[2][2] = {}, count[2][2] = {};
    double r = 0, g = 0, b = 0, n = 0;
    int best = -1, bx = 0, by = 0;
    for (int y = 48; y <= 215; ++y)
        for (int x = 125; x <= 248; ++x) {
            const Rgb c = img.at(x, y);
            if (c == kYellow)
                continue;
            // q packs side and half: x ≥ 187 adds 2, y < 132 adds 1, so (200, 100) gives 3,
            // lum[1][1], upper right, and (150, 200) gives 0, lum[0][0], lower left.
            const int q = (x >= 187) * 2 + (y < 132);
            // A weighted brightness of 0.3, 0.59 and 0.11 per channel.
            lum[q / 2][q % 2] += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            ++count[q / 2][q % 2];
            r += c.r, g += c.g, b += c.b, ++n;
            // The brightest pixel by r + g + b marks the highlight; ties keep the first found,
            // scanning rows top down.
            if (c.r + c.g + c.b > best)
                best = c.r + c.g + c.b, bx = x, by = y;
        }
    const double lower_left = lum[0][0] / count[0][0], upper_right = lum[1][1] / count[1][1];
    // The lower-left quadrant must be darker than the upper-right by more than 20.
    EXPECT_LT(lower_left + 20, upper_right);
    EXPECT_GT(bx, 187) << "highlight to the right";
    EXPECT_LT(by, 132) << "highlight in the upper half";
    EXPECT_NEAR(r / n, 235, 20) << "orange-gold, around (253, 200, 10)";
    EXPECT_NEAR(g / n, 175, 25);
    EXPECT_LT(b / n, 50);
}

TEST(ProgramIcon, IsA64PixelRgbaEggOnTransparency) {
    const auto chunks = chunks_of(file_of(program_icon));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().type, "IHDR");
    // IHDR byte 9 is the colour type; the decode below asks for RGBA so alpha() can read each
    // pixel's fourth byte.
    EXPECT_EQ(chunks.front().data[9], 6) << "colour type RGBA";
    const Image img = decode_png(file_of(program_icon), true);
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 64);
    for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {0, 63}})
        EXPECT_EQ(img.alpha(x, y), 0) << "corner " << x << ", " << y;
    EXPECT_EQ(img.alpha(28, 37), 255);
    const Rgb c = img.at(28, 37);
    EXPECT_GT(c.r, 180);
    EXPECT_GT(c.g, 110);
    EXPECT_LT(c.b, 80);
}

} // namespace
