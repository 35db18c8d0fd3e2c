#pragma once
// Where the keyboard goes when one of the program's windows or message boxes
// has closed.

// Once the window manager has had its moment to pick the next window: if the
// keyboard then belongs to nobody, the program's window in front takes it
// back, and with it the control that had it last. Returns at once.
void keyboard_to_a_remaining_window();
