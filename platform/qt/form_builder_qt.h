#pragma once
// Windows and their controls built from forms, and placed on the screen.
#include "platform/form.h"
#include "platform/qt/form_window_qt.h"

// The window of a form with every control built, stacked and in its Tab cycle,
// not yet placed or shown; null when a control cannot be built.
FormWindow* build_window(const WindowForm& form);

// Sizes the window so that its outer size, frame included, is the form's, and
// centres it on the screen with the remainder dropped: the screen of a
// projector view while one is shown, else the primary one.
void place_window(FormWindow* window);
