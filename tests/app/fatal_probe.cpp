// fatal_probe MESSAGE: the fatal error box for MESSAGE about the board window,
// as start-up shows it when the board cannot be built, and the exit it ends with.
// fatal_probe --broken-form: start-up's first step with a form whose press is
// bound to a control it does not have, and the box that refuses it.
#include "platform/window.h"

#include <array>
#include <string_view>

namespace {

void handler(const EventArgs&) {}

constexpr std::array<ControlForm, 1> controls{{{.name = "图片框1",
                                                .kind = ControlKind::picture_box,
                                                .parent = "",
                                                .width = 10,
                                                .height = 10,
                                                .text = ""}}};
constexpr std::array<Binding, 1> bindings{
    {{.control = "图片框99", .event = EventKind::left_press, .handler = handler}}};
constexpr WindowForm broken{.name = "Broken",
                            .caption = "",
                            .outer_width = 100,
                            .outer_height = 100,
                            .controls = controls,
                            .bindings = bindings};

} // namespace

int main(int argc, char** argv) {
    const std::string_view arg = argc > 1 ? argv[1] : "";
    if (arg == "--broken-form") {
        const WindowForm* const forms[] = {&broken};
        if (const auto failure = platform_init(forms, nullptr))
            fatal_error("载入窗口模板数据段出错!", *failure);
        return 0;
    }
    const std::array<const WindowForm*, 0> forms{};
    platform_init(forms, nullptr);
    fatal_error(arg, {"BoardWindow", {}});
}
