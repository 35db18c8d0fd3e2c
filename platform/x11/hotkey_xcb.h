#pragma once
// The X11 hot-key backend: a passive grab on the root window, watched from a
// native event filter on the interface thread.
#include "platform/qt/hotkey_backend.h"

#include <memory>

// Null when the toolkit has no X connection (Wayland, offscreen).
std::unique_ptr<HotKeyBackend> make_x11_hot_keys();
