#include "board/board.h"
#include "media/assets.h"
#include "platform/large_picture.h"
#include "platform/window.h"
#include "preset/preset.h"

namespace {

const WindowForm* const forms[] = {&BoardWindow, &PresetWindow};

int start_program() {
    // EGGDRAW_APP_ID, the name of the program's desktop entry, comes from the
    // packaging, which names the entry's file by it.
    if (const auto failure = platform_init(forms, program_icon, EGGDRAW_APP_ID))
        fatal_error("载入窗口模板数据段出错!", *failure);
    // The board shown full screen on a projector shows the card pictures drawn
    // larger rather than enlarged.
    add_large_picture(face_image, face_image_large, large_picture_scale);
    add_large_picture(cover_image, cover_image_large, large_picture_scale);
    add_large_picture(smash_animation, smash_animation_large, large_picture_scale);
    if (!open_window(BoardWindow))
        fatal_error("载入启动窗口失败", {BoardWindow.name, {}});
    run_event_loop();
    return 0;
}

} // namespace

int main() {
    return start_program();
}
