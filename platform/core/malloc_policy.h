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
