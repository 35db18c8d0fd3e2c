#pragma once
// The checks every form passes before a window is built from it. No toolkit
// here, so that they also run in the sanitizer build.
#include "platform/window.h"

#include <optional>
#include <span>

// The first form that cannot be used, with what is wrong with it; nothing when
// all are sound. A sound form has a name of its own among the forms, a positive
// outer size, controls with unique names and positive sizes, each with an
// accessible role its kind can take (a push button or link: a picture box or a
// transparent label; a label: a transparent label), whose parents are
// picture boxes leading back to the window, and bindings with a handler, each
// on the window (created, destroying) or on a control of the form whose kind
// has that event.
std::optional<StartFailure> check_forms(std::span<const WindowForm* const> forms);
