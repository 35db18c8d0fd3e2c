#pragma once
// The hot-key backend of a Wayland session: the desktop portal's global
// shortcuts, asked over the session bus without waiting for any answer.
#include "platform/qt/hotkey_backend.h"

#include <memory>

// Null outside a Wayland session, or with no session bus to ask: nothing is
// started to provide one.
std::unique_ptr<HotKeyBackend> make_portal_hot_keys();
