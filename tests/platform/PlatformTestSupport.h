#pragma once
// Helpers shared by the platform tests: a message pump with a time limit
// and a plain window class.

#include <chrono>
#include <cstring>
#include <string>
#include <functional>

#include "platform/Win32.h"

namespace platform::test {

// Dispatches messages of the calling thread until `done` holds or the time
// runs out; answers `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        WaitMessageTimeout(5);
    }
    return true;
}

// Dispatches everything that is waiting now.
inline void PumpPending()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Registers a class named `name` with `proc` (once per name and process).
inline void RegisterTestClass(const char* name, WNDPROC proc, HBRUSH background = nullptr)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

// The composed pixel (0x00RRGGBB) of a window at (x, y), or -1.
inline long ComposedPixel(HWND hwnd, int x, int y)
{
    int w = 0, h = 0;
    std::string pixels;
    if (!CaptureWindow(hwnd, &w, &h, &pixels) || x < 0 || y < 0 || x >= w || y >= h)
        return -1;
    uint32_t p;
    std::memcpy(&p, pixels.data() + (static_cast<size_t>(y) * w + x) * 4, 4);
    return static_cast<long>(p);
}

} // namespace platform::test
