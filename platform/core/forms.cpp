#include "platform/core/forms.h"

int control_index(const WindowForm& form, std::string_view name) {
    for (std::size_t i = 0; i < form.controls.size(); ++i)
        if (form.controls[i].name == name)
            return int(i);
    return -1;
}

void run_bindings(const WindowForm& form, std::string_view control, EventKind event,
                  EventArgs args) {
    // The form is constant data: handlers that destroy windows cannot disturb it.
    for (const Binding& b : form.bindings) {
        if (b.control != control || b.event != event || !b.handler)
            continue;
        args.bound = b.bound;
        b.handler(args);
    }
}
