#pragma once
// Visual styles: our own theme engine, in place of the host's optional
// visual-style library. It draws push buttons (part BP_PUSHBUTTON) in a
// rounded, softly shaded look of its own, in five states.
//
// Themes are on unless the environment says QV_THEME=classic; then the theme
// library is absent (ThemeLibraryPresent() is false, FindThemeFunction finds
// nothing and OpenThemeData answers null), as on a host without visual
// styles, and everything draws in the classic look. The environment is read
// at each call.

#include "platform/Types.h"
#include "platform/WinError.h" // HRESULT, S_OK, E_FAIL, E_INVALIDARG

namespace platform {

using HTHEME = HANDLE;

// Button parts and push-button states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;

// Whether visual styles are on (QV_THEME is not "classic").
BOOL IsThemeActive();
// Opens the theme of the first class in the semicolon-separated list that the
// engine knows ("Button"); null when themes are off or no class is known.
HTHEME OpenThemeData(HWND hwnd, const wchar_t* classList);
HRESULT CloseThemeData(HTHEME theme);
// Draws the part's background in the state over `rect`, cut to `clip`
// (optional). The corners outside the rounded shape are left untouched.
HRESULT DrawThemeBackground(HTHEME theme, HDC hdc, int part, int state, const RECT* rect, const RECT* clip);
// Draws the text (UTF-16; characters above 0xFF become '?') in the state's
// colour with the DC's font, DT_* flags as DrawTextA; `flags2` is unused.
HRESULT DrawThemeText(HTHEME theme, HDC hdc, int part, int state, const wchar_t* text, int length,
                      DWORD flags, DWORD flags2, const RECT* rect);
// The part of `bounds` inside the border where contents go.
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC hdc, int part, int state, const RECT* bounds,
                                      RECT* content);
// Rounded corners: the parent shows through them.
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);

// The theme library as the toolkit's loader sees it: whether it is present
// and the address of one of the functions above by name (null when themes
// are off or the name is unknown).
bool ThemeLibraryPresent();
void* FindThemeFunction(const char* name);

} // namespace platform
