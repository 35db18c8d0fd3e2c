#include "platform/core/forms.h"

int control_index(const WindowForm& form, std::string_view name) {
    for (std::size_t i = 0; i < form.controls.size(); ++i)
        if (form.controls[i].name == name)
            return int(i);
    return -1;
}

FormBindings::FormBindings(const WindowForm& form) : by_control_(form.controls.size()) {
    // A binding to a control the form lacks never runs; the form checks refuse
    // such a form before any window is built.
    for (const Binding& b : form.bindings) {
        if (!b.handler)
            continue;
        if (b.control.empty())
            window_.push_back(&b);
        else if (const int i = control_index(form, b.control); i >= 0)
            by_control_[std::size_t(i)].push_back(&b);
    }
}

void FormBindings::run(std::size_t control, EventKind event, EventArgs args) const {
    if (control < by_control_.size())
        run(by_control_[control], event, args);
}

void FormBindings::run_window(EventKind event, EventArgs args) const {
    run(window_, event, args);
}

void FormBindings::run(std::vector<const Binding*> bound, EventKind event, EventArgs args) {
    // Walked on a copy: a handler may destroy the window that holds this table.
    // The bindings themselves are the form's, constant data that outlives it.
    for (const Binding* b : bound) {
        if (b->event != event)
            continue;
        args.bound = b->bound;
        b->handler(args);
    }
}
