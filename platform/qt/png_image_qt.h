#pragma once
// PNG pictures as the toolkit paints them, read by the program's own decoder
// rather than the toolkit's image plugins.
#include <QImage>

#include <cstdint>
#include <span>

// The picture in a PNG file as a 32-bit image (premultiplied when it has
// alpha); a null image for anything decode_png refuses.
QImage image_from_png(std::span<const std::uint8_t> file);

// The same, decoded once for each distinct file: every later call with the
// same bytes gets the image the first one made, pixels shared. Interface
// thread only.
QImage shared_image_from_png(std::span<const std::uint8_t> file);
