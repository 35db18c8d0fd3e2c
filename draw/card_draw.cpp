#include "board/board_names.h"
#include "draw/draw.h"
#include "draw/pick.h"
#include "media/assets.h"
#include "platform/sound.h"

namespace {

const CardSlot* slot_numbered(int number) {
    for (const CardSlot& slot : card_slots)
        if (slot.number == number)
            return &slot;
    return nullptr;
}

} // namespace

void run_card_draw(const EventArgs& args) {
    const CardSlot* slot = slot_numbered(args.bound);
    if (slot == nullptr)
        return;
    const ControlRef cover{board_window, slot->cover_box};
    const ControlRef prize{board_window, slot->prize_label};

    if (text_is_empty({board_window, entry_list})) {
        show_message("请输入抽奖内容", "信息：");
        return;
    }

    set_picture(cover, smash_animation);
    wait_handling_events(200);
    play_sound(smash_sound, false);
    wait_handling_events(1200);

    // From here on no event is handled: nothing can reseed between our reseed
    // and our pick, and no other handler sees the card half opened.
    set_visible(cover, false);
    reseed_from_clock();
    // A list may run to a million lines: its lines are counted, and only the
    // drawn one is converted.
    ControlRef list{board_window, preset_list};
    if (text_is_empty(list))
        list = {board_window, entry_list};
    const std::size_t n = line_count(list);

    // The entry list can be emptied during the waits; the card then opens
    // with an empty label rather than reaching outside the list.
    if (n == 0) {
        set_text(prize, Text{});
        return;
    }
    const int r = random_between(1, static_cast<int>(n));
    set_text(prize, line_text(list, static_cast<std::size_t>(r - 1)));
}
