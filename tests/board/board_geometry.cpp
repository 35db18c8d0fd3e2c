// Writes where the board's controls sit, as the program's own forms and card
// slot table give them, to a JSON file for the desktop tests' harness: the
// tests find the cards, lists and buttons on the screen from this, not from a
// copy of the numbers.
#include "board/board.h"
#include "preset/preset.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

const ControlForm* row(const WindowForm& form, std::string_view name) {
    for (const ControlForm& c : form.controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The part of a control inside the client area, which starts at 0, 0.
std::string rect(const ControlForm& c) {
    const int left = std::max(c.left, 0);
    const int top = std::max(c.top, 0);
    return "[" + std::to_string(left) + ", " + std::to_string(top) + ", " +
           std::to_string(c.left + c.width - left) + ", " + std::to_string(c.top + c.height - top) +
           "]";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: board_geometry OUT.json\n";
        return 2;
    }
    const CardSlot& first = card_slots.front();
    const ControlForm* face = row(BoardWindow, first.face_box);
    const ControlForm* label = row(BoardWindow, first.prize_label);
    const ControlForm* entries = row(BoardWindow, entry_list);
    const ControlForm* restart = row(BoardWindow, restart_button);
    const ControlForm* link = row(BoardWindow, forum_link);
    const ControlForm* confirm = row(PresetWindow, preset_confirm_button);
    if (!face || !label || !entries || !restart || !link || !confirm) {
        std::cerr << "board_geometry: a control the tests look for is not in the forms\n";
        return 1;
    }
    std::string json = "{\n  \"slots\": {";
    for (const CardSlot& slot : card_slots) {
        json += (slot.number == first.number ? "" : ", ");
        json += "\"" + std::to_string(slot.number) + "\": [" + std::to_string(slot.left) + ", " +
                std::to_string(slot.top) + "]";
    }
    json += "},\n";
    json += "  \"card\": [" + std::to_string(face->width) + ", " + std::to_string(face->height) +
            "],\n";
    json += "  \"label\": " + rect(*label) + ",\n";
    json += "  \"entry_list\": " + rect(*entries) + ",\n";
    json += "  \"restart\": " + rect(*restart) + ",\n";
    json += "  \"forum_link\": " + rect(*link) + ",\n";
    json += "  \"confirm\": " + rect(*confirm) + ",\n";
    json += "  \"preset_outer\": [" + std::to_string(PresetWindow.outer_width) + ", " +
            std::to_string(PresetWindow.outer_height) + "]\n}\n";
    std::ofstream out(argv[1]);
    out << json;
    return out ? 0 : 1;
}
