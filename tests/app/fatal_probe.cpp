// fatal_probe MESSAGE: the fatal error box for MESSAGE about the board window,
// as start-up shows it when the board cannot be built, and the exit it ends with.
#include "platform/window.h"

#include <array>

int main(int argc, char** argv) {
    const std::array<const WindowForm*, 0> forms{};
    platform_init(forms, nullptr);
    fatal_error(argc > 1 ? argv[1] : "", "BoardWindow");
}
