#include "platform/dbus/session_bus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace {

constexpr char address_variable[] = "DBUS_SESSION_BUS_ADDRESS";
// No transport has this name: a client fails at once, and starts nothing.
constexpr char no_bus[] = "disabled:";

bool address_set_here = false;
// What the program found in its place; null when it was not set.
QByteArray address_found;

} // namespace

QString session_bus_address() {
    const QString given = qEnvironmentVariable(address_variable);
    if (!given.isEmpty())
        return given.startsWith(QLatin1String("autolaunch:")) || given == QLatin1String(no_bus)
                   ? QString()
                   : given;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray socket = runtime + "/bus";
    struct stat st = {};
    if (::stat(socket.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    return QStringLiteral("unix:path=") + QString::fromLocal8Bit(socket);
}

void keep_session_bus_unstarted() {
    if (!session_bus_address().isEmpty() || address_set_here)
        return;
    // An address that only says to start a bus is replaced too.
    address_found = qgetenv(address_variable);
    if (address_found.isNull() && qEnvironmentVariableIsSet(address_variable))
        address_found = QByteArray(""); // set, but empty
    qputenv(address_variable, no_bus);
    address_set_here = true;
}

EnvironmentAsFound::EnvironmentAsFound() {
    if (!address_set_here)
        return;
    if (address_found.isNull())
        qunsetenv(address_variable);
    else
        qputenv(address_variable, address_found);
}

EnvironmentAsFound::~EnvironmentAsFound() {
    if (address_set_here)
        qputenv(address_variable, no_bus);
}
