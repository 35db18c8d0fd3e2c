#pragma once
// Whether a Wayland compositor can be reached, asked before the toolkit starts.

// True when the compositor's socket takes a connection, looked for as Wayland
// clients look for it: WAYLAND_DISPLAY names it (a path when it starts with
// '/', else a name inside XDG_RUNTIME_DIR), "wayland-0" when it names none.
// The connection is closed again at once.
bool wayland_display_reachable();
