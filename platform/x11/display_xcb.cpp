#include "platform/x11/display_xcb.h"

#include <xcb/xcb.h>

#include <memory>

namespace {

// A failed connection is an object too and must be disconnected.
struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

} // namespace

bool x_display_reachable() {
    const std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(nullptr, nullptr));
    return c && xcb_connection_has_error(c.get()) == 0;
}
