#include "platform/qt/application_qt.h"

#include "platform/dbus/session_bus.h"
#include "platform/wayland/wayland_socket.h"
#include "platform/window.h"
#include "platform/x11/display_xcb.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string quoted_variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? '"' + std::string(value) + '"' : std::string();
}

// Which display could not be opened, for the line that says so.
std::string displays_not_opened() {
    const std::string x = quoted_variable("DISPLAY");
    const std::string wayland = quoted_variable("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty())
        return "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (wayland.empty())
        return "cannot open X display " + x;
    if (x.empty())
        return "cannot open Wayland display " + wayland;
    return "cannot open X display " + x + " or Wayland display " + wayland;
}

} // namespace

void start_application() {
    // The program takes no command line; the toolkit gets a fixed one. The
    // platform goes to the toolkit on it rather than through the environment,
    // which the browser the forum link starts would inherit.
    static char name[] = "eggdraw";
    static char platform_option[] = "-platform";
    static char xcb[] = "xcb";
    static char wayland[] = "wayland";
    static char* argv[] = {name, platform_option, nullptr, nullptr};
    static int argc = 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (x_display_reachable()) {
            argv[2] = xcb;
        } else if (wayland_display_reachable()) {
            argv[2] = wayland;
        } else {
            // Without a display there is nowhere to show the fatal error box.
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                         displays_not_opened().c_str());
            end_program(-1);
        }
        argc = 3;
    }
    keep_session_bus_unstarted();
    new QApplication(argc, argv);
}
