#pragma once
// Setting up the X11 hot-key backend behind register_hot_key.
#include <cstdint>
#include <functional>

// Where a press of a registered key goes: the receiver handle given at its
// registration, with (identifier, 0).
using HotKeySink =
    std::function<void(std::uintptr_t receiver, std::int32_t first, std::int32_t second)>;

// Starts watching the toolkit's X events for registered keys and hands every
// press to sink, on the interface thread. Call once the application exists.
void set_up_hot_keys(HotKeySink sink);
