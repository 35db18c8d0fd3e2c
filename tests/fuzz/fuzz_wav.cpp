// The WAV checks and chunk walk on arbitrary blocks. The block sits in a heap
// allocation of exactly its size, so AddressSanitizer sees any read past it.
#include "fuzz_target.h"
#include "platform/byte_block.h"
#include "platform/core/wav.h"

#include <cstring>
#include <memory>

bool accepts(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu)
        return false;
    // Laid out as the program holds its assets.
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[block_header_size + size]);
    const auto head = block_header(std::uint32_t(size));
    std::memcpy(block.get(), head.data(), head.size());
    if (size > 0)
        std::memcpy(block.get() + head.size(), data, size);
    const std::span<const std::uint8_t> file = block_bytes(block.get());

    WavInfo info;
    info.channels = 7; // must survive a refusal untouched
    if (!parse_wav(file, info)) {
        require(info.channels == 7 && info.samples.empty(), "a refused file leaves info alone");
        return false;
    }
    require(info.channels >= 1 && info.channels <= 32, "channel count a server takes");
    require(info.rate >= 1 && info.rate <= 384000, "rate a server takes");
    unsigned sample_bytes = 0;
    switch (info.format) {
    case SampleFormat::u8:
        sample_bytes = 1;
        break;
    case SampleFormat::s16le:
        sample_bytes = 2;
        break;
    case SampleFormat::s24le:
        sample_bytes = 3;
        break;
    case SampleFormat::s32le:
    case SampleFormat::f32le:
        sample_bytes = 4;
        break;
    }
    require(info.frame_bytes == info.channels * sample_bytes, "frame size fits the format");
    require(!info.samples.empty() && info.samples.size() % info.frame_bytes == 0,
            "whole frames, at least one");
    require(info.samples.data() >= file.data() + 12 &&
                info.samples.data() + info.samples.size() <= file.data() + file.size(),
            "samples inside the file");
    // Touch every sample byte, as playback reads them.
    unsigned sum = 0;
    for (std::uint8_t b : info.samples)
        sum += b;
    volatile unsigned sink = sum;
    (void)sink;
    return true;
}
