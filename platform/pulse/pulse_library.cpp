/*
 * Opens libpulse at run time and looks up every listed function into one Pulse, giving the whole
 * up if any lookup fails.
 */
#include "platform/pulse/pulse_library.h"

#include <dlfcn.h>

void LibraryCloser::operator()(void* handle) const {
    dlclose(handle);
}

std::unique_ptr<Pulse> load_pulse() {
    auto pulse = std::make_unique<Pulse>();
    pulse->library.reset(dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL));
    if (!pulse->library)
        return nullptr;
    bool bound = true;
// Every name is looked up even after a failure; bound only records whether all of them succeeded.
#define EGGDRAW_PULSE_BIND(name)                                                                   \
    pulse->name = reinterpret_cast<decltype(&::name)>(dlsym(pulse->library.get(), #name));         \
    bound = bound && pulse->name != nullptr;
    EGGDRAW_PULSE_FUNCTIONS(EGGDRAW_PULSE_BIND)
#undef EGGDRAW_PULSE_BIND
    return bound ? std::move(pulse) : nullptr;
}
