#pragma once
// The session bus, found as its clients find it but never started for the
// program: where none runs, a client library would start one (and the desktop
// services it brings) that outlives the program.
#include <QString>

// The running session bus's address: the one the session gives, or the
// per-user socket. Empty when there is none, or when the given address only
// says to start one.
QString session_bus_address();

// Where no session bus runs, tells the toolkit's bus clients that there is
// none, before the toolkit starts. Call before the application exists.
void keep_session_bus_unstarted();

// For as long as it lives, the environment is as the program found it, for a
// program started meanwhile (the browser).
class EnvironmentAsFound {
  public:
    EnvironmentAsFound();
    ~EnvironmentAsFound();
    EnvironmentAsFound(const EnvironmentAsFound&) = delete;
    EnvironmentAsFound& operator=(const EnvironmentAsFound&) = delete;
};
