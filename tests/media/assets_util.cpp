/*
 * Test helpers that turn embedded media blocks into byte spans, decode PNG data to packed 8-bit
 * RGB or RGBA pixels, group non-yellow pixels into 4-connected regions with bounding boxes, and
 * feed an in-memory GIF to giflib. non_yellow_shapes reads pixels through Image::at and grows each
 * region's Box with Box::add. read_memory keeps its read position in the Reader that giflib hands
 * back as user data.
 */
#include "tests/media/assets_util.h"

#include "media/assets.h"
#include "platform/byte_block.h"

#include <algorithm>
#include <cstring>
#include <png.h>

namespace media_test {

// Returns a view over the span block_bytes gives; nothing is copied, so the block must outlive the
// result.
Bytes file_of(const std::uint8_t* block) {
    const std::span<const std::uint8_t> file = block_bytes(block);
    return {file.begin(), file.end()};
}

Image decode_png(Bytes file, bool with_alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return out;
    // The output format is chosen only after the header read succeeds; PNG_IMAGE_SIZE then sizes
    // the buffer for it, width × height × 3 or 4 bytes, tightly packed because the row stride
    // passed below is 0.
    image.format = with_alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    out.bytes.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.channels = with_alpha ? 4 : 3;
    return out;
}

// The sentinel defaults make the first point set all four edges: add(5, 7) then add(2, 9) gives
// columns 2-5, rows 7-9.
void Box::add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

std::string to_string(const Box& b) {
    return "columns " + std::to_string(b.left) + "-" + std::to_string(b.right) + ", rows " +
           std::to_string(b.top) + "-" + std::to_string(b.bottom);
}

std::vector<Box> non_yellow_shapes(const Image& img) {
    std::vector<int> seen(std::size_t(img.width) * img.height, 0);
    std::vector<std::pair<Box, int>> shapes;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Each unvisited non-yellow pixel starts a new region; pixels are marked when pushed,
            // so each enters the stack once.
            if (seen[std::size_t(y) * img.width + x] || img.at(x, y) == kYellow)
                continue;
            Box box;
            int count = 0;
            stack.push_back({x, y});
            seen[std::size_t(y) * img.width + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                box.add(cx, cy);
                ++count;
                const int nx[4] = {cx - 1, cx + 1, cx, cx}, ny[4] = {cy, cy, cy - 1, cy + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= img.width || ny[k] >= img.height)
                        continue;
                    int& s = seen[std::size_t(ny[k]) * img.width + nx[k]];
                    if (!s && !(img.at(nx[k], ny[k]) == kYellow)) {
                        s = 1;
                        stack.push_back({nx[k], ny[k]});
                    }
                }
            }
            shapes.push_back({box, count});
        }
    // Ordered by pixel count, largest first; regions with equal counts may come out in any order.
    std::sort(shapes.begin(), shapes.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<Box> boxes;
    for (auto& s : shapes)
        boxes.push_back(s.first);
    return boxes;
}

// Reads four bytes most significant first: 00 00 01 7A gives 378.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

int read_memory(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    // Copies at most the bytes left, so at the end of the file it returns 0 and the cursor stays
    // put.
    const int take = int(std::min<std::size_t>(std::size_t(n), r->file.size() - r->at));
    std::memcpy(out, r->file.data() + r->at, std::size_t(take));
    r->at += std::size_t(take);
    return take;
}

} // namespace media_test
