// Global shortcuts through the desktop portal: register the program's app id,
// open a session, bind the shortcuts, and turn each Activated signal for one
// of them into its press. Every request is sent without waiting; an error or a
// refusal at any step ends the attempt without a word, and the portal's answer
// never holds up the board.
#include "platform/dbus/shortcuts_portal.h"

#include "platform/dbus/session_bus.h"
#include "platform/wayland/wayland_socket.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace shortcuts_portal {

// One entry of BindShortcuts' a(sa{sv}).
struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

} // namespace shortcuts_portal

Q_DECLARE_METATYPE(shortcuts_portal::Shortcut)

namespace shortcuts_portal {
namespace {

const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcuts_interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString request_interface = QStringLiteral("org.freedesktop.portal.Request");
const QString registry_interface = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString connection_name = QStringLiteral("eggdraw-shortcuts");

bool wayland_session() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           wayland_display_reachable();
}

// The trigger the desktop is asked to prefer, in the portal's notation
// (modifiers, then the key's keysym name); empty where this names no key, and
// the desktop lets the user choose one.
QString preferred_trigger(QKeyCombination chord) {
    const int key = chord.key();
    const Qt::KeyboardModifiers held = chord.keyboardModifiers();
    QString name;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        name = QChar(char16_t(u'a' + (key - Qt::Key_A)));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        name = (held & Qt::KeypadModifier ? QStringLiteral("KP_") : QString()) +
               QChar(char16_t(u'0' + (key - Qt::Key_0)));
    if (name.isEmpty())
        return {};
    QString modifiers;
    if (held & Qt::ControlModifier)
        modifiers += QLatin1String("CTRL+");
    if (held & Qt::AltModifier)
        modifiers += QLatin1String("ALT+");
    if (held & Qt::ShiftModifier)
        modifiers += QLatin1String("SHIFT+");
    if (held & Qt::MetaModifier)
        modifiers += QLatin1String("LOGO+");
    return modifiers + name;
}

struct Binding {
    Shortcut shortcut;
    HotKeyBackend::Pressed pressed;
};

class PortalHotKeys final : public QObject, public HotKeyBackend {
    Q_OBJECT
  public:
    explicit PortalHotKeys(QString address) : address_(std::move(address)) {}

    // The bindings made while the program starts go to the desktop together,
    // once the event loop runs: asking is one round of requests per run.
    bool bind(const HotKeyBinding& binding, Pressed pressed) override {
        if (asked_)
            return false;
        QVariantMap properties{{QStringLiteral("description"), binding.description}};
        if (const QString trigger = preferred_trigger(binding.chord); !trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        bindings_.push_back({{binding.id, properties}, std::move(pressed)});
        if (bindings_.size() == 1)
            QTimer::singleShot(0, this, &PortalHotKeys::start);
        return true;
    }

  private slots:
    void after_register() { create_session(); }
    void after_register_failed() { create_session(); }

    void session_created(uint response, const QVariantMap& results) {
        forget_request();
        if (response != 0) // 1: the user cancelled, 2: refused
            return;
        // A string in the portal's description, an object path from some.
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                        : handle.toString();
        if (!session_.isEmpty())
            bind_shortcuts();
    }

    void shortcuts_bound(uint, const QVariantMap&) { forget_request(); }

    void request_sent() {}
    void request_failed() { forget_request(); }

    void activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                   const QVariantMap& options) {
        if (session_.isEmpty() || session.path() != session_)
            return;
        for (const Binding& b : std::vector<Binding>(bindings_)) {
            if (b.shortcut.id != id)
                continue;
            // The desktop's leave to take the keyboard, for the window this
            // press opens or brings forward; the toolkit's Wayland plugin reads
            // it at activation. Not left behind for anything started later.
            const QByteArray token =
                options.value(QStringLiteral("activation_token")).toByteArray();
            const bool use_token = !token.isEmpty() && QGuiApplication::platformName() == "wayland";
            if (use_token)
                qputenv("XDG_ACTIVATION_TOKEN", token);
            b.pressed();
            if (use_token)
                qunsetenv("XDG_ACTIVATION_TOKEN");
        }
    }

  private:
    void start() {
        asked_ = true;
        bus_.emplace(QDBusConnection::connectToBus(address_, connection_name));
        if (!bus_->isConnected())
            return;
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
        // The portal keeps bindings per application; a portal without the
        // registry, or without the installed desktop entry of that name,
        // refuses, and the bindings are kept under the session instead.
        const QString app_id = QGuiApplication::desktopFileName();
        if (app_id.isEmpty()) {
            create_session();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            portal_service, portal_path, registry_interface, QStringLiteral("Register"));
        call << app_id << QVariantMap{};
        bus_->callWithCallback(call, this, SLOT(after_register()), SLOT(after_register_failed()));
    }

    // A request answers through its own object, whose path the portal derives
    // from our bus name and the token: listened to before the call is made.
    QString await_request(const char* answer) {
        const QString token = QStringLiteral("eggdraw_%1").arg(++requests_);
        QString sender = bus_->baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        request_path_ =
            portal_path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        request_answer_ = answer;
        bus_->connect(portal_service, request_path_, request_interface, QStringLiteral("Response"),
                      this, answer);
        return token;
    }

    void forget_request() {
        if (request_path_.isEmpty())
            return;
        bus_->disconnect(portal_service, request_path_, request_interface,
                         QStringLiteral("Response"), this, request_answer_);
        request_path_.clear();
    }

    void create_session() {
        const QString token = await_request(SLOT(session_created(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(
            portal_service, portal_path, shortcuts_interface, QStringLiteral("CreateSession"));
        call << QVariantMap{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("session_handle_token"), QStringLiteral("eggdraw")}};
        // A portal without global shortcuts answers with an error.
        bus_->callWithCallback(call, this, SLOT(request_sent()), SLOT(request_failed()));
    }

    void bind_shortcuts() {
        bus_->connect(portal_service, portal_path, shortcuts_interface, QStringLiteral("Activated"),
                      this, SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        QList<Shortcut> shortcuts;
        for (const Binding& b : bindings_)
            shortcuts.push_back(b.shortcut);
        const QString token = await_request(SLOT(shortcuts_bound(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(
            portal_service, portal_path, shortcuts_interface, QStringLiteral("BindShortcuts"));
        call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
             << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
        bus_->callWithCallback(call, this, SLOT(request_sent()), SLOT(request_failed()));
    }

    QString address_;
    std::optional<QDBusConnection> bus_;
    std::vector<Binding> bindings_;
    bool asked_ = false;
    int requests_ = 0;
    QString request_path_;
    const char* request_answer_ = nullptr;
    QString session_;
};

} // namespace
} // namespace shortcuts_portal

std::unique_ptr<HotKeyBackend> make_portal_hot_keys() {
    using namespace shortcuts_portal;
    if (!wayland_session())
        return nullptr;
    QString address = session_bus_address();
    if (address.isEmpty())
        return nullptr;
    return std::make_unique<PortalHotKeys>(std::move(address));
}

#include "shortcuts_portal.moc"
