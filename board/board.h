#pragma once
#include "board/board_names.h"
#include "platform/window.h"

extern const WindowForm BoardWindow;

void setup_board(const EventArgs& args);
[[noreturn]] void quit_with_board(const EventArgs& args);
void open_forum_page(const EventArgs& args);
