#pragma once
// The board as the handlers name it: its window, the controls they reach and
// the card slot table. Names only, so that the draw and the preset can use
// them while the board's form, which binds their handlers, sits above them.
#include <array>
#include <string_view>

inline constexpr std::string_view board_window = "BoardWindow";

inline constexpr std::string_view entry_list = "编辑框1";
inline constexpr std::string_view preset_list = "编辑框2";
inline constexpr std::string_view hotkey_receiver = "标签1";

// One card of the board: the face box shows the broken egg, the cover box the
// whole egg above it, the prize label the drawn entry.
struct CardSlot {
    int number;
    std::string_view face_box;
    std::string_view cover_box;
    std::string_view prize_label;
    int left, top; // the face box on the board
};

// The one place where the slots are fixed: the board's form builds its card
// controls and their bindings from it. Numbered along the top row from left to
// right, then along the bottom row.
inline constexpr std::array<CardSlot, 6> card_slots{{
    {1, "图片框1", "图片框4", "透明标签1", 0, 40},
    {2, "图片框2", "图片框5", "透明标签2", 378, 40},
    {3, "图片框3", "图片框6", "透明标签3", 756, 40},
    {4, "图片框7", "图片框8", "透明标签4", 0, 256},
    {5, "图片框9", "图片框10", "透明标签5", 378, 256},
    {6, "图片框11", "图片框12", "透明标签6", 756, 256},
}};
