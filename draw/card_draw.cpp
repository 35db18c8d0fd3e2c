#include "board/board_names.h"
#include "draw/draw.h"
#include "draw/pick.h"
#include "media/assets.h"
#include "platform/sound.h"

#include <array>
#include <cstddef>

namespace {

// The card slot's place in the table, or -1 for a number no slot has.
int slot_index(int number) {
    for (std::size_t i = 0; i < card_slots.size(); ++i)
        if (card_slots[i].number == number)
            return static_cast<int>(i);
    return -1;
}

int draws_in_progress = 0;
// The cards whose draw has begun and not yet ended. A press on the egg of one
// of them (a double-click lands its second press in the first draw's wait) is
// the same press again, not a second draw: the card must show one winner.
std::array<bool, card_slots.size()> card_drawing{};

// Counts a draw from its press to its end, and marks its card meanwhile, on
// every way out.
struct DrawInProgress {
    explicit DrawInProgress(std::size_t drawn) : card(drawn) {
        ++draws_in_progress;
        card_drawing[card] = true;
    }
    ~DrawInProgress() {
        --draws_in_progress;
        card_drawing[card] = false;
    }
    DrawInProgress(const DrawInProgress&) = delete;
    DrawInProgress& operator=(const DrawInProgress&) = delete;
    std::size_t card;
};

} // namespace

void run_card_draw(const EventArgs& args) {
    const int index = slot_index(args.bound);
    if (index < 0 || card_drawing[std::size_t(index)] || draws_in_progress >= most_nested_draws)
        return;
    const CardSlot& slot = card_slots[std::size_t(index)];
    const DrawInProgress counted{std::size_t(index)};
    const ControlRef cover{board_window, slot.cover_box};
    const ControlRef prize{board_window, slot.prize_label};

    // A list of only blank lines (an Enter typed into it, a few spaces) has no
    // entry to draw.
    if (text_is_blank({board_window, entry_list})) {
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
    // A list may run to a million lines: its entries, the lines that are not
    // blank, are counted, and only the drawn one is converted.
    ControlRef list{board_window, preset_list};
    if (text_is_blank(list))
        list = {board_window, entry_list};
    const std::size_t n = filled_line_count(list);

    // The entry list can be emptied or blanked during the waits; the card then
    // opens with an empty label rather than reaching outside the list.
    if (n == 0) {
        set_text(prize, Text{});
        return;
    }
    const int r = random_between(1, static_cast<int>(n));
    set_text(prize, filled_line(list, static_cast<std::size_t>(r - 1)));
}
