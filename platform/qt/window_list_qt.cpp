#include "platform/qt/window_list_qt.h"

#include "platform/qt/form_window_qt.h"

#include <unordered_map>

namespace {

// One window a form: opening a form's window again brings the open one forward,
// or destroys the one whose destruction is pending before building anew.
std::unordered_map<std::string_view, FormWindow*>& windows() {
    static std::unordered_map<std::string_view, FormWindow*> by_name;
    return by_name;
}

} // namespace

void add_window(FormWindow* window) {
    windows()[window->form.name] = window;
}

void remove_window(FormWindow* window) {
    const auto it = windows().find(window->form.name);
    if (it != windows().end() && it->second == window)
        windows().erase(it);
}

FormWindow* find_window(std::string_view name) {
    const auto it = windows().find(name);
    return it == windows().end() || it->second->gone ? nullptr : it->second;
}

std::vector<FormWindow*> reachable_windows() {
    std::vector<FormWindow*> all;
    for (const auto& [name, window] : windows())
        all.push_back(window);
    return all;
}
