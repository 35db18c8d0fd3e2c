#pragma once
// Where a press of a registered hot key goes among the program's windows.
#include <cstdint>

// The hot-key backend's sink (set_up_hot_keys): a press of a registered key
// raises the feedback event of the label it was registered for, the receiver
// being that label's handle (window_handle). A receiver no open window holds,
// or one that is no label, gets nothing.
void route_hot_key(std::uintptr_t receiver, std::int32_t hot_key_id, std::int32_t hot_key_detail);
