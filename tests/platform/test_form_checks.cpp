// A broken form stops start-up: check_forms names the first form that cannot be
// used and says what is wrong with it, and takes a usable one.
#include "platform/core/form_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Gives bindings a non-null handler; nothing here runs an event, so its empty body never matters,
// only that it is there.
void handler(const EventArgs&) {}

// Builds a picture box 10 by 10 under the given parent; the default empty parent names no parent
// control, as the usable form's link shows.
ControlForm box(std::string_view name, std::string_view parent = "") {
    ControlForm c;
    c.name = name;
    c.kind = ControlKind::picture_box;
    c.parent = parent;
    // Positive width and height, so a row fails the size check only when it zeroes one itself, as
    // no_size does with its height.
    c.width = c.height = 10;
    return c;
}

// Starts from box so the name, parent and 10 by 10 size stay usable and only the kind changes.
ControlForm of_kind(std::string_view name, ControlKind kind, std::string_view parent = "") {
    ControlForm c = box(name, parent);
    c.kind = kind;
    return c;
}

// Puts a role on top of of_kind, for rows that pair a control kind with an accessible role it
// cannot take.
ControlForm told_as(std::string_view name, ControlKind kind, AccessibleRole role,
                    std::string_view parent = "") {
    ControlForm c = of_kind(name, kind, parent);
    c.accessible.role = role;
    return c;
}

// One row of the parameterised test: the controls and bindings of a form that must be refused, and
// the exact reason check_forms must give for it.
struct Broken {
    std::string name;
    std::vector<ControlForm> controls;
    std::vector<Binding> bindings;
    std::string reason;
    // 100 keeps the outer width valid; only the first row sets it to 0.
    int outer_width = 100;
};

std::vector<Broken> broken_forms() {
    // Width stays 10 and only the height is 0, so the row expects a refusal when just one side is
    // not positive.
    ControlForm no_size = box("a");
    no_size.height = 0;
    return {
        {"no outer size", {box("a")}, {}, "窗口的外框尺寸不是正数", 0},
        {"two controls of one name", {box("a"), box("a")}, {}, "控件名称重复：a"},
        {"a control without a name", {box("")}, {}, "有控件没有名称"},
        {"a control without a size", {no_size}, {}, "控件 a 的尺寸不是正数"},
        {"a toolkit button told as a link",
         {told_as("b", ControlKind::button, AccessibleRole::link)},
         {},
         "控件 b 的种类不能呈现为所给的无障碍角色"},
        {"an edit box told as a push button",
         {told_as("e", ControlKind::edit_box, AccessibleRole::push_button)},
         {},
         "控件 e 的种类不能呈现为所给的无障碍角色"},
        {"a picture box told as a label",
         {told_as("p", ControlKind::picture_box, AccessibleRole::label)},
         {},
         "控件 p 的种类不能呈现为所给的无障碍角色"},
        {"an unknown parent", {box("a", "nowhere")}, {}, "控件 a 的父控件 nowhere 不存在"},
        {"a label as parent",
         {of_kind("l", ControlKind::label), box("a", "l")},
         {},
         "控件 a 的父控件 l 不是图片框"},
        {"an unknown grandparent",
         {box("a", "b"), box("b", "nowhere")},
         {},
         "控件 b 的父控件 nowhere 不存在"},
        {"parents in a cycle", {box("a", "b"), box("b", "a")}, {}, "控件 a 的父控件链回到了它自己"},
        {"a control that is its own parent", {box("a", "a")}, {}, "控件 a 的父控件链回到了它自己"},
        {"a binding to no control",
         {box("a")},
         {{"b", EventKind::left_press, handler, 0}},
         "事件绑定的控件 b 不存在"},
        {"a binding without a handler",
         {box("a")},
         {{"a", EventKind::left_press, nullptr, 0}},
         "控件 a 的事件“左键按下”没有处理函数"},
        {"a press bound to a button",
         {of_kind("b", ControlKind::button)},
         {{"b", EventKind::left_press, handler, 0}},
         "控件 b 没有事件“左键按下”"},
        {"a press bound to an edit box",
         {of_kind("e", ControlKind::edit_box)},
         {{"e", EventKind::left_press, handler, 0}},
         "控件 e 没有事件“左键按下”"},
        {"a click bound to a picture box",
         {box("a")},
         {{"a", EventKind::clicked, handler, 0}},
         "控件 a 没有事件“单击”"},
        {"feedback bound to a transparent label",
         {of_kind("t", ControlKind::transparent_label)},
         {{"t", EventKind::feedback, handler, 0}},
         "控件 t 没有事件“反馈”"},
        {"a click bound to the window",
         {box("a")},
         {{"", EventKind::clicked, handler, 0}},
         "窗口没有事件“单击”"},
        {"a created event without a handler",
         {box("a")},
         {{"", EventKind::created, nullptr, 0}},
         "窗口的事件“创建”没有处理函数"},
    };
}

// A form every check takes: a card slot's three controls and a link, a press on
// the cover, each told to assistive technology as what it is to the operator.
const std::array<ControlForm, 4> usable_controls{
    box("face"), told_as("cover", ControlKind::picture_box, AccessibleRole::push_button, "face"),
    told_as("prize", ControlKind::transparent_label, AccessibleRole::label, "face"),
    told_as("link", ControlKind::transparent_label, AccessibleRole::link)};
// The created binding names no control, which is how a binding to the window itself is written,
// like the broken row that binds a click to the window.
const std::array<Binding, 2> usable_bindings{
    {{"cover", EventKind::left_press, handler, 1}, {"", EventKind::created, handler, 0}}};
// A positive outer size, since the first broken row shows that a width of 0 is refused.
const WindowForm usable{.name = "Usable",
                        .caption = "",
                        .outer_width = 100,
                        .outer_height = 100,
                        .controls = usable_controls,
                        .bindings = usable_bindings};

class FormChecks : public ::testing::TestWithParam<Broken> {};

// The broken form comes after one that passes every check, so the failure must name "Broken":
// check_forms goes past a good form and reports the one that fails.
TEST_P(FormChecks, NameTheFormAndTheReason) {
    const Broken& b = GetParam();
    const WindowForm form{.name = "Broken",
                          .caption = "",
                          .outer_width = b.outer_width,
                          .outer_height = 100,
                          .controls = b.controls,
                          .bindings = b.bindings};
    // check_forms takes pointers, which lets the null case below stand for a missing form.
    const WindowForm* const forms[] = {&usable, &form};
    const auto failure = check_forms(forms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->window, "Broken");
    EXPECT_EQ(failure->reason, b.reason);
}

// gtest names take only letters, digits and '_', so each other character of the row name becomes
// '_', e.g. "no outer size" becomes no_outer_size.
INSTANTIATE_TEST_SUITE_P(BrokenForms, FormChecks, ::testing::ValuesIn(broken_forms()),
                         [](const ::testing::TestParamInfo<Broken>& row) {
                             std::string name;
                             for (char c : row.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The streamed reason is only evaluated when the expectation fails, that is when failure holds a
// value, so it never reads an empty optional.
TEST(FormCheck, AUsableFormIsTaken) {
    const WindowForm* const forms[] = {&usable};
    const auto failure = check_forms(forms);
    EXPECT_FALSE(failure.has_value()) << failure->reason;
}

// A null entry after a good form is refused, and with no form to take a name from the window name
// is empty.
TEST(FormCheck, AMissingFormIsRefused) {
    const WindowForm* const forms[] = {&usable, nullptr};
    const auto failure = check_forms(forms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->window, "");
    EXPECT_EQ(failure->reason, "缺少窗口模板");
}

// The same form listed twice passes every check of its own, yet is refused under its name "Usable"
// because two windows share it.
TEST(FormCheck, TwoWindowsOfOneNameAreRefused) {
    const WindowForm* const forms[] = {&usable, &usable};
    const auto failure = check_forms(forms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->window, "Usable");
    EXPECT_EQ(failure->reason, "窗口名称重复");
}

} // namespace
