// Our visual-style engine: rounded push buttons with a soft vertical
// gradient, drawn straight into the DC's pixels with Cairo (anti-aliased,
// unlike the classic look's square edges).

#include "platform/Theme.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Gdi.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/Surface.h"

namespace platform {

using namespace detail;

namespace {

// The engine's only theme; the address of its single instance is the HTHEME handle that
// OpenThemeData returns and the other calls check for.
struct ThemeClass
{
    const char* name;
};

ThemeClass g_buttonTheme{"Button"};

// Corner radius in pixels for the outline. The inner line uses one less, and RoundedPath shrinks
// it further for small buttons.
constexpr double kRadius = 4.0;

// How one push-button state looks.
struct StateLook
{
    COLORREF top;    // gradient start
    COLORREF bottom; // gradient end
    COLORREF border; // the 1-pixel outline
    COLORREF inner;  // a 1-pixel line inside the outline (or CLR_NONE)
    COLORREF text;
};

// RGB() masks its result to 24 bits, so this value can never equal a real colour and is safe to
// use as the "no inner line" marker.
constexpr COLORREF kNoLine = 0xFFFFFFFF;

// Any state the switch does not list, including out-of-range values, gets the normal look.
StateLook LookOf(int state)
{
    switch (state)
    {
    case PBS_HOT:
        return {RGB(0xF2, 0xF9, 0xFF), RGB(0xB8, 0xDC, 0xF8), RGB(0x3C, 0x7F, 0xB1), RGB(0xFF, 0xFF, 0xFF),
                RGB(0x0B, 0x3A, 0x62)};
    case PBS_PRESSED:
        return {RGB(0x8E, 0xB6, 0xD8), RGB(0xDA, 0xEB, 0xF8), RGB(0x2C, 0x58, 0x7E), kNoLine,
                RGB(0x06, 0x22, 0x3A)};
    case PBS_DISABLED:
        return {RGB(0xE8, 0xE8, 0xE8), RGB(0xE8, 0xE8, 0xE8), RGB(0xB4, 0xB4, 0xB4), kNoLine,
                RGB(0x98, 0x98, 0x98)};
    case PBS_DEFAULTED:
        return {RGB(0xFC, 0xFC, 0xFC), RGB(0xD6, 0xDD, 0xE6), RGB(0x1E, 0x78, 0xD2), RGB(0x8C, 0xC4, 0xF2),
                RGB(0x1A, 0x24, 0x30)};
    case PBS_NORMAL:
    default:
        return {RGB(0xFC, 0xFC, 0xFC), RGB(0xD6, 0xDD, 0xE6), RGB(0x70, 0x7A, 0x86), RGB(0xFF, 0xFF, 0xFF),
                RGB(0x1A, 0x24, 0x30)};
    }
}

// Converts the 0x00BBGGRR bytes to Cairo's 0..1 components.
void Colour(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void Colour(cairo_pattern_t* p, double at, COLORREF c)
{
    cairo_pattern_add_color_stop_rgb(p, at, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Weights `a` three to one against `b`, with integer division per channel; for example 252 and 214
// give (756 + 214) / 4 = 242.
COLORREF Mix(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) * 3 + GetRValue(b)) / 4, (GetGValue(a) * 3 + GetGValue(b)) / 4,
               (GetBValue(a) * 3 + GetBValue(b)) / 4);
}

// Traces the outline clockwise (y grows downwards), starting with the top-right corner. The radius
// is clamped to half the smaller side so the arcs never overlap; for example w=6, h=20, r=4 gives
// r=3.
void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

bool KnownTheme(HTHEME theme)
{
    return theme == static_cast<HTHEME>(&g_buttonTheme);
}

// Compares the wide string against an ASCII name ignoring case. Any character above 0x7F makes the
// names differ, so tolower never sees a value it cannot handle.
bool SameNoCase(const std::wstring& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i] > 0x7F ||
            std::tolower(static_cast<int>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips only spaces, not tabs or other blanks, so " Button " matches but a tab-padded name does
// not.
std::wstring Trimmed(std::wstring s)
{
    while (!s.empty() && s.front() == L' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
    return s;
}

} // namespace

BOOL IsThemeActive()
{
    // Read on every call, so changing QV_THEME switches themes on or off for later calls.
    const char* v = std::getenv("QV_THEME");
    return !(v && std::strcmp(v, "classic") == 0);
}

HTHEME OpenThemeData(HWND, const wchar_t* classList)
{
    if (!IsThemeActive() || !classList)
        return nullptr;
    std::wstring list(classList);
    size_t start = 0;
    // Using `<=` also visits the empty token after a trailing ';'. For "Edit; button" the second
    // token trims to "button" and matches. An empty list checks one empty token and answers null.
    while (start <= list.size())
    {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        if (SameNoCase(Trimmed(list.substr(start, end - start)), g_buttonTheme.name))
            return static_cast<HTHEME>(&g_buttonTheme);
        start = end + 1;
    }
    return nullptr;
}

HRESULT CloseThemeData(HTHEME theme)
{
    // The theme is a static object, so there is nothing to free; only the known handle counts as
    // valid.
    return KnownTheme(theme) ? S_OK : E_INVALIDARG;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC hdc, int part, int state, const RECT* rect, const RECT* clip)
{
    if (!KnownTheme(theme) || part != BP_PUSHBUTTON || !rect)
        return E_INVALIDARG;
    // An empty or inverted rectangle succeeds without drawing anything.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return S_OK;
    StateLook look = LookOf(state);
    // Held across FindDc and the whole drawing, so the DC and its surface stay put while Cairo
    // writes into the pixels.
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return E_INVALIDARG;
    t.surface->BeginDirect();
    cairo_t* cr = cairo_create(t.surface->cairo());
    // The target's clip is applied before the translation, so it is in surface coordinates. The
    // translation then makes `rect` and `clip` relative to the DC's origin.
    cairo_rectangle(cr, t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top);
    cairo_clip(cr);
    cairo_translate(cr, t.ox, t.oy);
    if (clip)
    {
        cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
        cairo_clip(cr);
    }
    double x = rect->left, y = rect->top;
    double w = rect->right - rect->left, h = rect->bottom - rect->top;

    // The face: a vertical gradient inside the rounded outline.
    RoundedPath(cr, x + 0.5, y + 0.5, w - 1, h - 1, kRadius);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + h);
    Colour(face, 0.0, look.top);
    if (state != PBS_PRESSED && state != PBS_DISABLED)
        Colour(face, 0.45, Mix(look.top, look.bottom)); // a brighter upper half
    Colour(face, 1.0, look.bottom);
    cairo_set_source(cr, face);
    // Preserving the path lets the outline stroke reuse it after the fill.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);

    // The outline, then the soft inner line.
    Colour(cr, look.border);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The inset path is only drawn when the button is more than 4 pixels in each direction, so the
    // inner rectangle keeps a positive size.
    if (look.inner != kNoLine && w > 4 && h > 4)
    {
        RoundedPath(cr, x + 1.5, y + 1.5, w - 3, h - 3, kRadius - 1);
        Colour(cr, look.inner);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Flushes Cairo's pending writes to the surface before the surface is used by other drawing
    // calls.
    cairo_surface_flush(t.surface->cairo());
    return S_OK;
}

HRESULT DrawThemeText(HTHEME theme, HDC hdc, int part, int state, const wchar_t* text, int length,
                      DWORD flags, DWORD, const RECT* rect)
{
    if (!KnownTheme(theme) || part != BP_PUSHBUTTON || !text || !rect)
        return E_INVALIDARG;
    // A negative length means the text is NUL-terminated.
    size_t n = length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
    std::string narrow(n, '?');
    // Each character up to 0xFF is copied as one byte; the rest stay '?'. The byte string always
    // has one byte per input character.
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned>(text[i]) <= 0xFF)
            narrow[i] = static_cast<char>(text[i]);
    RECT r = *rect;
    // Pressed buttons shift their text one pixel right and down.
    if (state == PBS_PRESSED)
        r = RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    // The DC's text colour and background mode are restored afterwards, so the caller's DC state
    // is unchanged.
    COLORREF oldColour = SetTextColor(hdc, LookOf(state).text);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    DrawTextA(hdc, narrow.c_str(), static_cast<int>(narrow.size()), &r, flags);
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColour);
    return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int, const RECT* bounds, RECT* content)
{
    if (!KnownTheme(theme) || part != BP_PUSHBUTTON || !bounds || !content)
        return E_INVALIDARG;
    *content = RECT{bounds->left + 3, bounds->top + 3, bounds->right - 3, bounds->bottom - 3};
    return S_OK;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int)
{
    // True for every state, because every state draws rounded corners that leave the parent's
    // pixels showing.
    return KnownTheme(theme) && part == BP_PUSHBUTTON;
}

bool ThemeLibraryPresent()
{
    return IsThemeActive() != FALSE;
}

void* FindThemeFunction(const char* name)
{
    if (!ThemeLibraryPresent() || !name)
        return nullptr;
    struct Entry
    {
        const char* name;
        void* function;
    };
    // Names must match exactly, including case. The caller must cast a result back to the
    // function's exact signature before calling it.
    const Entry table[] = {
        {"OpenThemeData", reinterpret_cast<void*>(&OpenThemeData)},
        {"CloseThemeData", reinterpret_cast<void*>(&CloseThemeData)},
        {"DrawThemeBackground", reinterpret_cast<void*>(&DrawThemeBackground)},
        {"DrawThemeText", reinterpret_cast<void*>(&DrawThemeText)},
        {"GetThemeBackgroundContentRect", reinterpret_cast<void*>(&GetThemeBackgroundContentRect)},
        {"IsThemeActive", reinterpret_cast<void*>(&IsThemeActive)},
        {"IsThemeBackgroundPartiallyTransparent",
         reinterpret_cast<void*>(&IsThemeBackgroundPartiallyTransparent)},
    };
    for (const Entry& e : table)
        if (std::strcmp(e.name, name) == 0)
            return e.function;
    return nullptr;
}

} // namespace platform
