#pragma once
// The few things about a top-level window that only the X server can do.
#include <cstdint>

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the window manager what frame it will put around the native window
// x_window, which is created but not yet mapped, and waits briefly for the
// answer: in the X server's pixels, which on a scaled desktop are not the
// toolkit's. No window manager, no X display, or no answer in time: all zero.
FrameExtents frame_extents_before_map(std::uintptr_t x_window);

// True when the X server's keyboard focus belongs to no window of any client:
// none, the root window, or the pointer's root (keys then go wherever the
// pointer happens to be). False on a display that is not X11.
bool keyboard_focus_unowned();
