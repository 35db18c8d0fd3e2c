/*
 * Checks each window form before any window is built from it, and reports the first fault found as
 * a message with the name of its window. check_forms walks the forms in order, rejecting a null,
 * unnamed or repeated window, then hands each one to form_fault. form_fault checks the outer size,
 * then each control's name, size and accessible role, then every parent chain, then every binding.
 * Controls are looked up by name through control_index.
 */
#include "platform/core/form_check.h"

#include "platform/core/forms.h"

#include <set>
#include <string>

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// Gives the event's name for fault messages; a value outside the cases gives "?".
std::string event_name(EventKind event) {
    switch (event) {
    case EventKind::created:
        return "创建";
    case EventKind::destroying:
        return "即将销毁";
    case EventKind::left_press:
        return "左键按下";
    case EventKind::clicked:
        return "单击";
    case EventKind::feedback:
        return "反馈";
    }
    return "?";
}

// Says whether a control of this kind raises the event. created and destroying belong only to the
// window, which binding_fault handles before asking here.
bool kind_has(ControlKind kind, EventKind event) {
    switch (event) {
    case EventKind::left_press:
        return kind != ControlKind::button && kind != ControlKind::edit_box;
    case EventKind::clicked:
        return kind == ControlKind::button;
    case EventKind::feedback:
        return kind == ControlKind::label;
    case EventKind::created:
    case EventKind::destroying:
        return false;
    }
    return false;
}

// The toolkit's own buttons, edit boxes and labels are told as what they are;
// the program's own kinds can be told as something else.
bool kind_takes(ControlKind kind, AccessibleRole role) {
    switch (role) {
    case AccessibleRole::usual:
    case AccessibleRole::none:
        return true;
    case AccessibleRole::push_button:
    case AccessibleRole::link:
        return kind == ControlKind::picture_box || kind == ControlKind::transparent_label;
    case AccessibleRole::label:
        return kind == ControlKind::transparent_label;
    }
    return false;
}

// Parents must be picture boxes, and following them must end at the window.
std::string parent_fault(const WindowForm& form, const ControlForm& control) {
    const ControlForm* at = &control;
    // A chain longer than the form's control count must revisit a control. With A's parent B and
    // B's parent A in a two-control form, the walk reaches steps 3 and reports the loop.
    for (std::size_t steps = 0; !at->parent.empty(); ++steps) {
        if (steps > form.controls.size())
            return "控件 " + str(control.name) + " 的父控件链回到了它自己";
        const int p = control_index(form, at->parent);
        if (p < 0)
            return "控件 " + str(at->name) + " 的父控件 " + str(at->parent) + " 不存在";
        const ControlForm& parent = form.controls[std::size_t(p)];
        if (parent.kind != ControlKind::picture_box)
            return "控件 " + str(at->name) + " 的父控件 " + str(at->parent) + " 不是图片框";
        at = &parent;
    }
    return {};
}

std::string binding_fault(const WindowForm& form, const Binding& b) {
    // The message prefix, naming either the window or the control.
    const std::string where = b.control.empty() ? "窗口" : "控件 " + str(b.control) + " ";
    if (!b.handler)
        return where + "的事件“" + event_name(b.event) + "”没有处理函数";
    // Only created and destroying can be bound on the window.
    if (b.control.empty()) {
        if (b.event == EventKind::created || b.event == EventKind::destroying)
            return {};
        return "窗口没有事件“" + event_name(b.event) + "”";
    }
    const int i = control_index(form, b.control);
    if (i < 0)
        return "事件绑定的控件 " + str(b.control) + " 不存在";
    if (!kind_has(form.controls[std::size_t(i)].kind, b.event))
        return where + "没有事件“" + event_name(b.event) + "”";
    return {};
}

// What is wrong with one form; empty when nothing is.
std::string form_fault(const WindowForm& form) {
    if (form.outer_width <= 0 || form.outer_height <= 0)
        return "窗口的外框尺寸不是正数";
    std::set<std::string_view> names;
    for (const ControlForm& c : form.controls) {
        if (c.name.empty())
            return "有控件没有名称";
        // insert reports false for a name already seen, which is a repeat.
        if (!names.insert(c.name).second)
            return "控件名称重复：" + str(c.name);
        if (c.width <= 0 || c.height <= 0)
            return "控件 " + str(c.name) + " 的尺寸不是正数";
        if (!kind_takes(c.kind, c.accessible.role))
            return "控件 " + str(c.name) + " 的种类不能呈现为所给的无障碍角色";
    }
    // Parents are checked only after every name has proved unique, so control_index's first match
    // is the only match.
    for (const ControlForm& c : form.controls)
        if (std::string fault = parent_fault(form, c); !fault.empty())
            return fault;
    for (const Binding& b : form.bindings)
        if (std::string fault = binding_fault(form, b); !fault.empty())
            return fault;
    return {};
}

} // namespace

std::optional<StartFailure> check_forms(std::span<const WindowForm* const> forms) {
    std::set<std::string_view> windows;
    for (const WindowForm* form : forms) {
        if (!form)
            return StartFailure{{}, "缺少窗口模板"};
        if (form->name.empty())
            return StartFailure{{}, "有窗口没有名称"};
        // From here on, the failure names its window.
        if (!windows.insert(form->name).second)
            return StartFailure{form->name, "窗口名称重复"};
        if (std::string fault = form_fault(*form); !fault.empty())
            return StartFailure{form->name, std::move(fault)};
    }
    return std::nullopt;
}
