#pragma once
#include "platform/hotkey.h"
#include "platform/window.h"

#include <cstdint>
#include <string_view>

inline constexpr std::string_view preset_window = "PresetWindow";
// The box the operator types the preset into (the board has an 编辑框1 of its own).
inline constexpr std::string_view preset_entry_box = "编辑框1";

// Only the preset window's form binds it; named here once for the form and for
// the tests that find it on the screen.
inline constexpr std::string_view preset_confirm_button = "按钮1";

extern const WindowForm PresetWindow;

// How desktops that list shortcuts in their settings show the preset hot key.
inline constexpr HotKeyName preset_hot_key_name{"open-preset", "打开内定抽奖名单"};

// The preset hot key's identifier: 0 until the board registers F1, then what
// the registration gave (0 when the desktop refused the key).
extern std::int32_t hotkey_id;

// The hot-key receiver's feedback event: (identifier, 0).
void open_preset_on_hot_key(const EventArgs& args);
// The preset window's confirm button.
void confirm_preset(const EventArgs& args);
