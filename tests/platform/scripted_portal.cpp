// scripted_portal: plays the desktop portal's global shortcuts on the session
// bus, answering as a portal that grants everything does, so that a test can
// send the signals a desktop sends. Prints "ready" once it owns the name,
// then a line per call:
//   register <app id>
//   session <session handle>
//   bind <session handle> <id>|<description>|<preferred trigger> ...
// Reads commands, one a line:
//   activate ours|other <shortcut id> [<activation token>]
// sends Activated for the session the program opened (or another one), and
// answers "sent".
// With "--refuse", every binding is answered with response 2 (refused).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");

struct Shortcut {
    QString id;
    QVariantMap properties;
};

} // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Portal final : public QDBusVirtualObject {
  public:
    explicit Portal(bool refuse) : refuse_(refuse) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        const QString member = call.member();
        const QList<QVariant> args = call.arguments();
        QDBusConnection c = bus;
        if (member == QLatin1String("Register")) {
            say(QStringLiteral("register ") + args.value(0).toString());
            c.send(call.createReply());
            return true;
        }
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(args.size() - 1));
        const QString request = portal_path + QStringLiteral("/request/") + sender +
                                QLatin1Char('/') + options.value("handle_token").toString();
        if (member == QLatin1String("CreateSession")) {
            session_ = portal_path + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                       options.value("session_handle_token").toString();
            say(QStringLiteral("session ") + session_);
            c.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            respond(c, request, 0, {{QStringLiteral("session_handle"), session_}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            QString line = QStringLiteral("bind ") + args.value(0).value<QDBusObjectPath>().path();
            const auto shortcuts = qdbus_cast<QList<Shortcut>>(args.value(1));
            for (const Shortcut& s : shortcuts)
                line += QLatin1Char(' ') + s.id + QLatin1Char('|') +
                        s.properties.value("description").toString() + QLatin1Char('|') +
                        s.properties.value("preferred_trigger").toString();
            say(line);
            c.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            respond(c, request, refuse_ ? 2u : 0u, {});
            return true;
        }
        c.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     member));
        return true;
    }

    void activate(bool ours, const QString& id, const QString& token) {
        QDBusMessage signal = QDBusMessage::createSignal(
            portal_path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        const QString session = ours ? session_ : portal_path + QStringLiteral("/session/1_1/x");
        QVariantMap options;
        if (!token.isEmpty())
            options.insert(QStringLiteral("activation_token"), token);
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << options;
        QDBusConnection::sessionBus().send(signal);
    }

  private:
    static void respond(QDBusConnection& c, const QString& request, uint code,
                        const QVariantMap& results) {
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        c.send(signal);
    }

    bool refuse_;
    QString session_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    const bool refuse = argc > 1 && std::string(argv[1]) == "--refuse";
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(refuse);
    if (!bus.registerVirtualObject(portal_path, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "scripted_portal: cannot take the portal's name\n");
        return 1;
    }
    QSocketNotifier input(0, QSocketNotifier::Read);
    const auto command = [&portal] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("activate"))
            portal.activate(words.value(1) == QLatin1String("ours"), words.value(2),
                            words.value(3));
        say(QStringLiteral("sent"));
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, command);
    say(QStringLiteral("ready"));
    return app.exec();
}
