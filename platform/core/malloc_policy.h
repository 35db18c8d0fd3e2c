#pragma once
// How the C library's allocator treats the program's memory.

// Large blocks (composited images, sound samples) each get pages of their own
// that go back to the system when freed, whatever thread freed them, so that a
// long run of draws does not leave the heaps at the size of their busiest
// moment. The services whose large blocks come and go with the draws call this
// as they first start one; start-up, whose large blocks are made once, keeps
// the allocator's own way, which is quicker there. Any thread, any number of
// times.
void return_large_blocks_to_system();

// Hands the pages that the heaps hold free back to the system: after a large
// structure of many small blocks has gone, the free space lies between blocks
// still in use, where the heap's own trimming at its top never reaches.
void return_free_memory_to_system();
