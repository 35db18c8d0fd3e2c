#pragma once
// What every fuzz target provides: a verdict on one input, which the libFuzzer
// entry (fuzz_entry.cpp) and the replay program (replay_main.cpp) both call, so
// that files named ok-* or bad-* in the corpora also pin down whether the code
// accepts them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// True when the code under test accepted the input (decoded it, found it playable).
bool accepts(const std::uint8_t* data, std::size_t size);

// A broken property is a finding: say which, and stop the way a sanitizer does,
// so that libFuzzer saves the input.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}
