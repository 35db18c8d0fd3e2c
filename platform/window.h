#pragma once
// Windows built from forms (platform/form.h), and the operations the program's
// handlers use on them. The program only ever reaches a control through
// (window name, control name) and touches nothing but its text, picture and
// visibility.
#include "platform/byte_block.h"
#include "platform/form.h"
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
