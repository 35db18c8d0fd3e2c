#pragma once
// Whether an X server can be reached, asked before the toolkit starts.

// True when a connection to the X display that DISPLAY names can be opened;
// the connection is closed again at once.
bool x_display_reachable();
