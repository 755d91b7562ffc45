#pragma once
// The display: where top-level windows appear and where input comes from.
//
// Two presenters stand behind one interface and show the same pixels, both
// taking the composed picture of each top-level window (its frame, its own
// pixels and every visible child composed in):
//  - headless: no display at all. The screen is a size (default 1024 x 768,
//    32 bits per pixel); windows can be saved as PNG; tests inject mouse and
//    keyboard input with the calls below.
//  - sdl: a real borderless SDL2 window per visible top-level window, at the
//    window's screen position, showing its composed pixels, with SDL's mouse,
//    keyboard and window events delivered as our messages. The thread that
//    runs the message loop of the windows drives SDL.
//
// Choosing: headless unless the program asks for a real display with
// UseRealDisplay(), which takes sdl when DISPLAY or WAYLAND_DISPLAY is set
// (headless otherwise). The environment variable QV_PRESENTER=sdl|headless
// overrides both. The choice is fixed by the first window shown or the first
// display query; choose before that.

#include <string>

#include "platform/Types.h"

namespace platform {

enum class PresenterKind
{
    Headless,
    Sdl,
};

// Ask for a real display (see above). Answers the kind in use.
PresenterKind UseRealDisplay();
// Force a presenter (QV_PRESENTER still wins). Answers the kind in use.
PresenterKind SelectPresenter(PresenterKind kind);
PresenterKind CurrentPresenter();

// Headless screen size and depth (ignored by sdl).
void SetHeadlessScreen(int width, int height, int bitsPerPixel);

// The composed picture of a window (top-level or child) as 0x00RRGGBB
// pixels, row by row; false for a bad handle.
bool CaptureWindow(HWND hwnd, int* width, int* height, std::string* pixels);
// Saves the composed picture of a window as PNG. False on failure.
bool SaveWindowPng(HWND hwnd, const char* path);

// ---- Injected input (headless tests; works with any presenter) ----
// Mouse at a screen position: moves the pointer there and, for a button,
// presses or releases it. The message goes to the window under the point (or
// to the capture window), client or non-client, like real input.
enum class MouseButton
{
    None,
    Left,
    Right,
    Middle,
};
void InjectMouseMove(int screenX, int screenY);
void InjectMouseButton(int screenX, int screenY, MouseButton button, bool down);
// A click: move, press, release.
void InjectClick(int screenX, int screenY, MouseButton button = MouseButton::Left);
// A wheel turn (WHEEL_DELTA, 120, a notch; positive away from the user): WM_MOUSEWHEEL
// to the focus window, or the window under the point when none has the focus.
void InjectMouseWheel(int screenX, int screenY, int delta);
// A key to the focus window: WM_KEYDOWN / WM_KEYUP with the virtual-key
// code (TranslateMessage makes the WM_CHAR of printable keys).
void InjectKey(UINT virtualKey, bool down);
// A typed character: WM_CHAR with the Windows-1252 code.
void InjectChar(unsigned char code);

} // namespace platform
