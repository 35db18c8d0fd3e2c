#include "board/board.h"

#include "media/assets.h"
#include "platform/hotkey.h"
#include "platform/shell.h"
#include "preset/preset.h"

#include <string_view>

void setup_board(const EventArgs&) {
    for (const CardSlot& slot : card_slots)
        set_picture({board_window, slot.face_box}, face_image);
    for (const CardSlot& slot : card_slots)
        set_picture({board_window, slot.cover_box}, cover_image);
    // F1, no modifier: key code 112.
    hotkey_id = register_hot_key(window_handle({board_window, ""}),
                                 window_handle({board_window, hotkey_receiver}), 0, 112,
                                 preset_hot_key_name);
}

void quit_with_board(const EventArgs&) {
    end_program(0);
}

void open_forum_page(const EventArgs&) {
    // No browser window is looked for as the request's owner: the desktop's
    // opener takes none.
    open_url(forum_address);
}
