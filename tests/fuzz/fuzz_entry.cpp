/*
 * Runs each libFuzzer input through the target's verdict, discarding the result.
 */
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    accepts(data, size);
    return 0;
}
