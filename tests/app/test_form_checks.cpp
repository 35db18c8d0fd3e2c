// A broken form stops start-up: platform_init refuses every form below, and
// takes the program's own two.
#include "board/board.h"
#include "platform/window.h"
#include "preset/preset.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace {

// A handler that does nothing, for bindings whose checks need a non-null one.
void handler(const EventArgs&) {}

// The smallest control the checks take: a named 10 by 10 picture box, its other fields at their
// defaults.
ControlForm box(std::string_view name, std::string_view parent = "") {
    ControlForm c;
    c.name = name;
    c.kind = ControlKind::picture_box;
    c.parent = parent;
    c.width = c.height = 10;
    return c;
}

// The same box with another kind, for the rules on parents and bindings that depend on kind.
ControlForm of_kind(std::string_view name, ControlKind kind, std::string_view parent = "") {
    ControlForm c = box(name, parent);
    c.kind = kind;
    return c;
}

// One refused case; name becomes the test's name, and outer_width stays 100 unless a row sets it,
// as "no outer size" does with 0.
struct Broken {
    std::string name;
    std::vector<ControlForm> controls;
    std::vector<Binding> bindings;
    int outer_width = 100;
};

std::vector<Broken> broken_forms() {
    // Width stays 10 and only the height is 0, so a single zero dimension must be enough to refuse
    // the control.
    ControlForm no_size = box("a");
    no_size.height = 0;
    return {
        {"no outer size", {box("a")}, {}, 0},
        {"two controls of one name", {box("a"), box("a")}, {}},
        {"a control without a name", {box("")}, {}},
        {"a control without a size", {no_size}, {}},
        {"an unknown parent", {box("a", "nowhere")}, {}},
        {"a label as parent", {of_kind("l", ControlKind::label), box("a", "l")}, {}},
        {"parents in a cycle", {box("a", "b"), box("b", "a")}, {}},
        {"a control that is its own parent", {box("a", "a")}, {}},
        {"a binding to no control", {box("a")}, {{"b", EventKind::left_press, handler, 0}}},
        {"a binding without a handler", {box("a")}, {{"a", EventKind::left_press, nullptr, 0}}},
        {"a press bound to a button",
         {of_kind("b", ControlKind::button)},
         {{"b", EventKind::left_press, handler, 0}}},
        {"a press bound to an edit box",
         {of_kind("e", ControlKind::edit_box)},
         {{"e", EventKind::left_press, handler, 0}}},
        {"a click bound to a picture box", {box("a")}, {{"a", EventKind::clicked, handler, 0}}},
        {"feedback bound to a transparent label",
         {of_kind("t", ControlKind::transparent_label)},
         {{"t", EventKind::feedback, handler, 0}}},
        {"a click bound to the window", {box("a")}, {{"", EventKind::clicked, handler, 0}}},
    };
}

class FormChecks : public ::testing::TestWithParam<Broken> {};

TEST_P(FormChecks, Refused) {
    const Broken& b = GetParam();
    const WindowForm form{.name = "Broken",
                          .caption = "",
                          .outer_width = b.outer_width,
                          .outer_height = 100,
                          .controls = b.controls,
                          .bindings = b.bindings};
    // The broken form comes after BoardWindow, which the sound-form test shows is taken, so the
    // refusal can only come from the broken form.
    const WindowForm* const forms[] = {&BoardWindow, &form};
    EXPECT_FALSE(platform_init(forms, nullptr));
}

// Test names may hold only letters, digits and '_'. Every other byte becomes '_', so "no outer
// size" reports as no_outer_size.
INSTANTIATE_TEST_SUITE_P(BrokenForms, FormChecks, ::testing::ValuesIn(broken_forms()),
                         [](const ::testing::TestParamInfo<Broken>& row) {
                             std::string name;
                             for (char c : row.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The sound form has a control nested in another, a transparent label inside a picture box, and a
// press bound with a value of 1. It also has a created event bound to the window itself through
// the empty control name.
TEST(FormChecks, TheProgramsOwnFormsAndASoundOneAreTaken) {
    const std::array<ControlForm, 3> controls{
        box("face"), box("cover", "face"),
        of_kind("prize", ControlKind::transparent_label, "face")};
    const std::array<Binding, 2> bindings{
        {{"cover", EventKind::left_press, handler, 1}, {"", EventKind::created, handler, 0}}};
    const WindowForm sound{.name = "Sound",
                           .caption = "",
                           .outer_width = 100,
                           .outer_height = 100,
                           .controls = controls,
                           .bindings = bindings};
    const WindowForm* const forms[] = {&BoardWindow, &PresetWindow, &sound};
    EXPECT_TRUE(platform_init(forms, nullptr));
}

TEST(FormChecks, AMissingFormIsRefused) {
    // A null entry in the form list must be refused like a broken form.
    const WindowForm* const forms[] = {&BoardWindow, nullptr};
    EXPECT_FALSE(platform_init(forms, nullptr));
}

} // namespace

int main(int argc, char** argv) {
    // Only the checks are under test: no display is needed for them.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
