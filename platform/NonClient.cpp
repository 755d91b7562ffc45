// The classic frame: borders, caption with its buttons, menu bar and client
// edge; hit testing; system metrics and colours.

#include <algorithm>

#include "platform/Display.h"
#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/Presenter.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Frame sizes of the classic look, in pixels.
constexpr int kBorder = 1;        // WS_BORDER alone
// The frame width is chosen with precedence thick over dialog over border, so a window with
// WS_THICKFRAME gets 4 whatever its other bits are.
constexpr int kDialogFrame = 3;   // WS_DLGFRAME, caption windows
constexpr int kThickFrame = 4;    // WS_THICKFRAME
constexpr int kClientEdge = 2;    // WS_EX_CLIENTEDGE
constexpr int kStaticEdge = 1;    // WS_EX_STATICEDGE
// LayoutOf gives the caption rectangle h - 1 rows and keeps the last row for the separator that
// PaintNonClient draws.
constexpr int kCaption = 19;      // caption bar plus its 1-pixel separator
constexpr int kSmallCaption = 16; // tool windows
constexpr int kMenuBar = 19;
constexpr int kCaptionButtonWidth = 16;
constexpr int kCaptionButtonHeight = 14;
constexpr int kScrollBarThickness = 16;

// Answers 0 when none of the frame bits is set, so such a window's caption and client area start
// at pixel 0.
int FrameWidth(DWORD style, DWORD exStyle)
{
    int b = 0;
    if (style & WS_THICKFRAME)
        b = kThickFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        b = kDialogFrame;
    else if (style & WS_BORDER)
        b = kBorder;
    return b;
}

// WS_CAPTION is WS_BORDER | WS_DLGFRAME, so both bits must be set; either one alone only gives a
// frame.
bool HasCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}

// All rectangles are in window coordinates, with the origin at the window's top-left corner. Every
// rectangle that is left default stays all zero, and Inside never matches it.
struct Layout
{
    int frame = 0;
    RECT caption{}; // empty when none
    RECT menu{};    // empty when none
    RECT client{};
    RECT close{}, maximize{}, minimize{};
};

// Stacks the parts from the top: frame, then caption, then menu bar, then client edge. For a
// thick-framed window with a caption, system menu, min/max boxes and a menu, 200 x 150 and with no
// edge styles: caption {4,4,196,22}, menu {4,23,196,42}, client {4,42,196,146}.
Layout LayoutOf(DWORD style, DWORD exStyle, bool hasMenu, int width, int height)
{
    Layout l;
    l.frame = FrameWidth(style, exStyle);
    int top = l.frame;
    if (HasCaption(style))
    {
        int h = (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
        l.caption = RECT{l.frame, top, width - l.frame, top + h - 1};
        top += h;
        // Centres the 14-pixel buttons in the h - 1 caption rows. For h = 19 this gives (18 - 14)
        // / 2 = 2; for a tool window's h = 16 it gives 0.
        int y = l.caption.top + (h - 1 - kCaptionButtonHeight) / 2;
        int x = l.caption.right - 2;
        if (style & WS_SYSMENU)
        {
            // With caption.right 196, the close button spans x 178..194. A 2-pixel gap follows,
            // then maximise at 160..176 and minimise at 144..160, with no gap between those two.
            l.close = RECT{x - kCaptionButtonWidth, y, x, y + kCaptionButtonHeight};
            x = l.close.left - 2;
            // Either box bit adds both buttons, so maximise and minimise are always set together.
            if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
            {
                l.maximize = RECT{x - kCaptionButtonWidth, y, x, y + kCaptionButtonHeight};
                l.minimize =
                    RECT{l.maximize.left - kCaptionButtonWidth, y, l.maximize.left, y + kCaptionButtonHeight};
            }
        }
    }
    if (hasMenu)
    {
        l.menu = RECT{l.frame, top, width - l.frame, top + kMenuBar};
        top += kMenuBar;
    }
    // The two edge styles add up, so a window with both has a 3-pixel edge.
    int edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += kClientEdge;
    if (exStyle & WS_EX_STATICEDGE)
        edge += kStaticEdge;
    // std::max keeps the client rectangle from turning inside out when the window is smaller than
    // its non-client parts; it becomes zero-sized at its top-left corner instead.
    l.client = RECT{l.frame + edge, top + edge, std::max(l.frame + edge, width - l.frame - edge),
                    std::max(top + edge, height - l.frame - edge)};
    return l;
}

bool Inside(const RECT& r, POINT p)
{
    // The right and bottom edges are excluded, so an all-zero rectangle contains no point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Glyph 0 draws the close X, glyph 1 the maximise outline, and any other value the minimise bar,
// all around the button's centre pixel.
void CaptionButton(HDC dc, RECT r, int glyph)
{
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &r, face);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (glyph == 0)
    { // close: an X two pixels wide
        // Each of the 7 steps fills a 2 x 1 block on each diagonal, moving one pixel down and one
        // pixel inward each time.
        for (int i = 0; i < 7; ++i)
        {
            RECT a{cx - 4 + i, cy - 4 + i, cx - 2 + i, cy - 3 + i};
            RECT b{cx + 2 - i, cy - 4 + i, cx + 4 - i, cy - 3 + i};
            FillRect(dc, &a, black);
            FillRect(dc, &b, black);
        }
    }
    else if (glyph == 1)
    { // maximise: a window outline with a thick top
        RECT o{cx - 5, cy - 5, cx + 4, cy + 4};
        FrameRect(dc, &o, black);
        RECT t{cx - 5, cy - 4, cx + 4, cy - 3};
        FillRect(dc, &t, black);
    }
    else
    { // minimise: a bar at the bottom
        RECT bar{cx - 4, cy + 2, cx + 2, cy + 4};
        FillRect(dc, &bar, black);
    }
}

} // namespace

namespace detail {

// Uses the same LayoutOf as painting and hit testing, so the client rectangle always matches what
// those two see.
RECT ClientInWindow(DWORD style, DWORD exStyle, bool hasMenu, int width, int height)
{
    return LayoutOf(style, exStyle, hasMenu, width, height).client;
}

void PaintNonClient(HWND hwnd)
{
    DWORD style, exStyle;
    std::string text;
    bool active, hasMenu;
    HMENU menu;
    int hot, width, height;
    {
        // The fields are copied out inside this scope, so every drawing call below runs with the
        // window lock already released.
        LockedWindow w(hwnd);
        if (!w)
            return;
        style = w->style;
        exStyle = w->exStyle;
        text = w->text;
        active = w->active;
        menu = w->menu;
        // A menu counts only for a window that is not a child. HitTestLocked and MenuBarOf apply
        // the same rule.
        hasMenu = menu && !(style & WS_CHILD);
        hot = w->hotMenuItem;
        width = w->rect.right - w->rect.left;
        height = w->rect.bottom - w->rect.top;
    }
    Layout l = LayoutOf(style, exStyle, hasMenu, width, height);
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    RECT r{0, 0, width, height};
    // For frames of 3 or 4, BF_ADJUST shrinks r by the 2-pixel raised edge. The loop then draws
    // frame - 2 rings in the border colour: 2 for a thick frame and 1 for a dialog frame.
    if (l.frame >= kDialogFrame)
    {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH face = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        for (int i = 2; i < l.frame; ++i)
        {
            FrameRect(dc, &r, face);
            r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
    }
    else if (l.frame == kBorder)
    {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if (!IsEmpty(l.caption))
    {
        COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        // TRIVERTEX channels are 16-bit, so each 8-bit colour is shifted into the high byte. The
        // fill runs horizontally from the left colour to the right one.
        TRIVERTEX v[2] = {
            {l.caption.left, l.caption.top, static_cast<COLOR16>(GetRValue(from) << 8),
             static_cast<COLOR16>(GetGValue(from) << 8), static_cast<COLOR16>(GetBValue(from) << 8), 0},
            {l.caption.right, l.caption.bottom, static_cast<COLOR16>(GetRValue(to) << 8),
             static_cast<COLOR16>(GetGValue(to) << 8), static_cast<COLOR16>(GetBValue(to) << 8), 0},
        };
        GRADIENT_RECT g{0, 1};
        GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
        // Fills the row just below the caption rectangle, the one LayoutOf kept back for the
        // separator.
        RECT separator{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1};
        FillRect(dc, &separator, GetSysColorBrush(COLOR_BTNFACE));
        // The caption font is created on every paint and deleted only after the old font is
        // selected back into the DC.
        HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // Text stops 2 pixels left of the leftmost button. With minimise at 144 it ends at 142;
        // with no buttons it runs to the caption's right edge.
        RECT tr{
            l.caption.left + 3, l.caption.top,
            (IsEmpty(l.minimize) ? (IsEmpty(l.close) ? l.caption.right : l.close.left) : l.minimize.left) - 2,
            l.caption.bottom};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
        if (!IsEmpty(l.close))
            CaptionButton(dc, l.close, 0);
        if (!IsEmpty(l.maximize))
        {
            CaptionButton(dc, l.maximize, 1);
            // Minimise is drawn without its own check because LayoutOf sets it whenever it sets
            // maximise.
            CaptionButton(dc, l.minimize, 2);
        }
    }
    if (!IsEmpty(l.menu))
        PaintMenuBar(dc, menu, l.menu, hot);
    // The edge is drawn outward from the client rectangle. With the static edge as well, e starts
    // 3 pixels out: BDR_SUNKENOUTER draws the outer pixel and BF_ADJUST moves e in by 1 for the
    // 2-pixel sunken edge.
    if (exStyle & WS_EX_CLIENTEDGE)
    {
        int s = (exStyle & WS_EX_STATICEDGE) ? kStaticEdge : 0;
        RECT e{l.client.left - kClientEdge - s, l.client.top - kClientEdge - s,
               l.client.right + kClientEdge + s, l.client.bottom + kClientEdge + s};
        if (s)
            DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    }
    else if (exStyle & WS_EX_STATICEDGE)
    {
        RECT e{l.client.left - kStaticEdge, l.client.top - kStaticEdge, l.client.right + kStaticEdge,
               l.client.bottom + kStaticEdge};
        DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    ReleaseDC(hwnd, dc);
}

// Maps the screen point into this window's coordinates, using the top-level window's rectangle
// plus this window's offset inside it. Answers false for an unknown handle or when no offset can
// be found. Buttons are tested before the caption because they lie inside it.
bool HitTestLocked(HWND hwnd, POINT screen, LRESULT* hit)
{
    auto w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    HWND top;
    POINT offset;
    if (!OffsetInTopLevel(hwnd, &top, &offset))
        return false;
    auto t = FindWindowLocked(top);
    POINT p{screen.x - t->rect.left - offset.x, screen.y - t->rect.top - offset.y};
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    Layout l = LayoutOf(w->style, w->exStyle, w->menu && !(w->style & WS_CHILD), width, height);
    // A point outside the window still succeeds, answering HTNOWHERE.
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
        *hit = HTNOWHERE;
    else if (Inside(l.client, p))
        *hit = HTCLIENT;
    else if (Inside(l.close, p))
        *hit = HTCLOSE;
    else if (Inside(l.maximize, p))
        *hit = HTMAXBUTTON;
    else if (Inside(l.minimize, p))
        *hit = HTMINBUTTON;
    else if (Inside(RECT{l.caption.left, l.caption.top, l.caption.right, l.caption.bottom + 1}, p))
        *hit = HTCAPTION;
    else if (Inside(l.menu, p))
        *hit = HTMENU;
    else
        *hit = HTBORDER;
    return true;
}

int MenuBarHeight()
{
    return kMenuBar;
}

// The menu bar rectangle of a window, in window coordinates.
bool MenuBarOf(HWND hwnd, RECT* bar, HMENU* menu)
{
    // No bar for a child window or a window without a menu, the same rule that painting uses.
    // LayoutOf is then told there is a menu.
    auto w = FindWindowLocked(hwnd);
    if (!w || !w->menu || (w->style & WS_CHILD))
        return false;
    Layout l =
        LayoutOf(w->style, w->exStyle, true, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    *bar = l.menu;
    *menu = w->menu;
    return true;
}

} // namespace detail

// ---- System metrics and colours ----

int GetSystemMetrics(int index)
{
    int width = 0, height = 0, bpp = 0;
    // The presenter is asked only for the indices that depend on the screen size.
    if (index == SM_CXSCREEN || index == SM_CYSCREEN || index == SM_CXFULLSCREEN ||
        index == SM_CYFULLSCREEN || index == SM_CXMAXIMIZED || index == SM_CYMAXIMIZED ||
        index == SM_CXVIRTUALSCREEN || index == SM_CYVIRTUALSCREEN)
        ThePresenter().DisplayMode(&width, &height, &bpp);
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return height;
    case SM_CXFULLSCREEN:
        return width;
    case SM_CYFULLSCREEN:
        // The full-screen height is one caption shorter than the screen, for example 768 - 19 =
        // 749.
        return height - kCaption;
    case SM_CXMAXIMIZED:
        // Adds a thick frame on each side, for example 1024 + 8 = 1032.
        return width + 2 * kThickFrame;
    case SM_CYMAXIMIZED:
        return height + 2 * kThickFrame;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return kScrollBarThickness;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CYSMCAPTION:
        return kSmallCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kThickFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kClientEdge;
    case SM_CYMENU:
        return kMenuBar;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CMONITORS:
        return 1;
    // Every index not listed answers 0.
    default:
        return 0;
    }
}

// Indexed by the COLOR_ value. An index outside the table answers 0, which is black.
COLORREF GetSysColor(int index)
{
    // The classic Windows 2000 scheme.
    static constexpr COLORREF kColours[kSysColorCount] = {
        RGB(212, 208, 200), // scroll bar
        RGB(58, 110, 165),  // desktop
        RGB(10, 36, 106),   // active caption
        RGB(128, 128, 128), // inactive caption
        RGB(212, 208, 200), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(212, 208, 200), // active border
        RGB(212, 208, 200), // inactive border
        RGB(128, 128, 128), // application workspace
        RGB(10, 36, 106),   // highlight
        RGB(255, 255, 255), // highlight text
        RGB(212, 208, 200), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(212, 208, 200), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(64, 64, 64),    // 3-D dark shadow
        RGB(212, 208, 200), // 3-D light
        RGB(0, 0, 0),       // tooltip text
        RGB(255, 255, 225), // tooltip background
        RGB(180, 180, 180), // (unused index 25)
        RGB(0, 0, 128),     // hot-tracked item
        RGB(166, 202, 240), // gradient of the active caption
        RGB(192, 192, 192), // gradient of the inactive caption
    };
    return index >= 0 && index < kSysColorCount ? kColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    // The system colour brushes are the (COLOR_x + 1) values, which every
    // drawing call takes as the brush of that system colour.
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    // Each brush is a small integer, not a GDI object, so there is nothing to delete. For example,
    // COLOR_BTNFACE (15) gives 16.
    return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1));
}

BOOL MessageBeep(UINT)
{
    // Makes no sound and always reports success.
    return TRUE;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNum, DEVMODEA* mode)
{
    // Only the current settings or mode 0 are answered, and both describe the presenter's single
    // mode.
    if (!mode || (modeNum != ENUM_CURRENT_SETTINGS && modeNum != 0))
        return FALSE;
    int width, height, bpp;
    ThePresenter().DisplayMode(&width, &height, &bpp);
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode->dmBitsPerPel = static_cast<DWORD>(bpp);
    mode->dmPelsWidth = static_cast<DWORD>(width);
    mode->dmPelsHeight = static_cast<DWORD>(height);
    // The refresh rate is a fixed value, not read from the presenter.
    mode->dmDisplayFrequency = 60;
    return TRUE;
}

} // namespace platform
