#pragma once
// The program's media, built into it as byte blocks (see platform/byte_block.h).
#include <cstdint>

extern const std::uint8_t face_image[];      // PNG, the broken egg with the gift box
extern const std::uint8_t cover_image[];     // PNG, the whole egg with the hammer
extern const std::uint8_t smash_animation[]; // GIF89a, ten frames
extern const std::uint8_t smash_sound[];     // WAV, PCM 16-bit stereo 24000 Hz
extern const std::uint8_t program_icon[];    // PNG, 64 x 64 RGBA, for the title bar and taskbar
// The card pictures and the animation drawn larger (the same shapes with finer
// edges), for the board shown full screen on a big screen. Twice the size is
// sharp on a 1920 x 1080 screen and keeps a draw's decoding cheap there; at
// three times a lone draw took half as much CPU again.
inline constexpr int large_picture_scale = 2;
extern const std::uint8_t face_image_large[];      // PNG, 756 x 432 (378 x 216 times 2)
extern const std::uint8_t cover_image_large[];     // PNG, 756 x 432
extern const std::uint8_t smash_animation_large[]; // GIF89a, ten frames, 756 x 432
