#include "platform/core/png_decode.h"

#include <png.h>

#include <cstring>

namespace {

// Frees libpng's read state on every path out.
struct PngImageGuard {
    png_image image;
    PngImageGuard() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// libpng sizes a chunk's buffer by the length the chunk claims and only then
// finds out whether the file holds that many bytes, so a 50-byte file could make
// it take and clear 2 GB. Every chunk up to IEND must therefore lie wholly inside
// the file before libpng sees it. Gives the bytes of compressed image data.
bool chunks_inside(std::span<const std::uint8_t> file, std::uint64_t& image_data) {
    image_data = 0;
    std::size_t at = 8;
    for (;;) {
        // length, type, data, CRC
        if (file.size() - at < 12)
            return false;
        const std::uint32_t length = be32(file.data() + at);
        if (length > 0x7FFFFFFFu || length > file.size() - at - 12)
            return false;
        const std::uint8_t* type = file.data() + at + 4;
        at += 12 + std::size_t(length);
        if (std::memcmp(type, "IDAT", 4) == 0)
            image_data += length;
        else if (std::memcmp(type, "IEND", 4) == 0)
            return true;
    }
}

// Deflate turns a byte into at most 1032 (a 258-byte match in two bits), and a
// byte of image data holds at most eight pixels (one bit each): a picture larger
// than that cannot be in the file, and is refused before its pixels are allocated.
constexpr std::uint64_t max_pixels_per_data_byte = 1032 * 8;

} // namespace

bool has_png_signature(std::span<const std::uint8_t> file) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return file.size() >= 8 && std::memcmp(file.data(), signature, 8) == 0;
}

bool decode_png(std::span<const std::uint8_t> file, DecodedPicture& picture) {
    picture = {};
    if (!has_png_signature(file))
        return false;
    std::uint64_t image_data = 0;
    if (!chunks_inside(file, image_data))
        return false;
    PngImageGuard guard;
    png_image& image = guard.image;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    const std::uint64_t count = std::uint64_t(image.width) * image.height;
    if (count == 0 || count > max_png_pixels || count > (image_data + 1) * max_pixels_per_data_byte)
        return false;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.alpha = alpha;
    picture.pixels = std::move(pixels);
    return true;
}
