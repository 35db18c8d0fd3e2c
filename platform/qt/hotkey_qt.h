#pragma once
// The hot-key registrations behind register_hot_key: identifiers, the system's
// key and modifier codes in the toolkit's terms, and the backends asked.
#include <cstdint>
#include <functional>

// Where a press of a registered key goes: the receiver handle given at its
// registration, with (identifier, 0).
using HotKeySink = std::function<void(std::uintptr_t receiver, std::int32_t hot_key_id,
                                      std::int32_t hot_key_detail)>;

// Picks the backends the session offers and hands every press to sink, on the
// interface thread. Call once the application exists.
void set_up_hot_keys(HotKeySink sink);
