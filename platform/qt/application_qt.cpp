#include "platform/qt/application_qt.h"

#include "platform/dbus/session_bus.h"
#include "platform/wayland/wayland_socket.h"
#include "platform/window.h"
#include "platform/x11/display_xcb.h"

#include <QApplication>
#include <QVersionNumber>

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

// Qt's X11 plugin follows the X server's input devices through XInput 2 and
// rebuilds its list of them whenever a device comes or goes: a presenter's
// dongle, a Bluetooth mouse, a second master pointer. Qt 6.8 (Debian 13) dies
// in that rebuild (SIGSEGV when a master pointer is removed, or a device
// changes while it is not attached to one). Qt 6.4 (Debian 12) survives the
// same and keeps XInput 2; the versions between are untried and treated like
// 6.8, as are later ones until one is known to survive. Nothing on the board
// needs XInput 2: without it the plugin reads the core protocol's pointer and
// key events, the wheel as buttons 4 and 5, and the X server turns touch and
// pen into pointer events. The plugin reads its switch once, as it opens its X
// connection; the switch leaves the environment right after, so nothing the
// program starts (the forum link's browser) inherits it. A switch the user set
// already is left as it is.
class WithoutXInput2WhileStarting {
  public:
    WithoutXInput2WhileStarting()
        : set_(!qEnvironmentVariableIsSet(switch_) && toolkit_loses_devices()) {
        if (set_)
            qputenv(switch_, "1");
    }
    ~WithoutXInput2WhileStarting() {
        if (set_)
            qunsetenv(switch_);
    }
    WithoutXInput2WhileStarting(const WithoutXInput2WhileStarting&) = delete;
    WithoutXInput2WhileStarting& operator=(const WithoutXInput2WhileStarting&) = delete;

  private:
    static bool toolkit_loses_devices() {
        return QVersionNumber::fromString(QLatin1String(qVersion())) >= QVersionNumber(6, 5);
    }

    static constexpr const char* switch_ = "QT_XCB_NO_XI2";
    const bool set_;
};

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
    const WithoutXInput2WhileStarting without_xinput2;
    new QApplication(argc, argv);
}
