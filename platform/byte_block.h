#pragma once
// An embedded asset as the program holds it: a 32-bit little-endian 1, a 32-bit
// little-endian length N, then the N bytes of the file. Blocks live in read-only
// data for the whole run, so a ByteBlock is only ever a pointer to its start.
// The generator that writes the blocks and the program that reads them both
// take the layout from here.
#include "platform/little_endian.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

using ByteBlock = const std::uint8_t*;

constexpr std::size_t block_header_size = 8;

// The bytes in front of a file of `length` bytes.
inline std::array<std::uint8_t, block_header_size> block_header(std::uint32_t length) {
    return {1,
            0,
            0,
            0,
            std::uint8_t(length),
            std::uint8_t(length >> 8),
            std::uint8_t(length >> 16),
            std::uint8_t(length >> 24)};
}

// The file held in a block (its N bytes).
inline std::span<const std::uint8_t> block_bytes(ByteBlock block) {
    return {block + block_header_size, read_le32(block + 4)};
}
