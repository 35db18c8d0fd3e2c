#include "platform/shell.h"

#include "platform/dbus/session_bus.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void open_url(std::string_view url) {
    // The desktop's own way: its opener, started detached with the program's
    // environment as the program found it, or the portal inside a sandbox.
    // Whether a browser could open it is not asked.
    const EnvironmentAsFound as_found;
    QDesktopServices::openUrl(
        QUrl(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode));
}
