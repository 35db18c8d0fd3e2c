/*
 * Delivers a hot-key press to the first reachable, not-gone window whose controls hold the
 * receiver, raising that control's feedback event only when it is a label.
 */
#include "platform/qt/hotkey_route_qt.h"

#include "platform/qt/form_window_qt.h"
#include "platform/qt/window_list_qt.h"

void route_hot_key(std::uintptr_t receiver, std::int32_t hot_key_id, std::int32_t hot_key_detail) {
    // The receiver is only compared with the controls' widgets, never followed.
    const auto* widget = reinterpret_cast<const QObject*>(receiver);
    for (FormWindow* w : reachable_windows()) {
        if (w->gone)
            continue;
        const int index = w->index_of(widget);
        if (index < 0)
            continue;
        if (w->form.controls[std::size_t(index)].kind == ControlKind::label)
            w->bindings.run(std::size_t(index), EventKind::feedback,
                            {0, hot_key_id, hot_key_detail});
        // The search stops at the first window that holds the receiver, whether or not that
        // control is a label.
        return;
    }
}
