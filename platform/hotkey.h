#pragma once
#include <cstdint>
#include <string_view>

// How a desktop that lists the programs' shortcuts in its settings shows one:
// an id that stays the same from run to run, and a description (a UTF-8
// literal of the program's source). Left empty, the key is listed by the order
// of its registration.
struct HotKeyName {
    std::string_view id;
    std::string_view description;
};

// A system-wide hot key. owner is the native handle of the top-level window the
// key belongs to, receiver that of the control whose feedback event is raised
// with (identifier, 0) on every press. modifier_code: 0 none, 1 Ctrl, 2 Shift,
// 3 Ctrl+Shift, 4 Alt, 5 Ctrl+Alt, 6 Shift+Alt. key_code: 112 is F1.
// Returns the new identifier (33000 + registrations attempted), or 0 when the
// desktop refused the key. A desktop that answers later (a Wayland session's
// shortcuts portal) counts as granting it now; a later refusal is silent.
std::int32_t register_hot_key(std::uintptr_t owner, std::uintptr_t receiver,
                              std::int32_t modifier_code, std::int32_t key_code,
                              HotKeyName name = {});
