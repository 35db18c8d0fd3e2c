#pragma once
// How the C library's allocator treats the program's memory.

// Large blocks (decoded frames, composited images, sound samples) each get
// pages of their own that go back to the system when freed, whatever thread
// freed them, so that a long run of draws does not leave the heaps at the
// size of the busiest moment. Call once, before anything else allocates much.
void return_large_blocks_to_system();
