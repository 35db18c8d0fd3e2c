#pragma once
// A form read at run time: where a control stands in it, and which handlers it
// binds to an event. The window backend and the tests' fake platform share them.
#include "platform/form.h"

#include <string_view>

// The form's index of the named control, or -1.
int control_index(const WindowForm& form, std::string_view name);

// Runs, in the form's order, every handler bound to this event of the control
// (an empty name: the window itself), each with its binding's value in args.bound.
void run_bindings(const WindowForm& form, std::string_view control, EventKind event,
                  EventArgs args);
