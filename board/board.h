#pragma once
#include "board/board_names.h"
#include "platform/window.h"

#include <string_view>

extern const WindowForm BoardWindow;

// What the forum link opens, and what it tells a screen reader it leads to.
inline constexpr std::string_view forum_address = "https://www.velmora-forum.com/";

void setup_board(const EventArgs& args);
[[noreturn]] void quit_with_board(const EventArgs& args);
void open_forum_page(const EventArgs& args);
