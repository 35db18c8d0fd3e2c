#include "platform/core/malloc_policy.h"

#include <malloc.h>

void return_large_blocks_to_system() {
    // glibc raises its threshold for a block of pages of its own to the size of
    // each such block freed (up to 32 MB), after which blocks of that size come
    // from a heap and stay there once freed. A threshold set here stays put:
    // 128 KiB, glibc's own starting value, below a composited card's 320 KiB
    // and a smash sound's 385 KiB.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
