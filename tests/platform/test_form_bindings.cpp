// A window's bindings sorted by control: an event on a control, or on the
// window, runs exactly the handlers its form binds to that event, in the
// form's order, each with its own binding's value.
#include "platform/core/forms.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
std::unique_ptr<FormBindings> owner; // destroyed by a handler in one case

void first(const EventArgs& a) {
    calls.push_back("first " + std::to_string(a.bound) + " " + std::to_string(a.hot_key_id));
}
void second(const EventArgs& a) {
    calls.push_back("second " + std::to_string(a.bound));
}
void destroys_its_window(const EventArgs& a) {
    calls.push_back("destroys " + std::to_string(a.bound));
    owner.reset();
}

ControlForm named(std::string_view name) {
    ControlForm c;
    c.name = name;
    return c;
}

const std::array<ControlForm, 3> controls{named("a"), named("b"), named("c")};
const std::array<Binding, 8> bindings{{
    {"b", EventKind::left_press, second, 20},
    {"a", EventKind::left_press, first, 10},
    {"b", EventKind::left_press, first, 21},
    {"b", EventKind::clicked, second, 22},
    {"", EventKind::created, first, 1},
    {"", EventKind::destroying, second, 2},
    {"missing", EventKind::left_press, first, 99},
    {"c", EventKind::left_press, nullptr, 30},
}};
const WindowForm form{.name = "Window", .caption = "", .controls = controls, .bindings = bindings};

struct Case {
    const char* name;
    int control; // -1: the window
    EventKind event;
    std::vector<std::string> expected;
};

class FormBindingsRun : public ::testing::TestWithParam<Case> {};

TEST_P(FormBindingsRun, RunsWhatTheFormBindsInItsOrder) {
    const Case& c = GetParam();
    const FormBindings table(form);
    calls.clear();
    if (c.control < 0)
        table.run_window(c.event, {0, 7, 0});
    else
        table.run(std::size_t(c.control), c.event, {0, 7, 0});
    EXPECT_EQ(calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Events, FormBindingsRun,
    ::testing::Values(
        Case{"one_binding", 0, EventKind::left_press, {"first 10 7"}},
        Case{"two_bindings_in_form_order", 1, EventKind::left_press, {"second 20", "first 21 7"}},
        Case{"only_the_event_asked", 1, EventKind::clicked, {"second 22"}},
        Case{"nothing_bound_to_the_event", 0, EventKind::clicked, {}},
        // A binding without a handler runs nothing (the form checks refuse it).
        Case{"a_binding_without_handler", 2, EventKind::left_press, {}},
        // Past the form's controls: nothing, not a neighbour's handler.
        Case{"an_index_past_the_form", 3, EventKind::left_press, {}},
        Case{"the_window_created", -1, EventKind::created, {"first 1 7"}},
        Case{"the_window_destroying", -1, EventKind::destroying, {"second 2"}},
        Case{"no_control_event_on_the_window", -1, EventKind::left_press, {}}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// A handler may destroy the window whose table it was run from (a close
// button's handler does): the handlers after it still run, from the form.
TEST(FormBindings, AHandlerMayDestroyTheTableItRunsFrom) {
    const std::array<ControlForm, 1> one{named("close")};
    const std::array<Binding, 2> close_bindings{{
        {"close", EventKind::clicked, destroys_its_window, 1},
        {"close", EventKind::clicked, second, 2},
    }};
    const WindowForm closing{
        .name = "Closing", .caption = "", .controls = one, .bindings = close_bindings};
    owner = std::make_unique<FormBindings>(closing);
    calls.clear();
    owner->run(0, EventKind::clicked);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroys 1", "second 2"}));
    EXPECT_EQ(owner, nullptr);
}

} // namespace
