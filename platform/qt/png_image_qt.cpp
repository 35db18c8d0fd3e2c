#include "platform/qt/png_image_qt.h"

#include "platform/core/png_decode.h"

#include <functional>
#include <string_view>
#include <vector>

QImage image_from_png(std::span<const std::uint8_t> file) {
    DecodedPicture picture;
    if (!decode_png(file, picture))
        return {};
    const QImage::Format format = picture.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const qsizetype stride = qsizetype(picture.width) * (picture.alpha ? 4 : 3);
    QImage wrapped(picture.pixels.data(), picture.width, picture.height, stride, format);
    // Painting from a 32-bit image is the fast path, and the copy owns its pixels.
    return wrapped.convertToFormat(picture.alpha ? QImage::Format_ARGB32_Premultiplied
                                                 : QImage::Format_RGB32);
}

namespace {

// Files are told apart by their bytes, not by where they lie: memory that held
// one file may hold another later.
struct Decoded {
    std::size_t hash;
    std::size_t size;
    QImage image;
};

std::size_t hash_of(std::span<const std::uint8_t> file) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

} // namespace

QImage shared_image_from_png(std::span<const std::uint8_t> file) {
    static std::vector<Decoded> decoded;
    const std::size_t hash = hash_of(file);
    for (const Decoded& d : decoded)
        if (d.hash == hash && d.size == file.size())
            return d.image;
    QImage image = image_from_png(file);
    if (!image.isNull())
        decoded.push_back({hash, file.size(), image});
    return image;
}
