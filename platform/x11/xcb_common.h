#pragma once
// What every use of xcb here shares: ownership of what xcb hands out, and the
// toolkit's own connection to the X server.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Every reply and error that xcb hands out is malloc'ed and ours to free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;

// The connection the toolkit's windows live on; null when the toolkit does not
// run on X11.
xcb_connection_t* toolkit_x_connection();
