#include "platform/qt/keyboard_focus_qt.h"

#include "platform/qt/form_window_qt.h"
#include "platform/x11/window_xcb.h"

#include <QApplication>
#include <QTimer>

// A window that had the keyboard leaves it, on X11, to whatever the window
// manager picks next; with no window manager (and at times under XWayland)
// the X server drops it on the root window, and Esc and typing go nowhere
// until a window is clicked. A window manager that does pick one has done so
// well within this moment.
void keyboard_to_a_remaining_window() {
    constexpr int window_manager_moment_ms = 150;
    QTimer::singleShot(window_manager_moment_ms, qApp, [] {
        if (!keyboard_focus_unowned())
            return;
        // The toolkit lists its windows oldest first: the last one still shown
        // lies in front.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            auto* w = qobject_cast<FormWindow*>(*it);
            if (w && !w->gone && w->isVisible() && !w->isMinimized()) {
                w->activateWindow();
                return;
            }
        }
    });
}
