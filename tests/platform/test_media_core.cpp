// The toolkit-free media code: WAV checks, PNG decoding, GIF frame decoding and
// compositing, on fixtures made by the tests themselves.
#include "media_fixtures.h"
#include "platform/core/frame_pass.h"
#include "platform/core/gif_decoder.h"
#include "platform/core/png_decode.h"
#include "platform/core/wav.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Lets the decoders read a fixture; the span points into b, so b must outlive every use of it.
std::span<const std::uint8_t> view(const Bytes& b) {
    return {b.data(), b.size()};
}

// 16-bit PCM, 2 channels, 24000 Hz: a frame is 2 channels × 2 bytes = 4 bytes, as the rows below
// that change one argument at a time show.
const Bytes pcm16 = fmt_body(1, 2, 24000, 16);
// 16 bytes at 4 bytes a frame are four whole frames.
const Bytes four_frames = Bytes(16, 0x11);

// ---- WAV ---------------------------------------------------------------------------------

struct BadWav {
    const char* name;
    Bytes file;
};

TEST(WavCheck, BadFilesGiveFalse) {
    const Bytes good = riff({chunk("fmt ", pcm16), chunk("data", four_frames)});
    Bytes truncated = good;
    // data is the last chunk, so dropping 3 bytes cuts into its 16 samples while its header still
    // promises all of them.
    truncated.resize(good.size() - 3);
    Bytes no_riff = good;
    // Byte 0 starts the "RIFF" tag; byte 8 follows the 4-byte tag and the 4-byte size and starts
    // "WAVE".
    no_riff[0] = 'X';
    Bytes no_wave = good;
    no_wave[8] = 'X';
    // In "RIFF size ends before the data chunk" the size 4 + 24 covers "WAVE" and the fmt chunk's
    // 8-byte header and 16-byte body, so the block stops right where data begins; in "data size 0"
    // an empty data chunk comes before a good one and the file still fails.
    const BadWav rows[] = {
        {"too short: 35 bytes", Bytes(good.begin(), good.begin() + 35)},
        {"no RIFF at 0", no_riff},
        {"no WAVE at 8", no_wave},
        {"no fmt chunk", riff({chunk("LIST", Bytes(24, 0)), chunk("data", four_frames)})},
        {"no data chunk", riff({chunk("fmt ", pcm16), chunk("LIST", Bytes(8, 0))})},
        {"data size 0",
         riff({chunk("fmt ", pcm16), chunk("data", {}), chunk("data", four_frames)})},
        {"data size past the block",
         riff({chunk("fmt ", pcm16), chunk_sized("data", 17, four_frames)})},
        {"extra chunk's size past the block",
         riff({chunk_sized("LIST", 0xFFFFFFF0u, Bytes(24, 0)), chunk("fmt ", pcm16)})},
        {"chunk size wrapping 32 bits",
         riff({chunk("fmt ", pcm16), chunk_sized("data", 0xFFFFFFFFu, four_frames)})},
        {"RIFF size ends before the data chunk",
         riff_sized(4 + 24, {chunk("fmt ", pcm16), chunk("data", four_frames)})},
        {"truncated inside the samples", truncated},
        {"chunk header cut off", riff({chunk("fmt ", pcm16)}) + Bytes{'d', 'a', 't', 'a', 4, 0}},
        {"fmt shorter than 16 bytes", riff({chunk("fmt ", Bytes(pcm16.begin(), pcm16.begin() + 14)),
                                            chunk("data", four_frames)})},
        {"channels 0",
         riff({chunk("fmt ", fmt_body(1, 0, 24000, 16)), chunk("data", four_frames)})},
        {"rate 0", riff({chunk("fmt ", fmt_body(1, 2, 0, 16)), chunk("data", four_frames)})},
        {"12 bits a sample",
         riff({chunk("fmt ", fmt_body(1, 2, 24000, 12)), chunk("data", four_frames)})},
        {"compressed (ADPCM)",
         riff({chunk("fmt ", fmt_body(2, 2, 24000, 4)), chunk("data", four_frames)})},
        {"64 channels",
         riff({chunk("fmt ", fmt_body(1, 64, 24000, 16)), chunk("data", Bytes(128, 0))})},
        {"data shorter than one frame", riff({chunk("fmt ", pcm16), chunk("data", Bytes(3, 0))})},
    };
    // Each row gets a fresh WavInfo so nothing a previous row filled in can make it pass.
    for (const BadWav& row : rows) {
        WavInfo info;
        EXPECT_FALSE(parse_wav(view(row.file), info)) << row.name;
    }
}

// A file that must parse, with the format, channels, rate, byte count of samples and first sample
// byte it must give.
struct GoodWav {
    const char* name;
    Bytes file;
    SampleFormat format;
    std::uint16_t channels;
    std::uint32_t rate;
    // The byte count after any partial frame at the end is dropped.
    std::size_t sample_bytes;
    std::uint8_t first_sample_byte;
};

TEST(WavCheck, GoodFilesGiveTheirFormatAndSamples) {
    const Bytes samples{1, 2, 3, 4, 5, 6, 7, 8};
    // "a partial frame at the end is left out": 6 bytes at 4 a frame keep 4; "a second data chunk
    // is not read": its size 999 runs past the block, yet the file still passes.
    const GoodWav rows[] = {
        {"fmt then data", riff({chunk("fmt ", pcm16), chunk("data", samples)}), SampleFormat::s16le,
         2, 24000, 8, 1},
        {"data before fmt", riff({chunk("data", samples), chunk("fmt ", pcm16)}),
         SampleFormat::s16le, 2, 24000, 8, 1},
        {"extra chunks around them",
         riff({chunk("LIST", Bytes(10, 9)), chunk("fmt ", pcm16), chunk("fact", le32(2)),
               chunk("data", samples)}),
         SampleFormat::s16le, 2, 24000, 8, 1},
        {"fmt with an extension size",
         riff({chunk("fmt ", pcm16 + le16(0)), chunk("data", samples)}), SampleFormat::s16le, 2,
         24000, 8, 1},
        {"8-bit mono", riff({chunk("fmt ", fmt_body(1, 1, 8000, 8)), chunk("data", samples)}),
         SampleFormat::u8, 1, 8000, 8, 1},
        {"float stereo", riff({chunk("fmt ", fmt_body(3, 2, 48000, 32)), chunk("data", samples)}),
         SampleFormat::f32le, 2, 48000, 8, 1},
        {"a partial frame at the end is left out",
         riff({chunk("fmt ", pcm16), chunk("data", Bytes{1, 2, 3, 4, 5, 6})}), SampleFormat::s16le,
         2, 24000, 4, 1},
        {"bytes after the data inside the RIFF size",
         riff({chunk("fmt ", pcm16), chunk("data", samples), Bytes(8, 0)}), SampleFormat::s16le, 2,
         24000, 8, 1},
        {"a second data chunk is not read",
         riff({chunk("fmt ", pcm16), chunk("data", samples), chunk_sized("data", 999, {})}),
         SampleFormat::s16le, 2, 24000, 8, 1},
    };
    for (const GoodWav& row : rows) {
        WavInfo info;
        ASSERT_TRUE(parse_wav(view(row.file), info)) << row.name;
        EXPECT_EQ(info.format, row.format) << row.name;
        EXPECT_EQ(info.channels, row.channels) << row.name;
        EXPECT_EQ(info.rate, row.rate) << row.name;
        EXPECT_EQ(info.samples.size(), row.sample_bytes) << row.name;
        EXPECT_EQ(info.samples[0], row.first_sample_byte) << row.name;
        // The samples must lie inside the file's own bytes, so info.samples is a view into the
        // input and stays valid only while the file does.
        EXPECT_GE(info.samples.data(), row.file.data()) << row.name;
        EXPECT_LE(info.samples.data() + info.samples.size(), row.file.data() + row.file.size())
            << row.name;
    }
}

// ---- PNG ---------------------------------------------------------------------------------

std::uint32_t gradient(int x, int y) {
    // Alpha 0x80, red x × 40, green y × 60, blue 0x33: at (4, 2) red is 160 and green 120, the
    // values checked below.
    return 0x80000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 60) << 8 | 0x33u;
}

TEST(PngDecode, RgbAndRgbaPixelsComeOutAsStored) {
    for (bool alpha : {false, true}) {
        const Bytes file = make_png(5, 3, alpha, gradient);
        DecodedPicture picture;
        ASSERT_TRUE(decode_png(view(file), picture)) << alpha;
        EXPECT_EQ(picture.width, 5);
        EXPECT_EQ(picture.height, 3);
        EXPECT_EQ(picture.alpha, alpha);
        const std::size_t channels = alpha ? 4 : 3;
        ASSERT_EQ(picture.pixels.size(), 5u * 3u * channels);
        // Pixels are stored row by row, (y × width + x) × channels: (2 × 5 + 4) × 3 = 42 for RGB,
        // × 4 = 56 for RGBA.
        const std::uint8_t* p = &picture.pixels[(2 * 5 + 4) * channels]; // (4, 2)
        EXPECT_EQ(p[0], 160);
        EXPECT_EQ(p[1], 120);
        EXPECT_EQ(p[2], 0x33);
        if (alpha) {
            EXPECT_EQ(p[3], 0x80);
        }
    }
}

// A PNG of any size with just a signature and an IHDR chunk, CRC right.
Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
    // PNG writes its integers big-endian.
    auto be32 = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                     std::uint8_t(v)};
    };
    // The IHDR data after the type: width, height, then bit depth 8, colour type 2 (RGB) and
    // compression, filter and interlace 0, 13 bytes in all.
    Bytes body = Bytes{'I', 'H', 'D', 'R'} + be32(width) + be32(height) + Bytes{8, 2, 0, 0, 0};
    // PNG's CRC covers the chunk type and its data, not the length.
    const std::uint32_t crc = std::uint32_t(crc32(0, body.data(), uInt(body.size())));
    // Signature, the data length 13, type and data, CRC: a well-formed header with no image data
    // after it.
    return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} + be32(13) + body + be32(crc);
}

TEST(PngDecode, BadBytesFailCleanly) {
    const Bytes good = make_png(16, 16, false, gradient);
    Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    Bytes damaged = good;
    // One flipped byte in the middle, where the image data lies.
    damaged[good.size() / 2] ^= 0xFF; // inside the IDAT: its CRC no longer matches
    const BadWav rows[] = {
        {"empty", {}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"truncated", truncated},
        {"damaged IDAT", damaged},
        {"header only", png_header_only(16, 16)},
        {"too many pixels", png_header_only(900000, 900000)},
    };
    for (const BadWav& row : rows) {
        DecodedPicture picture;
        EXPECT_FALSE(decode_png(view(row.file), picture)) << row.name;
        // A failed decode leaves pixels empty, so no caller sees part of a picture.
        EXPECT_TRUE(picture.pixels.empty()) << row.name;
    }
}

// ---- GIF ---------------------------------------------------------------------------------

const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

std::vector<FixtureFrame> three_frames() {
    // solid_frame takes left, top, width, height, palette index, delay and transparent index, as
    // the expected values below show: index 1 is red, 2 green, 3 blue.
    FixtureFrame holey = solid_frame(2, 1, 4, 3, 3, 0, 4);
    holey.indices[0] = 4; // (2, 1) transparent
    holey.indices[5] = 4; // (3, 2) transparent
    // Frame 2 is 2 by 2 at (6, 4), covering the screen's bottom-right corner (7, 5).
    return {solid_frame(0, 0, 8, 6, 1, 20), solid_frame(6, 4, 2, 2, 2, 10, 4), holey};
}

TEST(GifDecode, FramesComeInOrderWithRectanglesDelaysAndTransparency) {
    const Bytes file = make_gif(8, 6, palette, three_frames());
    GifPass pass(view(file));
    ASSERT_TRUE(pass.ok());
    EXPECT_EQ(pass.screen_width(), 8);
    EXPECT_EQ(pass.screen_height(), 6);
    struct Expected {
        int left, top, width, height, delay, transparent;
    } expected[] = {{0, 0, 8, 6, 20, -1}, {6, 4, 2, 2, 10, 4}, {2, 1, 4, 3, 0, 4}};
    GifFrame frame;
    for (const Expected& e : expected) {
        ASSERT_EQ(pass.next_frame(frame), GifStep::frame);
        EXPECT_EQ(frame.left, e.left);
        EXPECT_EQ(frame.top, e.top);
        EXPECT_EQ(frame.width, e.width);
        EXPECT_EQ(frame.height, e.height);
        EXPECT_EQ(frame.delay, e.delay);
        EXPECT_EQ(frame.transparent, e.transparent);
        EXPECT_EQ(frame.indices.size(), std::size_t(e.width * e.height));
        // Palette entry 0xFF0000 comes out with full alpha added, the form the canvas uses.
        EXPECT_EQ(frame.colours[1], 0xFFFF0000u);
    }
    // After the last frame the pass reports end, not another frame or an error.
    EXPECT_EQ(pass.next_frame(frame), GifStep::end);
}

TEST(GifDecode, CompositingKeepsTransparentPixelsAndAccumulates) {
    const Bytes file = make_gif(8, 6, palette, three_frames());
    GifPass pass(view(file));
    // The canvas starts in a colour no frame uses, so a pixel still holding it would show that no
    // frame reached it.
    std::vector<std::uint32_t> canvas(8 * 6, 0xFF123456u);
    GifFrame frame;
    while (pass.next_frame(frame) == GifStep::frame)
        composite_frame(frame, canvas.data(), 8, 6, 8);
    auto at = [&](int x, int y) { return canvas[std::size_t(y * 8 + x)]; };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u) << "frame 1 everywhere it is not overdrawn";
    EXPECT_EQ(at(7, 5), 0xFF00FF00u) << "frame 2 left in place";
    EXPECT_EQ(at(3, 1), 0xFF0000FFu) << "frame 3 opaque pixel";
    EXPECT_EQ(at(2, 1), 0xFFFF0000u) << "frame 3 transparent pixel shows frame 1";
    EXPECT_EQ(at(3, 2), 0xFFFF0000u) << "frame 3 transparent pixel shows frame 1";
}

TEST(GifDecode, FramePastTheScreenIsClipped) {
    // A 6 by 6 frame at (2, 2) on a 4 by 4 screen reaches (7, 7); only columns and rows 2 and 3
    // lie on the screen.
    const Bytes file = make_gif(4, 4, palette, {solid_frame(2, 2, 6, 6, 2, 0)});
    GifPass pass(view(file));
    GifFrame frame;
    ASSERT_EQ(pass.next_frame(frame), GifStep::frame);
    // The 4 extra pixels after the 16 of the screen catch any write past its last row.
    std::vector<std::uint32_t> canvas(4 * 4 + 4, 0); // one guard row past the screen
    composite_frame(frame, canvas.data(), 4, 4, 4);
    // (3, 3), index 15, is inside both frame and screen and takes index 2, green; (3, 1) lies
    // above the frame and stays 0.
    EXPECT_EQ(canvas[3 * 4 + 3], 0xFF00FF00u);
    EXPECT_EQ(canvas[1 * 4 + 3], 0u);
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(canvas[std::size_t(i)], 0u) << "nothing written past the screen";
}

TEST(GifDecode, InterlacedRowsLandInTheirPlaces) {
    // A 1 by 10 frame: each row is one pixel, and its index y % 5 marks which row it is.
    FixtureFrame f = solid_frame(0, 0, 1, 10, 0, 0);
    for (int y = 0; y < 10; ++y)
        f.indices[std::size_t(y)] = std::uint8_t(y % 5);
    // Interlaced rows are stored by pass, 0 and 8, then 4, then 2 and 6, then the odd rows, so the
    // decoder must put each back at its own y.
    f.interlaced = true;
    const Bytes file = make_gif(1, 10, palette, {f});
    GifPass pass(view(file));
    GifFrame frame;
    ASSERT_EQ(pass.next_frame(frame), GifStep::frame);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(frame.indices[std::size_t(y)], y % 5) << "row " << y;
}

// Three fresh passes over one file each give all 3 frames, so a pass carries nothing over from the
// one before.
TEST(GifDecode, EveryPassStartsAgainFromTheFirstFrame) {
    const Bytes file = make_gif(8, 6, palette, three_frames());
    for (int round = 0; round < 3; ++round) {
        GifPass pass(view(file));
        GifFrame frame;
        int frames = 0;
        while (pass.next_frame(frame) == GifStep::frame)
            ++frames;
        EXPECT_EQ(frames, 3);
    }
}

TEST(GifDecode, DamagedFilesEndThePass) {
    const Bytes good = make_gif(8, 6, palette, three_frames());
    // Cutting the last 20 bytes keeps the header, so the pass opens and the damage shows only as
    // frames are read.
    const Bytes cut(good.begin(), good.end() - 20);
    {
        GifPass pass(view(cut));
        ASSERT_TRUE(pass.ok());
        GifFrame frame;
        GifStep step;
        int frames = 0;
        while ((step = pass.next_frame(frame)) == GifStep::frame)
            ++frames;
        EXPECT_EQ(step, GifStep::error) << "a cut file ends in an error, not an end";
        EXPECT_LT(frames, 3);
    }
    // BadWav is reused here just as a name with bytes.
    const BadWav not_open[] = {
        {"empty", {}},
        {"signature only", Bytes{'G', 'I', 'F', '8', '9', 'a'}},
        {"a PNG", make_png(2, 2, false, gradient)},
        {"screen cut off", Bytes(good.begin(), good.begin() + 20)},
    };
    for (const BadWav& row : not_open)
        EXPECT_FALSE(GifPass(view(row.file)).ok()) << row.name;
}

// A frame makes the picture alone when nothing of what lay beneath shows through.
TEST(GifDecode, AFrameStandsAloneWhenItHidesTheWholeScreen) {
    // Index 10 is (2, 1) on an 8-wide frame, the one transparent pixel of the third frame.
    FixtureFrame holey = solid_frame(0, 0, 8, 6, 1, 0, 4);
    holey.indices[10] = 4;
    const Bytes file =
        make_gif(8, 6, palette,
                 {solid_frame(0, 0, 8, 6, 1, 0), solid_frame(0, 0, 8, 6, 1, 0, 4), holey,
                  solid_frame(1, 0, 7, 6, 1, 0), solid_frame(0, 0, 8, 5, 1, 0)});
    // One row for each of the five frames, in the order they were written.
    const struct {
        const char* name;
        bool alone;
    } rows[] = {
        {"whole screen, no transparent index", true},
        {"whole screen, transparent index never used", true},
        {"whole screen with one transparent pixel", false},
        {"a column short on the left", false},
        {"a row short at the bottom", false},
    };
    GifPass pass(view(file));
    GifFrame frame;
    for (const auto& row : rows) {
        ASSERT_EQ(pass.next_frame(frame), GifStep::frame) << row.name;
        EXPECT_EQ(stands_alone(frame, 8, 6), row.alone) << row.name;
    }
}

// ---- Frame passes ------------------------------------------------------------------------

// What a pass gave: the frames, and how many of them it had to decode.
struct Passed {
    // frames holds copies of what the pass gave.
    std::vector<GifFrame> frames;
    // How many of them the pass decoded rather than took from frames it kept.
    int decoded = 0;
};

// Reads at most `most` frames of a pass over file, and the end if it gets there.
Passed pass_over(const Bytes& file, std::size_t most = 1000) {
    FramePass pass(view(file));
    Passed out;
    GifFrame buffer;
    // Stopping at most frames leaves a pass before its end, as the tests of passes left early
    // need.
    while (out.frames.size() < most) {
        const GifFrame* frame = pass.next_frame(buffer);
        if (!frame)
            break;
        // A decoded frame comes back in buffer itself; any other pointer is to a frame the pass
        // kept, so comparing addresses counts decodes.
        out.decoded += frame == &buffer;
        // Copied because buffer is overwritten at the next call.
        out.frames.push_back(*frame);
    }
    return out;
}

// The frames as the decoder gives them, for comparison.
std::vector<GifFrame> decoded_frames(const Bytes& file) {
    // GifPass decodes every time and keeps nothing, so its frames are what a FramePass must match.
    GifPass pass(view(file));
    std::vector<GifFrame> out;
    GifFrame frame;
    while (pass.next_frame(frame) == GifStep::frame)
        out.push_back(frame);
    return out;
}

// Compares every field a frame carries here, colours included, not only the indices.
bool same_frames(const std::vector<GifFrame>& a, const std::vector<GifFrame>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].width != b[i].width ||
            a[i].height != b[i].height || a[i].delay != b[i].delay ||
            a[i].transparent != b[i].transparent || a[i].indices != b[i].indices ||
            a[i].colours != b[i].colours)
            return false;
    return true;
}

// Every test has a file of its own: what one keeps, the others would read.
Bytes own_file(int delay) {
    std::vector<FixtureFrame> frames = three_frames();
    // Changing the first frame's delay, 31 in one test and 32 in the next, makes the files' bytes
    // differ while their size stays the same.
    frames[0].delay = delay;
    return make_gif(8, 6, palette, frames);
}

TEST(FramePass, LaterPassesReadTheFramesTheFirstDecoded) {
    const Bytes file = own_file(31);
    const std::vector<GifFrame> want = decoded_frames(file);
    const Passed first = pass_over(file);
    // The first pass decodes all 3 frames; the passes after it decode none and still give the same
    // frames.
    EXPECT_EQ(first.decoded, 3);
    EXPECT_TRUE(same_frames(first.frames, want));
    for (int round = 0; round < 2; ++round) {
        const Passed later = pass_over(file);
        EXPECT_EQ(later.decoded, 0) << "pass " << round + 2;
        EXPECT_TRUE(same_frames(later.frames, want)) << "pass " << round + 2;
    }
}

// A box shows the last frame until it is given another picture, and its pass
// then ends without reading the file's end.
TEST(FramePass, APassLeftAtItsLastFrameKeepsTheFrames) {
    const Bytes file = own_file(32);
    // Reading exactly 3 frames, without asking for the end after them, is enough for the frames to
    // be kept.
    EXPECT_EQ(pass_over(file, 3).decoded, 3);
    const Passed later = pass_over(file);
    EXPECT_EQ(later.decoded, 0);
    EXPECT_TRUE(same_frames(later.frames, decoded_frames(file)));
}

TEST(FramePass, APassLeftBeforeItsLastFrameKeepsNothing) {
    const Bytes file = own_file(33);
    // Only 2 of 3 frames read: the next full pass decodes all 3 again, and only the pass after
    // that decodes none.
    EXPECT_EQ(pass_over(file, 2).decoded, 2);
    const Passed second = pass_over(file);
    EXPECT_EQ(second.decoded, 3) << "the frames of a part of a pass are not all the file's";
    EXPECT_TRUE(same_frames(second.frames, decoded_frames(file)));
    EXPECT_EQ(pass_over(file).decoded, 0);
}

// Two files at one place, one after the other, as a buffer used again holds.
TEST(FramePass, FilesAreToldApartByTheirBytesNotTheirPlace) {
    const Bytes a = own_file(34), b = own_file(35);
    // Equal sizes let the assignment of b reuse place's storage, so the second file can sit where
    // the first was.
    ASSERT_EQ(a.size(), b.size());
    Bytes place = a;
    pass_over(place);
    place = b;
    EXPECT_TRUE(same_frames(pass_over(place).frames, decoded_frames(b)));
}

TEST(FramePass, ADamagedFileEndsEveryPassAtTheSameFrame) {
    const Bytes good = own_file(36);
    const Bytes cut(good.begin(), good.end() - 20);
    // A cut file ends early, so every pass must give the same shorter run of frames, none of them
    // past the damage.
    const std::vector<GifFrame> readable = decoded_frames(cut);
    ASSERT_LT(readable.size(), 3u);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(same_frames(pass_over(cut).frames, readable)) << "pass " << round + 1;
    // A 20-byte file cannot be opened as a FramePass either.
    EXPECT_FALSE(FramePass(view(Bytes(good.begin(), good.begin() + 20))).ok());
}

// 3000 x 3000 indices are more than the budget: each pass decodes them again.
TEST(FramePass, AFileOverTheBudgetIsDecodedAtEveryPass) {
    // 3000 × 3000 = 9 000 000 indices, more than kept_frames_budget allows, so nothing is kept and
    // each pass decodes once.
    ASSERT_GT(std::size_t(3000 * 3000), kept_frames_budget);
    const Bytes file = make_gif(3000, 3000, palette, {solid_frame(0, 0, 3000, 3000, 2, 7)});
    for (int round = 0; round < 2; ++round) {
        const Passed pass = pass_over(file);
        ASSERT_EQ(pass.frames.size(), 1u);
        EXPECT_EQ(pass.decoded, 1) << "pass " << round + 1;
        // Index 4 500 000 is row 1500, column 0, in the middle of the frame, and holds its palette
        // index 2.
        EXPECT_EQ(pass.frames[0].indices[4'500'000], 2);
    }
}

// Delays are in hundredths of a second, so 10 gives 100 ms and 24000 gives 240000 ms, while a
// delay of 0 gives 50 ms rather than 0.
TEST(GifDecode, FrameTimes) {
    EXPECT_EQ(frame_time_ms(0), 50);
    EXPECT_EQ(frame_time_ms(10), 100);
    EXPECT_EQ(frame_time_ms(20), 200);
    EXPECT_EQ(frame_time_ms(24000), 240000);
}

} // namespace
