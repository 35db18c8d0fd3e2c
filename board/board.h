#pragma once
#include "board/board_names.h"
#include "platform/window.h"

#include <string_view>

extern const WindowForm BoardWindow;

// Controls that only the board's form binds; named here once for the form and
// for the tests that find them on the screen.
inline constexpr std::string_view restart_button = "按钮1";
inline constexpr std::string_view forum_link = "透明标签98";

// What the forum link opens, and what it tells a screen reader it leads to.
inline constexpr std::string_view forum_address = "https://www.velmora-forum.com/";

void setup_board(const EventArgs& args);
[[noreturn]] void quit_with_board(const EventArgs& args);
void open_forum_page(const EventArgs& args);
