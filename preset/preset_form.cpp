#include "preset/preset.h"

#include <array>

namespace {

// In form order: the confirm button is stacked on top, and the Tab cycle, read
// from the last control to the first, starts in the entry box.
constexpr std::array<ControlForm, 3> preset_controls{{
    {
        .name = preset_confirm_button,
        .kind = ControlKind::button,
        .parent = "",
        .left = 0,
        .top = 0,
        .width = 32,
        .height = 224,
        .text = "确\r\n\r\n\r\n\r\n定",
        .halign = HAlign::centre,
        .valign = VAlign::middle,
        .word_wrap = true,
        .tab_stop = true,
        .accessible = {.name = "确定"},
    },
    {
        .name = "透明标签5",
        .kind = ControlKind::transparent_label,
        .parent = "",
        .left = 117,
        .top = 0,
        .width = 24,
        .height = 216,
        .text = "内不\r\n定输\r\n抽入\r\n奖内\r\n内容\r\n容就\r\n，会\r\n输从\r\n入另\r\n内一\r\n"
                "容个\r\n只抽\r\n会取\r\n从\r\n这\r\n里\r\n抽\r\n取\r\n",
        .text_colour = rgb(255, 0, 0),
        // Two 12-pixel characters fill the 24 pixels of a line exactly; in the
        // desktop's larger interface font (GNOME's, KDE's) the lines would wrap
        // into one column and read in the wrong order.
        .font = {.pixel_height = 12, .weight = 400},
        .halign = HAlign::left,
        .word_wrap = true,
        // Read line by line it makes no sense; and aloud, in a room the
        // board is shown to, it would tell what the window is for.
        .accessible = {.role = AccessibleRole::none},
    },
    {
        .name = preset_entry_box,
        .kind = ControlKind::edit_box,
        .parent = "",
        .left = 33,
        .top = 0,
        .width = 80,
        .height = 224,
        .text = "",
        .text_colour = rgb(0, 0, 0),
        .background = rgb(255, 255, 255),
        .halign = HAlign::left,
        .tab_stop = true,
        .accessible = {.name = "名单"},
    },
}};

constexpr std::array<Binding, 1> preset_bindings{{
    {.control = preset_confirm_button, .event = EventKind::clicked, .handler = confirm_preset},
}};

} // namespace

const WindowForm PresetWindow{
    .name = preset_window,
    .caption = "",
    .outer_width = 149,
    .outer_height = 253,
    .background = button_face,
    .esc_closes = true,
    .controls = preset_controls,
    .bindings = preset_bindings,
    // Heard in the room as it opens: a name that tells nothing of the preset.
    .accessible = {.name = "输入名单"},
};
