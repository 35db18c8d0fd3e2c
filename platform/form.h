#pragma once
// The form schema: a window and its controls described as plain data compiled
// into the program (board/board_form.cpp, preset/preset_form.cpp), with the
// handlers its events run. The platform builds the toolkit's widgets from it
// (platform/window.h has the operations the handlers use on them).
#include <cstdint>
#include <span>
#include <string_view>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// A colour of a form: a fixed one, or the desktop's button-face colour.
struct Colour {
    bool button_face = false;
    Rgb rgb{};
};
inline constexpr Colour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {false, {r, g, b}};
}
inline constexpr Colour button_face{true, {}};

enum class ControlKind { picture_box, transparent_label, label, button, edit_box };
enum class HAlign { left, centre, right };
enum class VAlign { top, middle, bottom };
// How a picture box places its picture: at its own size from the top-left
// corner, or centred (shrunk in proportion when larger than the box).
enum class Placement { top_left, centred };
enum class Pointer { arrow, hand };

struct Font {
    int pixel_height = 0; // character height in pixels; 0 is the desktop's interface font
    int weight = 400;
    bool underline = false;
};

// What assistive technology (a screen reader, voice control) is told of a
// control or a window. Texts are UTF-8 in the source.
enum class AccessibleRole {
    usual,       // what the toolkit tells of the control's kind
    push_button, // a picture box or transparent label whose default action is a left press
    label,       // a transparent label named by the text it shows
    link,        // pressed like a push button; its description is the address it leads to
    none,        // left out of the tree: its words reach the reader some other way, or
                 // nobody is meant to meet it
};

struct Accessible {
    AccessibleRole role = AccessibleRole::usual;
    // Empty: what the control shows (a label's text as far as it shows, a
    // button's text), or for a window its caption.
    std::string_view name{};
    std::string_view description{}; // what the name leaves to say; a link's address
};

struct ControlForm {
    std::string_view name;
    ControlKind kind = ControlKind::label;
    std::string_view parent; // empty: the window's client area, else a picture box's name
    int left = 0, top = 0, width = 0, height = 0;
    std::string_view text; // UTF-8 in the source
    Colour text_colour = rgb(0, 0, 0);
    Colour background = button_face;
    Font font{};
    HAlign halign = HAlign::left;
    VAlign valign = VAlign::top;
    bool word_wrap = false;
    Placement placement = Placement::top_left;
    bool tab_stop = false;
    Pointer pointer = Pointer::arrow;
    Accessible accessible{};
};

enum class EventKind {
    created,    // the window, after its controls exist and before it is first shown
    destroying, // the window is about to be destroyed
    left_press, // left mouse button pressed on a control
    clicked,    // a button was clicked (mouse, or space bar with the focus on it)
    feedback,   // a label's feedback event (the hot-key notification)
};

// What a handler receives: the binding's own value (a card slot, say) and, for a
// feedback event, what the hot-key notification carried: the identifier that
// register_hot_key gave the key, and the notification's second value (0 from
// every backend; the program does not look at it).
struct EventArgs {
    int bound = 0;
    std::int32_t hot_key_id = 0;
    std::int32_t hot_key_detail = 0;
};
using Handler = void (*)(const EventArgs&);

struct Binding {
    std::string_view control; // empty: the window itself
    EventKind event = EventKind::clicked;
    Handler handler = nullptr;
    int bound = 0;
};

struct WindowForm {
    std::string_view name;
    std::string_view caption;              // UTF-8 in the source
    int outer_width = 0, outer_height = 0; // frame and title bar included
    Colour background = button_face;
    bool esc_closes = true;
    // F11 toggles a view of the client area scaled up (or down) to fill the
    // screen the window is on; Esc then returns to the window instead of
    // closing it.
    bool projector_view = false;
    std::span<const ControlForm> controls; // in form order: this order decides stacking and Tab
    std::span<const Binding> bindings;
    Accessible accessible{};
};
