/*
 * Reaches the X connection through Qt's native interface; null without an application or off X11.
 */
#include "platform/x11/xcb_common.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

xcb_connection_t* toolkit_x_connection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
