#pragma once
// A form read at run time: where a control stands in it, and which handlers it
// binds to an event. The window backend and the tests' fake platform share them.
#include "platform/form.h"

#include <string_view>
#include <vector>

// The form's index of the named control, or -1.
int control_index(const WindowForm& form, std::string_view name);

// A form's bindings sorted out by control once, when its window is built, so
// that an event on a control reaches its handlers without its name being
// looked for again.
class FormBindings {
  public:
    explicit FormBindings(const WindowForm& form);

    // Runs, in the form's order, every handler bound to this event of the
    // control at this index of the form, each with its binding's value in
    // args.bound.
    void run(std::size_t control, EventKind event, EventArgs args = {}) const;
    // The same for the window's own events.
    void run_window(EventKind event, EventArgs args = {}) const;

  private:
    static void run(std::vector<const Binding*> bound, EventKind event, EventArgs args);
    std::vector<std::vector<const Binding*>> by_control_;
    std::vector<const Binding*> window_;
};
