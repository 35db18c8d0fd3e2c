// The controls' properties the handlers read and write, through the handle
// each window gave its controls when it was built: a (window, name) pair is
// looked up in two hash tables, and the control's kind answers for itself.
#include "platform/window.h"

#include "platform/qt/control_qt.h"
#include "platform/qt/form_window_qt.h"
#include "platform/qt/text_codec_qt.h"
#include "platform/qt/window_list_qt.h"

namespace {

// The control's handle, or null when its window is not open or its form has no
// control of that name.
Control* find_control(ControlRef ref) {
    FormWindow* w = find_window(ref.window);
    return w ? w->control(ref.name) : nullptr;
}

} // namespace

Text get_text(ControlRef control) {
    const Control* c = find_control(control);
    return c ? text_from_qstring(c->text()) : Text{};
}

bool text_is_blank(ControlRef control) {
    const Control* c = find_control(control);
    return !c || c->text_is_blank();
}

std::size_t filled_line_count(ControlRef control) {
    const Control* c = find_control(control);
    return c ? c->filled_line_count() : 0;
}

Text filled_line(ControlRef control, std::size_t index) {
    const Control* c = find_control(control);
    return c ? c->filled_line(index) : Text{};
}

void set_text(ControlRef control, const Text& text) {
    if (Control* c = find_control(control))
        c->set_text(qstring_from_text(text));
}

void set_picture(ControlRef control, ByteBlock block) {
    if (Control* c = find_control(control))
        c->set_picture(block);
}

void set_visible(ControlRef control, bool visible) {
    // The window itself is shown and hidden by opening and destroying it.
    if (Control* c = find_control(control); c && !control.name.empty())
        c->widget()->setVisible(visible);
}

std::uintptr_t window_handle(ControlRef control) {
    const Control* c = find_control(control);
    if (!c)
        return 0;
    // The window's handle is its native one, which the hot-key backend can use;
    // a control's is the widget's address, which only the hot-key route
    // resolves.
    if (control.name.empty())
        return std::uintptr_t(c->widget()->winId());
    return reinterpret_cast<std::uintptr_t>(static_cast<const QObject*>(c->widget()));
}
