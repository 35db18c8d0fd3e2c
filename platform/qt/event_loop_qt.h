#pragma once
// The event loop's part in setting the platform up.

// From now on a quit request that arrives while a wait of a draw runs is held
// back until the outermost wait is over. Call once the application exists.
void hold_quit_during_waits();
