#pragma once
// What shows top-level windows: the headless presenter or the SDL2 one.
// The presenter's own lock is a leaf: it is never held while calling back
// into the window system.

#include "platform/Display.h"
#include "platform/Types.h"

namespace platform::detail {

class Presenter
{
public:
    virtual ~Presenter() = default;
    virtual PresenterKind kind() const = 0;
    virtual void DisplayMode(int* width, int* height, int* bitsPerPixel) = 0;
    // A top-level window was shown, hidden, moved, resized, redrawn or
    // destroyed. May be called with the user lock held.
    virtual void WindowChanged(HWND) {}
    // True when the calling thread should call pump() while it waits for
    // messages (it drives the real display).
    virtual bool WantsPump() { return false; }
    // Takes input events and shows changed windows. Called without locks.
    virtual void pump() {}
};

// The presenter in use, chosen on first use (see Display.h).
Presenter& ThePresenter();

Presenter* MakeSdlPresenter(); // null when SDL cannot start

} // namespace platform::detail
