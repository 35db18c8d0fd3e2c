#pragma once
// Starting the toolkit on the display the desktop offers.

// Creates the toolkit's application object. Unless the user names a platform
// (QT_QPA_PLATFORM), it starts on X11 when an X server can be reached (so
// that the board can centre itself and F1 can be grabbed; a Wayland desktop
// offers that through XWayland) and on native Wayland only when there is no X
// server. When neither can be reached, it says which display it could not
// open in one line on the standard error and ends the program with -1.
void start_application();
