#pragma once
// One way of making a key chord system-wide: the X11 grab, or the desktop's
// shortcuts portal. Each binding has its own callback.
#include <QKeyCombination>
#include <QString>

#include <functional>

// A chord and how a desktop that lists shortcuts shows it.
struct HotKeyBinding {
    QKeyCombination chord;
    QString id; // the same in every run
    QString description;
};

class HotKeyBackend {
  public:
    // Runs on the interface thread at every press of the bound chord.
    using Pressed = std::function<void()>;

    virtual ~HotKeyBackend() = default;

    // Makes the chord system-wide for as long as the program runs. false:
    // refused now. true: granted, or asked of a desktop that answers later (and
    // may still refuse, silently).
    virtual bool bind(const HotKeyBinding& binding, Pressed pressed) = 0;
};
