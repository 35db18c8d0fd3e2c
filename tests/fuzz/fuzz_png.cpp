// PNG decoding of arbitrary bytes: a picture of the size it claims, or a clear
// refusal that leaves the picture empty.
#include "fuzz_target.h"
#include "platform/core/png_decode.h"

bool accepts(const std::uint8_t* data, std::size_t size) {
    DecodedPicture picture;
    picture.width = 5; // a refusal must clear this
    if (!decode_png({data, size}, picture)) {
        require(picture.width == 0 && picture.height == 0 && picture.pixels.empty(),
                "a refused file leaves an empty picture");
        return false;
    }
    require(picture.width > 0 && picture.height > 0, "a picture has pixels");
    require(std::uint64_t(picture.width) * std::uint64_t(picture.height) <= max_png_pixels,
            "within the pixel cap");
    const std::size_t channels = picture.alpha ? 4 : 3;
    require(picture.pixels.size() ==
                std::size_t(picture.width) * std::size_t(picture.height) * channels,
            "rows without padding, 8 bits a channel");
    return true;
}
