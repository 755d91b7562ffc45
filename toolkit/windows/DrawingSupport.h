#pragma once

// What the drawing operations share: finding the object an id names, claiming a window's
// drawing surfaces, letting the user-interface thread's pending calls through. Showing
// what was drawn off-screen is the window manager's Refresh (Focus.cpp).

#include "platform/Gdi.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/windows/WindowManager.h"

namespace toolkit::drawing {

// Which kinds of object an operation accepts.
enum class Accepts
{
    Window,        // a user window (kind 4)
    Image,         // an off-screen image (kind 5)
    WindowOrImage, // either
};

inline UserWindow* Find(WindowManager& manager, int id, Accepts accepts)
{
    RegistryEntry* entry = manager.Lookup(id);
    if (!entry || !entry->m_pUserWindow)
        return nullptr;
    const bool window = entry->m_iKind == ObjectKind::UserWindow;
    const bool image = entry->m_iKind == ObjectKind::Image;
    if ((accepts == Accepts::Window && !window) || (accepts == Accepts::Image && !image) ||
        (accepts == Accepts::WindowOrImage && !window && !image))
        return nullptr;
    UserWindow* found = entry->m_pUserWindow.get();
    return found->m_hDrawingTarget.load(std::memory_order_acquire) ? found : nullptr;
}

inline bool IsTextWindow(const UserWindow& window)
{
    return window.m_pEntry && window.m_pEntry->m_iSubtype == kSubtypeTextWindow;
}

// Holds a window's surfaces for drawing: waits until no one else holds them (a focus
// switch, another print), then marks the window printing until it goes out of scope.
class BusyClaim
{
public:
    explicit BusyClaim(UserWindow& window) : m_window(window)
    {
        for (;;)
        {
            BusyState idle = BusyState::Idle;
            if (m_window.m_iBusy.compare_exchange_weak(idle, BusyState::Printing, std::memory_order_acq_rel))
                return;
            platform::Sleep(WindowManager::kBusyPollMilliseconds);
        }
    }
    ~BusyClaim() { m_window.m_iBusy.store(BusyState::Idle, std::memory_order_release); }
    BusyClaim(const BusyClaim&) = delete;
    BusyClaim& operator=(const BusyClaim&) = delete;

private:
    UserWindow& m_window;
};

// Lets the user-interface thread's pending cross-thread calls through, so that a long
// run of drawing from a worker keeps the windows responsive.
inline void LetCallsThrough(WindowManager& manager)
{
    platform::MSG message{};
    platform::PeekMessageA(&message, manager.MainWindow(), 0, 0, platform::PM_NOREMOVE);
}

// The drawing origin: the top-left corner of the text area.
inline platform::POINT Origin(const UserWindow& window)
{
    return platform::POINT{window.m_rcTextArea.left, window.m_rcTextArea.top};
}

} // namespace toolkit::drawing
