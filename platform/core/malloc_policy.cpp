#include "platform/core/malloc_policy.h"

#include <malloc.h>

void return_large_blocks_to_system() {
    // glibc raises its threshold for a block of pages of its own to the size of
    // each such block freed (up to 32 MB), after which blocks of that size come
    // from a heap and stay there once freed; it raises the free space a heap
    // keeps at its top to twice that. Set here, both stay put, at glibc's own
    // starting values: 128 KiB, below a composited card's 320 KiB and a smash
    // sound's 385 KiB.
    static const bool set =
        mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 128 * 1024) == 1;
    (void)set;
}

void return_free_memory_to_system() {
    malloc_trim(0);
}
