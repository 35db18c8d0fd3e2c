// register_hot_key: the identifiers, the system's key and modifier codes turned
// into the toolkit's terms, and every backend the session offers asked to bind
// the chord, each press of it sent to that registration's receiver.
#include "platform/qt/hotkey_qt.h"
#include "platform/hotkey.h"

#include "platform/dbus/shortcuts_portal.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/x11/hotkey_xcb.h"

#include <QKeyCombination>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct HotKeys {
    std::int32_t counter = 0; // registrations attempted, refused ones too
    HotKeySink sink;
    std::vector<std::unique_ptr<HotKeyBackend>> backends;
};

HotKeys& hot_keys() {
    static HotKeys h;
    return h;
}

constexpr std::int32_t first_identifier_base = 33000;

// The program's modifier codes: 0 none, 1 Ctrl, 2 Shift, 3 Ctrl+Shift, 4 Alt,
// 5 Ctrl+Alt, 6 Shift+Alt; any other value is taken as the system's own flags.
constexpr std::uint32_t mod_alt = 1, mod_control = 2, mod_shift = 4, mod_win = 8;

std::uint32_t system_flags(std::int32_t modifier_code) {
    switch (modifier_code) {
    case 0:
        return 0;
    case 1:
        return mod_control;
    case 2:
        return mod_shift;
    case 3:
        return mod_control | mod_shift;
    case 4:
        return mod_alt;
    case 5:
        return mod_control | mod_alt;
    case 6:
        return mod_shift | mod_alt;
    default:
        return static_cast<std::uint32_t>(modifier_code);
    }
}

Qt::KeyboardModifiers toolkit_modifiers(std::uint32_t flags) {
    Qt::KeyboardModifiers held;
    if (flags & mod_control)
        held |= Qt::ControlModifier;
    if (flags & mod_shift)
        held |= Qt::ShiftModifier;
    if (flags & mod_alt)
        held |= Qt::AltModifier;
    if (flags & mod_win)
        held |= Qt::MetaModifier;
    return held;
}

// The system's virtual-key codes as the toolkit's keys; none for a code with
// no key here. The keypad's digits are the digits with the keypad modifier.
std::optional<QKeyCombination> toolkit_key(std::int32_t key_code) {
    if (key_code >= 0x70 && key_code <= 0x87) // F1..F24
        return Qt::Key(Qt::Key_F1 + (key_code - 0x70));
    if (key_code >= '0' && key_code <= '9')
        return Qt::Key(Qt::Key_0 + (key_code - '0'));
    if (key_code >= 'A' && key_code <= 'Z')
        return Qt::Key(Qt::Key_A + (key_code - 'A'));
    if (key_code >= 0x60 && key_code <= 0x69)
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + (key_code - 0x60)));
    struct Named {
        std::int32_t code;
        Qt::Key key;
    };
    static constexpr std::array<Named, 16> named{{
        {0x08, Qt::Key_Backspace},
        {0x09, Qt::Key_Tab},
        {0x0D, Qt::Key_Return},
        {0x13, Qt::Key_Pause},
        {0x1B, Qt::Key_Escape},
        {0x20, Qt::Key_Space},
        {0x21, Qt::Key_PageUp},
        {0x22, Qt::Key_PageDown},
        {0x23, Qt::Key_End},
        {0x24, Qt::Key_Home},
        {0x25, Qt::Key_Left},
        {0x26, Qt::Key_Up},
        {0x27, Qt::Key_Right},
        {0x28, Qt::Key_Down},
        {0x2D, Qt::Key_Insert},
        {0x2E, Qt::Key_Delete},
    }};
    for (const Named& n : named)
        if (n.code == key_code)
            return n.key;
    return std::nullopt;
}

} // namespace

void set_up_hot_keys(HotKeySink sink) {
    HotKeys& h = hot_keys();
    h.sink = std::move(sink);
    if (auto x11 = make_x11_hot_keys())
        h.backends.push_back(std::move(x11));
    // Beside the grab, not instead of it: under XWayland the grab still serves
    // while an X11 window has the keyboard. Where a compositor hands one press
    // to both, the receiver is told twice.
    if (auto portal = make_portal_hot_keys())
        h.backends.push_back(std::move(portal));
}

std::int32_t register_hot_key(std::uintptr_t, std::uintptr_t receiver, std::int32_t modifier_code,
                              std::int32_t key_code, HotKeyName name) {
    HotKeys& h = hot_keys();
    const std::int32_t identifier = first_identifier_base + ++h.counter;
    const std::optional<QKeyCombination> key = toolkit_key(key_code);
    if (!key)
        return 0;
    HotKeyBinding binding{
        QKeyCombination(key->keyboardModifiers() | toolkit_modifiers(system_flags(modifier_code)),
                        key->key()),
        qstring_from_literal(name.id),
        qstring_from_literal(name.description),
    };
    if (binding.id.isEmpty())
        binding.id = QStringLiteral("hot-key-%1").arg(h.counter);
    bool bound = false;
    for (const std::unique_ptr<HotKeyBackend>& backend : h.backends) {
        const auto pressed = [receiver, identifier] {
            if (hot_keys().sink)
                hot_keys().sink(receiver, identifier, 0);
        };
        bound = backend->bind(binding, pressed) || bound;
    }
    return bound ? identifier : 0;
}
