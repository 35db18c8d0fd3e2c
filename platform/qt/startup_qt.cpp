// Start-up: the toolkit, the program's icon and desktop entry, the hot keys'
// backends, and the checks that must pass before any window is built.
#include "platform/window.h"

#include "platform/core/form_check.h"
#include "platform/qt/accessibility_qt.h"
#include "platform/qt/application_qt.h"
#include "platform/qt/event_loop_qt.h"
#include "platform/qt/hotkey_qt.h"
#include "platform/qt/hotkey_route_qt.h"
#include "platform/qt/png_image_qt.h"
#include "platform/qt/text_codec_qt.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

// Read by the program's own decoder: the toolkit's would first load every image
// format plugin it has, and the libraries behind them, for this one picture.
void set_program_icon(ByteBlock icon) {
    if (!icon)
        return;
    const QImage image = image_from_png(block_bytes(icon));
    if (!image.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace

std::optional<StartFailure> platform_init(std::span<const WindowForm* const> forms, ByteBlock icon,
                                          std::string_view desktop_entry) {
    if (!qApp) {
        start_application();
        install_accessibility();
        // Before any window exists: a Wayland compositor is told it as each
        // window is made. (X11 desktops match windows by their class, which
        // the desktop entry names.)
        QGuiApplication::setDesktopFileName(
            QString::fromUtf8(desktop_entry.data(), qsizetype(desktop_entry.size())));
        hold_quit_during_waits();
        set_program_icon(icon);
        set_up_hot_keys(route_hot_key);
    }
    if (!text_codec_ready())
        return StartFailure{{}, "缺少 GB18030 文本编码转换"};
    return check_forms(forms);
}
