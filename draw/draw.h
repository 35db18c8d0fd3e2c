#pragma once
// The handlers of the draw. They take the event's arguments as every handler
// does; the cover boxes' bindings carry their card slot in EventArgs::bound.
#include "platform/window.h"

// A press on a cover box: smash the egg, then reveal a drawn entry.
void run_card_draw(const EventArgs& args);
// The restart button: every card shows its egg again.
void reset_board(const EventArgs& args);

// Draws started during another draw's waits run inside it, each level a few
// kilobytes deeper on the interface thread's stack: an auto-clicker on the eggs
// would overflow the stack some two thousand levels down, about half that in the
// address sanitizer's build. A frantic operator nests a few hundred draws at
// most; past this depth a press on an egg does nothing until a draw ends.
constexpr int most_nested_draws = 512;
