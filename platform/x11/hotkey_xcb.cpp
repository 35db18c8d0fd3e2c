// The system-wide hot key on X11: a passive grab of the key on the root window,
// watched from a native event filter on the interface thread.
#include "platform/x11/hotkey_xcb.h"

#include "platform/x11/xcb_common.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Grab {
    xcb_keycode_t keycode;
    std::uint16_t modifiers; // X modifier mask, lock keys left out
    HotKeyBackend::Pressed pressed;
};

// The toolkit's keys to X keysyms; 0 for a key with no keysym here.
xcb_keysym_t keysym_for(QKeyCombination chord) {
    const int key = chord.key();
    const bool keypad = chord.keyboardModifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return static_cast<xcb_keysym_t>(XK_F1 + (key - Qt::Key_F1));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<xcb_keysym_t>((keypad ? XK_KP_0 : XK_0) + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) // the keymap lists letters lower case
        return static_cast<xcb_keysym_t>(XK_a + (key - Qt::Key_A));
    struct Named {
        Qt::Key key;
        xcb_keysym_t keysym;
    };
    static constexpr std::array<Named, 16> named{{
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Space, XK_space},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next},
        {Qt::Key_End, XK_End},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
    }};
    for (const Named& n : named)
        if (n.key == key)
            return n.keysym;
    return 0;
}

// The keyboard as the server maps it at registration time.
struct KeyboardMap {
    xcb_keycode_t min_keycode = 0;
    int count = 0;
    int per_keycode = 0;
    XcbPtr<xcb_get_keyboard_mapping_reply_t> reply;

    const xcb_keysym_t* keysyms() const { return xcb_get_keyboard_mapping_keysyms(reply.get()); }

    bool keycode_has(xcb_keycode_t keycode, xcb_keysym_t keysym) const {
        const int row = keycode - min_keycode;
        if (row < 0 || row >= count)
            return false;
        for (int col = 0; col < per_keycode; ++col)
            if (keysyms()[row * per_keycode + col] == keysym)
                return true;
        return false;
    }

    // Column by column, so that a key carrying the symbol unshifted wins over
    // one that has it on a shifted level.
    std::optional<xcb_keycode_t> keycode_of(xcb_keysym_t keysym) const {
        for (int col = 0; col < per_keycode; ++col)
            for (int row = 0; row < count; ++row)
                if (keysyms()[row * per_keycode + col] == keysym)
                    return static_cast<xcb_keycode_t>(min_keycode + row);
        return std::nullopt;
    }
};

std::optional<KeyboardMap> read_keyboard_map(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    KeyboardMap map;
    map.min_keycode = setup->min_keycode;
    map.count = setup->max_keycode - setup->min_keycode + 1;
    map.reply.reset(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(map.count)),
        nullptr));
    if (!map.reply)
        return std::nullopt;
    map.per_keycode = map.reply->keysyms_per_keycode;
    return map;
}

// Which of Mod1..Mod5 carries one of the given keysyms; fallback when none does.
// Num Lock, Alt and Super sit wherever the keymap puts them.
std::uint16_t modifier_mask_of(xcb_connection_t* c, const KeyboardMap& map,
                               std::initializer_list<xcb_keysym_t> keysyms,
                               std::uint16_t fallback) {
    XcbPtr<xcb_get_modifier_mapping_reply_t> mods(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!mods)
        return fallback;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mods.get());
    const int per_modifier = mods->keycodes_per_modifier;
    for (int modifier = 3; modifier < 8; ++modifier) // Mod1..Mod5
        for (int i = 0; i < per_modifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * per_modifier + i];
            if (keycode == 0)
                continue;
            for (xcb_keysym_t keysym : keysyms)
                if (map.keycode_has(keycode, keysym))
                    return static_cast<std::uint16_t>(1u << modifier);
        }
    return fallback;
}

std::uint16_t x_modifiers(Qt::KeyboardModifiers held, xcb_connection_t* c, const KeyboardMap& map) {
    std::uint16_t mask = 0;
    if (held & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (held & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (held & Qt::AltModifier)
        mask |= modifier_mask_of(c, map, {XK_Alt_L, XK_Alt_R, XK_Meta_L}, XCB_MOD_MASK_1);
    if (held & Qt::MetaModifier)
        mask |= modifier_mask_of(c, map, {XK_Super_L, XK_Super_R}, XCB_MOD_MASK_4);
    return mask;
}

// The root window of the screen the toolkit shows the windows on: the one
// the display's name gives (":0.1" is the second), as for every X client.
xcb_window_t root_window(xcb_connection_t* c) {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem && screen > 0; --screen)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Relevant modifier bits of an event's state: Shift, Control, Mod1..Mod5 without
// the lock keys (the keyboard group bits above them are dropped too).
std::uint16_t held_modifiers(std::uint16_t event_state, std::uint16_t lock_masks) {
    constexpr std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                       XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                       XCB_MOD_MASK_5;
    return static_cast<std::uint16_t>(event_state & relevant & ~lock_masks);
}

// Grabs the key with every combination of the lock keys, all or nothing.
bool grab_all_variants(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t keycode,
                       std::uint16_t modifiers, std::uint16_t num_lock) {
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (num_lock != 0 && num_lock != XCB_MOD_MASK_LOCK) {
        variants.push_back(num_lock);
        variants.push_back(static_cast<std::uint16_t>(num_lock | XCB_MOD_MASK_LOCK));
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint16_t v : variants)
        cookies.push_back(xcb_grab_key_checked(c, 1, root,
                                               static_cast<std::uint16_t>(modifiers | v), keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::vector<std::uint16_t> granted;
    bool refused = false;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookies[i]));
        if (error)
            refused = true; // BadAccess (10): another client holds it
        else
            granted.push_back(variants[i]);
    }
    if (refused) {
        for (std::uint16_t v : granted)
            xcb_ungrab_key(c, keycode, root, static_cast<std::uint16_t>(modifiers | v));
        xcb_flush(c);
        return false;
    }
    return true;
}

// Sees every X event before the toolkit does. A grabbed key is reported to
// the root window, or, while one of the program's own windows has the focus,
// to that window: either way it is consumed here so that no edit box ever
// gets it.
class XcbHotKeys final : public HotKeyBackend, QAbstractNativeEventFilter {
  public:
    explicit XcbHotKeys(xcb_connection_t* c) : c_(c) { qGuiApp->installNativeEventFilter(this); }
    ~XcbHotKeys() override { qGuiApp->removeNativeEventFilter(this); }

    // The grab has no use for the binding's name.
    bool bind(const HotKeyBinding& binding, Pressed pressed) override {
        const QKeyCombination chord = binding.chord;
        if (xcb_connection_has_error(c_))
            return false;
        const xcb_keysym_t keysym = keysym_for(chord);
        if (keysym == 0)
            return false;
        const std::optional<KeyboardMap> map = read_keyboard_map(c_);
        if (!map)
            return false;
        const std::optional<xcb_keycode_t> keycode = map->keycode_of(keysym);
        if (!keycode)
            return false;
        const xcb_window_t root = root_window(c_);
        if (root == XCB_WINDOW_NONE)
            return false;
        const std::uint16_t num_lock = modifier_mask_of(c_, *map, {XK_Num_Lock}, 0);
        lock_masks_ = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | num_lock);
        const std::uint16_t modifiers = x_modifiers(chord.keyboardModifiers(), c_, *map);
        if (!grab_all_variants(c_, root, *keycode, modifiers, num_lock))
            return false;
        grabs_.push_back({*keycode, modifiers, std::move(pressed)});
        return true;
    }

  private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        const std::uint16_t held = held_modifiers(key->state, lock_masks_);
        // A copy: the handlers run from here may bind again or nest an event loop.
        const std::vector<Grab> grabs = grabs_;
        bool ours = false;
        for (const Grab& g : grabs) {
            if (g.keycode != key->detail || g.modifiers != held)
                continue;
            ours = true;
            if (kind == XCB_KEY_PRESS)
                g.pressed();
        }
        return ours;
    }

    xcb_connection_t* c_;
    std::uint16_t lock_masks_ = XCB_MOD_MASK_LOCK; // plus Num Lock's, once known
    std::vector<Grab> grabs_;
};

} // namespace

std::unique_ptr<HotKeyBackend> make_x11_hot_keys() {
    xcb_connection_t* c = toolkit_x_connection();
    if (!c)
        return nullptr;
    return std::make_unique<XcbHotKeys>(c);
}
