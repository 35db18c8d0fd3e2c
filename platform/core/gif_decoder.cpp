/*
 * Decodes GIF frames from memory with giflib, one per call. GifPass hands giflib the read
 * callback, which takes bytes from source_ and moves its position forward. next_frame walks the
 * records, gathers a frame's delay and transparent index from its graphics control extension, then
 * fills a GifFrame. composite_frame and stands_alone then work on frames already decoded. Screens
 * and frames whose size the file cannot hold are refused before anything large is allocated.
 */
#include "platform/core/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

void GifPass::Closer::operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// Copies whatever is left, up to count, so a read at the end comes back short and giflib sees the
// file end there; at never passes the file's size.
int GifPass::read(GifFileType* gif, std::uint8_t* into, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    if (count <= 0)
        return 0;
    const std::size_t left = source->file.size() - source->at;
    const std::size_t n = std::min(left, std::size_t(count));
    if (n > 0)
        std::memcpy(into, source->file.data() + source->at, n);
    source->at += n;
    return int(n);
}

bool has_gif_signature(std::span<const std::uint8_t> file) {
    return file.size() >= 6 && (std::memcmp(file.data(), "GIF89a", 6) == 0 ||
                                std::memcmp(file.data(), "GIF87a", 6) == 0);
}

// source_ is set before DGifOpen, which keeps its address as UserData; GifPass cannot be copied,
// so that address stays valid.
GifPass::GifPass(std::span<const std::uint8_t> file) : source_{file, 0} {
    if (!has_gif_signature(file))
        return;
    int error = 0;
    GifFileType* gif = DGifOpen(&source_, &GifPass::read, &error);
    if (!gif)
        return;
    gif_.reset(gif);
    // Both sizes are taken to 64 bits before they are multiplied: 8192 x 8192 equals
    // max_gif_pixels and passes, while 8193 x 8193 is refused.
    if (gif->SWidth <= 0 || gif->SHeight <= 0 ||
        std::uint64_t(gif->SWidth) * std::uint64_t(gif->SHeight) > max_gif_pixels)
        gif_.reset();
}

GifPass::~GifPass() = default;

int GifPass::screen_width() const {
    return gif_ ? gif_->SWidth : 0;
}
int GifPass::screen_height() const {
    return gif_ ? gif_->SHeight : 0;
}

namespace {

constexpr std::uint64_t max_pixels_per_data_byte = 4096;

void fill_colours(const ColorMapObject* map, std::array<std::uint32_t, 256>& colours) {
    // Colours the map leaves out read as opaque black, and a map of more than 256 entries is cut
    // to fit the array.
    colours.fill(0xFF000000u);
    if (!map || !map->Colors)
        return;
    const int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        colours[std::size_t(i)] = 0xFF000000u | std::uint32_t(c.Red) << 16 |
                                  std::uint32_t(c.Green) << 8 | std::uint32_t(c.Blue);
    }
}

bool read_rows(GifFileType* gif, GifFrame& frame, bool interlaced) {
    const int width = frame.width;
    const int height = frame.height;
    auto row = [&](int y) { return frame.indices.data() + std::size_t(y) * std::size_t(width); };
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            if (DGifGetLine(gif, row(y), width) != GIF_OK)
                return false;
        return true;
    }
    // Interlaced rows come in four passes: for a height of 5 that is row 0, then 4, then 2, then 1
    // and 3, so each row is read exactly once.
    static constexpr int start[4] = {0, 4, 2, 1};
    static constexpr int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            if (DGifGetLine(gif, row(y), width) != GIF_OK)
                return false;
    return true;
}

} // namespace

// The GIF trailer byte is ';'.
bool GifPass::trailer_next() const {
    return gif_ && source_.at < source_.file.size() && source_.file[source_.at] == ';';
}

GifStep GifPass::next_frame(GifFrame& frame) {
    if (!gif_)
        return GifStep::error;
    GifFileType* gif = gif_.get();
    // A fresh block is used on each call, so a frame takes its delay and transparent index only
    // from the extensions read since the frame before it.
    GraphicsControlBlock control{};
    control.DelayTime = 0;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return GifStep::error;
        if (record == TERMINATE_RECORD_TYPE)
            return GifStep::end;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                return GifStep::error;
            // block[0] is the sub-block's length, and a graphics control block needs four bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &control);
            // The remaining sub-blocks are read to the end, so the next record type is read from
            // where the extension ends.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return GifStep::error;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return GifStep::error;
        if (DGifGetImageDesc(gif) != GIF_OK)
            return GifStep::error;
        const GifImageDesc& desc = gif->Image;
        const std::uint64_t pixels = std::uint64_t(desc.Width) * std::uint64_t(desc.Height);
        // A frame is refused before its indices are allocated when the rest of
        // the file cannot hold it: an LZW code of w bits stands for at most 2^w
        // pixels, under 2731 a byte even at 12 bits.
        const std::uint64_t rest = source_.file.size() - source_.at;
        // With 10 bytes left the limit is 11 x 4096 = 45056 pixels, so a 300 x 200 frame (60000
        // pixels) is refused.
        if (desc.Width <= 0 || desc.Height <= 0 || pixels > max_gif_pixels ||
            pixels > (rest + 1) * max_pixels_per_data_byte)
            return GifStep::error;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.delay = control.DelayTime;
        frame.transparent = control.TransparentColor;
        // A frame's own colour table wins over the global one; with neither, every index reads as
        // black.
        fill_colours(desc.ColorMap ? desc.ColorMap : gif->SColorMap, frame.colours);
        frame.indices.assign(std::size_t(desc.Width) * std::size_t(desc.Height), 0);
        if (!read_rows(gif, frame, desc.Interlace))
            return GifStep::error;
        return GifStep::frame;
    }
}

void composite_frame(const GifFrame& frame, std::uint32_t* canvas, int width, int height,
                     std::size_t stride) {
    // A frame that starts off the canvas is clipped. For left = -3, width = 10 and a canvas 5
    // wide, x0 = 0 and x1 = 5, and src begins at the frame's column 3.
    const int x0 = std::max(frame.left, 0);
    const int y0 = std::max(frame.top, 0);
    const int x1 = std::min(frame.left + frame.width, width);
    const int y1 = std::min(frame.top + frame.height, height);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = frame.indices.data() +
                                  std::size_t(y - frame.top) * std::size_t(frame.width) +
                                  std::size_t(x0 - frame.left);
        std::uint32_t* dst = canvas + std::size_t(y) * stride + std::size_t(x0);
        for (int x = x0; x < x1; ++x, ++src, ++dst)
            if (int(*src) != frame.transparent)
                *dst = frame.colours[*src];
    }
}

// A frame that covers the whole screen without a transparent pixel makes the
// composite alone, whatever the frames before it left there.
bool stands_alone(const GifFrame& frame, int width, int height) {
    // The frame has to reach every edge of the screen. With a transparent index, one memchr over
    // the indices finds out whether that index is ever used.
    if (frame.left > 0 || frame.top > 0 || frame.left + frame.width < width ||
        frame.top + frame.height < height)
        return false;
    return frame.transparent < 0 ||
           !std::memchr(frame.indices.data(), frame.transparent, frame.indices.size());
}
