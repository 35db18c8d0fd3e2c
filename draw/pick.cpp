#include "draw/pick.h"

#include "platform/clock.h"

namespace {
// Only the interface thread draws; nothing else touches these.
std::uint32_t g_seed_offset = 0;
std::uint32_t g_state = 0;

// How many values one generator result takes.
constexpr std::uint64_t result_values = 32768;
} // namespace

void generator_seed(std::uint32_t value) {
    g_state = value;
}

int generator_next() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

int random_between(int low, int high) {
    if (low == high)
        return low;
    const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1u;
    // One result gives 32768 values; a wider range reads several as the digits
    // of one number. The values past the last whole multiple of span would make
    // the low numbers likelier than the rest (with 20,000 numbers, the first
    // 12,768 twice as likely): draw again there.
    int digits = 0;
    std::uint64_t values = 1;
    for (; values < span; values *= result_values)
        ++digits;
    const std::uint64_t even_end = values - values % span;
    std::uint64_t x = 0;
    do {
        x = 0;
        for (int i = 0; i < digits; ++i)
            x = x * result_values + static_cast<std::uint64_t>(generator_next());
    } while (x >= even_end);
    return low + static_cast<int>(x % span);
}

void reseed_from_tick(std::uint32_t t) {
    const std::uint32_t seed = t + g_seed_offset;
    g_seed_offset += (seed & 0xFFu) + 100u;
    generator_seed(seed);
}

void reseed_from_clock() {
    reseed_from_tick(tick_count());
}

std::uint32_t seed_offset() {
    return g_seed_offset;
}

void set_seed_offset(std::uint32_t value) {
    g_seed_offset = value;
}
