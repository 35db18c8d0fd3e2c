#pragma once
// The handlers of the draw. They take the event's arguments as every handler
// does; the cover boxes' bindings carry their card slot in EventArgs::bound.
#include "platform/window.h"

// A press on a cover box: smash the egg, then reveal a drawn entry.
void run_card_draw(const EventArgs& args);
// The restart button: every card shows its egg again.
void reset_board(const EventArgs& args);

// Draws started during another draw's waits run inside it, each level a few
// kilobytes deeper on the interface thread's stack. A press on an egg whose
// own draw is running starts nothing, so no more than six draws stand in one
// another; the bound below stays as the backstop that keeps the stack safe
// should anything else ever start draws: some two thousand levels would
// overflow it, about half that in the address sanitizer's build. Past this
// depth a press on an egg does nothing until a draw ends.
constexpr int most_nested_draws = 512;
