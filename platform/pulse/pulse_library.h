/*
 * Pairs the opened library's handle with one pointer per listed function, so the pointers and the
 * code they point into have one owner. load_pulse fills a Pulse, and dropping it closes the
 * library through LibraryCloser, after which none of its pointers may be called. Adding a name to
 * the list adds both its field and its lookup.
 */
#pragma once
// libpulse loaded by its name rather than linked: the functions the sound
// output uses, each bound when the library is loaded, with the type its header
// declares.
#include <pulse/pulseaudio.h>

#include <memory>

// The functions of libpulse the sound output uses.
#define EGGDRAW_PULSE_FUNCTIONS(X)                                                                 \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_mainloop_api_once)                                                                        \
    X(pa_context_new)                                                                              \
    X(pa_context_unref)                                                                            \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_state)                                                                        \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_rttime_new)                                                                       \
    X(pa_rtclock_now)                                                                              \
    X(pa_stream_new)                                                                               \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_set_write_callback)                                                                \
    X(pa_stream_write)                                                                             \
    X(pa_stream_drain)                                                                             \
    X(pa_operation_unref)

// Deleter of the library handle: unique_ptr never calls it with null, so it only closes a handle
// that dlopen returned.
struct LibraryCloser {
    void operator()(void* handle) const;
};

// One field per listed function, typed from its declaration in the library's header, so each call
// through it is checked like a direct call.
struct Pulse {
    // Owns the opened library: every pointer below points into it and is valid only while this
    // holds it.
    std::unique_ptr<void, LibraryCloser> library;
// Each starts null; load_pulse hands out a Pulse only when all of them were found.
#define EGGDRAW_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    EGGDRAW_PULSE_FUNCTIONS(EGGDRAW_PULSE_POINTER)
#undef EGGDRAW_PULSE_POINTER
};

// Null when the library or one of its functions is missing.
std::unique_ptr<Pulse> load_pulse();
