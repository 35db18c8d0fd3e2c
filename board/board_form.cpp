// The board window as data: every control in the form's order, which decides
// stacking (earlier lies higher) and the Tab cycle (read from last to first).
#include "board/board.h"

#include "draw/draw.h"
#include "preset/preset.h"

#include <algorithm>
#include <array>

namespace {

constexpr Colour yellow = rgb(255, 255, 0);
constexpr Colour teal = rgb(0, 128, 128);
constexpr Colour blue = rgb(0, 0, 255);
constexpr Colour red = rgb(255, 0, 0);

constexpr const CardSlot& slot(int number) {
    return card_slots[std::size_t(number - 1)];
}

// Each egg is named for assistive technology by its slot's number: "金蛋 1" to
// "金蛋 6".
constexpr std::string_view egg_word = "金蛋 ";
static_assert(card_slots.size() < 10, "one digit numbers the eggs");
constexpr auto egg_names = [] {
    std::array<std::array<char, egg_word.size() + 1>, card_slots.size()> names{};
    for (std::size_t i = 0; i < card_slots.size(); ++i) {
        std::copy(egg_word.begin(), egg_word.end(), names[i].begin());
        names[i][egg_word.size()] = char('0' + card_slots[i].number);
    }
    return names;
}();

constexpr std::string_view egg_name(const CardSlot& slot) {
    const auto& name = egg_names[std::size_t(&slot - card_slots.data())];
    return {name.data(), name.size()};
}

// The three controls of a card slot, where the card slot table puts them.
constexpr ControlForm face_box(const CardSlot& slot, Colour background, Placement placement) {
    return {.name = slot.face_box,
            .kind = ControlKind::picture_box,
            .parent = "",
            .left = slot.left,
            .top = slot.top,
            .width = 378,
            .height = 216,
            .text = "",
            .background = background,
            .placement = placement};
}

constexpr ControlForm cover_box(const CardSlot& slot) {
    return {.name = slot.cover_box,
            .kind = ControlKind::picture_box,
            .parent = slot.face_box,
            .left = 0,
            .top = 0,
            .width = 378,
            .height = 216,
            .text = "",
            .background = button_face,
            .placement = Placement::centred,
            .accessible = {.role = AccessibleRole::push_button,
                           .name = egg_name(slot),
                           .description = "砸开金蛋，抽出一项"}};
}

constexpr ControlForm prize_label(const CardSlot& slot) {
    return {.name = slot.prize_label,
            .kind = ControlKind::transparent_label,
            .parent = slot.face_box,
            .left = 133,
            .top = 95,
            .width = 100,
            .height = 49,
            .text = "",
            .text_colour = blue,
            .font = {.pixel_height = 15, .weight = 700},
            .halign = HAlign::centre,
            .valign = VAlign::middle,
            .word_wrap = true,
            // A screen reader speaks the drawn entry as the card opens.
            .accessible = {.role = AccessibleRole::label}};
}

constexpr ControlForm edit_box(std::string_view name, int left, int top, int width, int height,
                               Accessible accessible) {
    return {.name = name,
            .kind = ControlKind::edit_box,
            .parent = "",
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .text = "",
            .background = yellow,
            .tab_stop = true,
            .accessible = accessible};
}

constexpr ControlForm board_controls[] = {
    {.name = forum_link,
     .kind = ControlKind::transparent_label,
     .parent = "",
     .left = 512,
     .top = 483,
     .width = 96,
     .height = 24,
     .text = "进入Velmora论坛",
     .text_colour = blue,
     .font = {.pixel_height = 12, .weight = 400, .underline = true},
     .halign = HAlign::left,
     .valign = VAlign::middle,
     .pointer = Pointer::hand,
     .accessible = {.role = AccessibleRole::link, .description = forum_address}},
    face_box(slot(6), teal, Placement::centred),
    cover_box(slot(6)),
    prize_label(slot(6)),
    face_box(slot(5), teal, Placement::centred),
    cover_box(slot(5)),
    prize_label(slot(5)),
    face_box(slot(4), teal, Placement::centred),
    cover_box(slot(4)),
    prize_label(slot(4)),
    {.name = "透明标签65",
     .kind = ControlKind::transparent_label,
     .parent = "",
     .left = 733,
     .top = 556,
     .width = 160,
     .height = 40,
     .text = "内定抽奖内容\r\n输入内容只会从这里抽取\r\n不输入内容就会从另一个抽取\r\n",
     .text_colour = red,
     .halign = HAlign::centre,
     .valign = VAlign::middle,
     .word_wrap = true,
     // Off the board like the preset list it tells of.
     .accessible = {.role = AccessibleRole::none}},
    {.name = "透明标签654",
     .kind = ControlKind::transparent_label,
     .parent = "",
     .left = 1224,
     .top = 47,
     .width = 16,
     .height = 331,
     .text = "这\r\n\r\n里\r\n\r\n输\r\n\r\n入\r\n\r\n抽\r\n\r\n奖\r\n\r\n内\r\n\r\n容\r\n\r\n，\r"
             "\n\r\n"
             "一\r\n\r\n行\r\n\r\n为\r\n\r\n一\r\n\r\n个",
     .text_colour = red,
     // Fourteen characters with a blank line between each fill the 331 pixels
     // at 12 pixels a line: the desktop's larger interface font (GNOME's, KDE's)
     // would cut off the last ones.
     .font = {.pixel_height = 12, .weight = 400},
     .halign = HAlign::centre,
     .valign = VAlign::middle,
     .word_wrap = true,
     // Its words reach a screen reader as the entry list's description.
     .accessible = {.role = AccessibleRole::none}},
    {.name = hotkey_receiver,
     .kind = ControlKind::label,
     .parent = "",
     .left = 608,
     .top = 656,
     .width = 80,
     .height = 24,
     .text = "标签",
     .accessible = {.role = AccessibleRole::none}},
    {.name = restart_button,
     .kind = ControlKind::button,
     .parent = "",
     .left = -64,
     .top = 0,
     .width = 1200,
     .height = 40,
     .text = " 重            开",
     .font = {.pixel_height = 37, .weight = 400},
     .halign = HAlign::centre,
     .valign = VAlign::middle,
     .tab_stop = true,
     // The spaces that stretch the two characters across the button are not read.
     .accessible = {.name = "重开", .description = "六个金蛋全部放回"}},
    // Tab reaches the preset list off the board: it is named, but tells nothing
    // of what it is for, as nothing on screen does.
    edit_box(preset_list, 765, 597, 80, 117, {.name = "文本"}),
    edit_box(entry_list, 1136, 0, 88, 496,
             {.name = "抽奖内容，一行一个", .description = "这里输入抽奖内容，一行为一个"}),
    cover_box(slot(3)),
    cover_box(slot(2)),
    cover_box(slot(1)),
    prize_label(slot(3)),
    prize_label(slot(2)),
    prize_label(slot(1)),
    face_box(slot(3), rgb(0, 255, 0), Placement::top_left),
    face_box(slot(2), rgb(0, 128, 0), Placement::top_left),
    face_box(slot(1), teal, Placement::centred),
};

// The window's and the fixed controls' bindings, then a press on each card
// slot's cover box.
constexpr auto board_bindings = [] {
    std::array<Binding, 5 + card_slots.size()> bindings{{
        {.control = "", .event = EventKind::created, .handler = setup_board},
        {.control = "", .event = EventKind::destroying, .handler = quit_with_board},
        {.control = restart_button, .event = EventKind::clicked, .handler = reset_board},
        {.control = hotkey_receiver,
         .event = EventKind::feedback,
         .handler = open_preset_on_hot_key},
        {.control = forum_link, .event = EventKind::left_press, .handler = open_forum_page},
    }};
    for (std::size_t i = 0; i < card_slots.size(); ++i)
        bindings[5 + i] = {.control = card_slots[i].cover_box,
                           .event = EventKind::left_press,
                           .handler = run_card_draw,
                           .bound = card_slots[i].number};
    return bindings;
}();

} // namespace

const WindowForm BoardWindow{
    .name = board_window,
    .caption = "",
    .outer_width = 1244,
    .outer_height = 533,
    .background = yellow,
    .esc_closes = true,
    // In front of a room, on a projector: a reflex Esc there leaves the view
    // and keeps the typed lists.
    .projector_view = true,
    .controls = board_controls,
    .bindings = board_bindings,
    .accessible = {.name = "砸金蛋抽奖"},
};
