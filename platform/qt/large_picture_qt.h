#pragma once
// The large pictures the program handed over (platform/large_picture.h), for
// the picture boxes to look up.
#include "platform/byte_block.h"

#include <cstdint>
#include <optional>
#include <span>

struct LargePicture {
    std::span<const std::uint8_t> file;
    int scale;
};

// The large picture for a block; none for a block that has none.
std::optional<LargePicture> large_picture_of(ByteBlock picture);
