/*
 * Answers two questions that only the X server can, on the toolkit's own connection. The first is
 * what frame the window manager will draw around a window that is not yet mapped. The second is
 * whether the keyboard focus lies with no client window. Atoms and replies are fetched one request
 * at a time, and each reply is freed through XcbPtr. A missing connection, atom, reply or window
 * manager gives the empty answer: all-zero extents, or false. Frame extents are read first,
 * requested only when absent, and then polled from the property until a 300 ms deadline.
 */
#include "platform/x11/window_xcb.h"

#include "platform/x11/xcb_common.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

namespace {

// only_if_exists is 0, so the server creates the atom if it is missing; XCB_ATOM_NONE comes back
// only when no reply arrives.
xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root comes from the window's geometry reply; a failed request, such as one for a window that
// is gone, gives XCB_WINDOW_NONE.
xcb_window_t root_of(xcb_connection_t* c, xcb_window_t w) {
    const XcbPtr<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// An EWMH window manager announces itself on the root window; without one
// nobody would ever answer the request.
bool window_manager_present(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length is in bytes, so 4 means one 32-bit window ID; the window it names is not itself
    // checked.
    return reply && reply->type == XCB_ATOM_WINDOW &&
           xcb_get_property_value_length(reply.get()) >= 4;
}

bool read_extents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extents, FrameExtents& out) {
    const XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // All four 32-bit CARDINALs must be there (16 bytes), in EWMH order: left, right, top, bottom.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return false;
    std::uint32_t v[4];
    std::memcpy(v, xcb_get_property_value(reply.get()), sizeof v);
    // A frame wider than any screen is no frame we can trust.
    for (const std::uint32_t e : v)
        if (e > 4096)
            return false;
    // The property order matches FrameExtents' field order, so each value lands in the field of
    // its name.
    out = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return true;
}

} // namespace

FrameExtents frame_extents_before_map(std::uintptr_t x_window) {
    xcb_connection_t* c = toolkit_x_connection();
    if (!c || x_window == 0)
        return {};
    const auto w = xcb_window_t(x_window);
    const xcb_window_t root = root_of(c, w);
    const xcb_atom_t request = intern(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = intern(c, "_NET_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        !window_manager_present(c, root))
        return {};

    FrameExtents result;
    // A window manager that has already set the property is answered from it, with no request
    // sent.
    if (read_extents(c, w, extents, result))
        return result;

    // The message's data stays all zero; it goes to the root with the substructure masks an EWMH
    // window manager selects.
    xcb_client_message_event_t msg{};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = w;
    msg.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&msg));
    // Sending is buffered; without the flush the request could wait in the client and the poll
    // would run out its deadline.
    xcb_flush(c);

    // The answer is a property change; polling the property keeps this apart
    // from the toolkit's own event reading. A window manager that ignores the
    // request costs at most this long at start-up.
    using namespace std::chrono;
    // One read every 2 ms gives at most about 150 property reads before all-zero extents come
    // back.
    const auto deadline = steady_clock::now() + milliseconds(300);
    while (steady_clock::now() < deadline) {
        if (read_extents(c, w, extents, result))
            return result;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return {};
}

bool keyboard_focus_unowned() {
    xcb_connection_t* c = toolkit_x_connection();
    if (!c)
        return false;
    const XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply)
        return false;
    const xcb_window_t focus = reply->focus;
    // XCB_INPUT_FOCUS_POINTER_ROOT is taken as unowned, since keys then follow the pointer.
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    // The root of any screen counts, not only that of the default screen.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == focus)
            return true;
    return false;
}
