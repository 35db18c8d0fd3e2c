#pragma once
// Windows built from forms, and the operations the program's handlers use on them.
//
// A form is plain data compiled into the program (board/board_form.cpp,
// preset/preset_form.cpp). The platform builds the toolkit's widgets from it;
// the program only ever reaches a control through (window name, control name)
// and touches nothing but its text, picture and visibility.
#include "platform/byte_block.h"
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// A control by the name of its window's form and its own name (empty: the
// window itself). Names are all a handler needs, so the handlers can name a
// window whose form binds them.
struct ControlRef {
    std::string_view window;
    std::string_view name;
};

// Why start-up cannot go on, for the lines under the fatal error box's message:
// the window concerned (empty when none is) and what is wrong (UTF-8; empty
// when there is nothing more to say).
struct StartFailure {
    std::string_view window;
    std::string reason;
};

// Prepares the toolkit, with icon (a block holding a PNG file; none when null)
// as every window's icon and desktop_entry (the name of the program's desktop
// entry without ".desktop"; none when empty) as the name by which a Wayland
// compositor and task managers match the windows to the menu entry and its
// icon; checks that the program's texts can be converted, and checks every
// form (platform/core/form_check.h). Nothing when all is ready; otherwise what
// stops the start. With no display to show windows on, it says so in one line
// on the standard error and ends the program with -1 itself: there is nowhere
// to show the fatal error box.
std::optional<StartFailure> platform_init(std::span<const WindowForm* const> forms, ByteBlock icon,
                                          std::string_view desktop_entry = {});

// Builds the window from its form, runs its created event, then shows it
// centred by its outer size. When the window is already open it is brought
// forward (restored if minimised) with its contents kept; when its destruction
// is pending it is destroyed now and built anew. False: it could not be built.
bool open_window(const WindowForm& form);

// Marks the window as about to go and queues its destruction; returns at once.
void destroy_window(const WindowForm& form);

// The one event loop; returns only when the toolkit is asked to quit.
void run_event_loop();

// Handles every event as it arrives for ms milliseconds, nested handlers
// included, and returns only when the time has passed. A quit request stays in
// the queue. Blocks in the event dispatcher while nothing happens.
void wait_handling_events(int ms);

// Releases the platform (stopping every sound) and ends the process at once.
[[noreturn]] void end_program(int exit_code);

// The fatal error box (caption "错误") with the message and, below it, the
// window concerned and the reason; then end_program(-1). All texts are UTF-8.
[[noreturn]] void fatal_error(std::string_view message, const StartFailure& failure);

// A message box with one OK button and no icon, modal for the whole program.
// Both texts are UTF-8 literals of the program.
void show_message(std::string_view text, std::string_view caption);

// Control properties. A text a control cannot give counts as empty.
Text get_text(ControlRef control);
void set_text(ControlRef control, const Text& text);
void set_picture(ControlRef control, ByteBlock block);
void set_visible(ControlRef control, bool visible);

// A control's text asked about without converting it whole, for lists of a
// million lines. Its lines are those of get_text(control): each piece that ends
// at a CR LF, then the rest after the last CR LF; its filled lines are those
// that are not blank (is_blank_line, platform/text.h), each with exactly the
// bytes it has in the whole text, spaces around it included.
// text_is_blank(control): the text has no filled line.
bool text_is_blank(ControlRef control);
std::size_t filled_line_count(ControlRef control);
// Filled line index, from 0, converted alone; empty past the last one.
Text filled_line(ControlRef control, std::size_t index);

// The native handle of a window (empty name) or of one of its controls; 0 when
// it has none.
std::uintptr_t window_handle(ControlRef control);
