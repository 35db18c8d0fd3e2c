// silent_portal: takes the desktop portal's name on the session bus and never
// answers any call, as a portal that hangs would. Prints "ready" once it owns
// the name, then "call <interface>.<method>" for every call it swallows; runs
// until killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <cstdio>

namespace {

class Silent final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    // Taken, and never replied to.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        std::printf("call %s.%s\n", qPrintable(message.interface()), qPrintable(message.member()));
        std::fflush(stdout);
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Silent silent;
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &silent,
                                   QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "silent_portal: cannot take the portal's name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
