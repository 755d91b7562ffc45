// The system scroll bar control ("ScrollBar"), in the classic look. Like the
// host's, it never moves itself: it tells its parent (WM_HSCROLL/WM_VSCROLL)
// and the parent sets the new position.

#include <algorithm>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// Per-window state reached through ControlState. During a drag, trackPos follows the thumb while
// pos stays put until the parent sets it. disabledArrows holds only ESB_DISABLE_LEFT/RIGHT bits.
struct ScrollState
{
    int min = 0;
    int max = 100;
    int pos = 0;
    UINT page = 0;
    UINT disabledArrows = ESB_ENABLE_BOTH;
    bool dragging = false;
    int dragOffset = 0;
    int trackPos = 0;
};

bool Vertical(HWND hwnd)
{
    return (GetWindowLongPtrA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
}

// The parts along the bar, in pixels from its start.
struct BarParts
{
    int length = 0; // of the whole bar
    int arrow = 0;  // size of each arrow button
    int thumbStart = 0;
    int thumbSize = 0;
};

// The arrows are as long as the bar is thick, but at most half its length. The thumb is track *
// page / (range + 1), at least 8 pixels, or square when there is no page. Example: length 200,
// thickness 16, range 0..99, page 10 gives a 168-pixel track and a 16-pixel thumb. Travel is then
// 152 and span is 90, so pos 45 puts the thumb at 16 + 152 * 45 / 90 = 92.
BarParts PartsOf(HWND hwnd, const ScrollState& s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    bool vertical = Vertical(hwnd);
    BarParts p;
    p.length = vertical ? r.bottom : r.right;
    int thickness = vertical ? r.right : r.bottom;
    p.arrow = std::min(thickness, p.length / 2);
    int track = p.length - 2 * p.arrow;
    int range = s.max - s.min;
    if (s.page > 0 && range >= 0)
        p.thumbSize = std::max(8, static_cast<int>(static_cast<int64_t>(track) * s.page / (range + 1)));
    else
        p.thumbSize = thickness;
    p.thumbSize = std::min(p.thumbSize, track);
    int travel = track - p.thumbSize;
    int span = std::max(1, range - (s.page > 0 ? static_cast<int>(s.page) - 1 : 0));
    // While dragging, the thumb is drawn at trackPos, not pos. Clamping to min + span keeps the
    // thumb inside the track when pos lies in the last page.
    int at = s.dragging ? s.trackPos : s.pos;
    p.thumbStart =
        p.arrow + (range > 0 ? static_cast<int>(static_cast<int64_t>(travel) *
                                                (std::clamp(at, s.min, s.min + span) - s.min) / span)
                             : 0);
    return p;
}

// A rectangle spanning the bar's full thickness, from..to along its length.
RECT Along(HWND hwnd, int from, int to)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return Vertical(hwnd) ? RECT{0, from, r.right, to} : RECT{from, 0, to, r.bottom};
}

// Draws four rows, or columns for left and right, growing from 1 to 7 pixels away from the point,
// centred in box.
void Arrow(HDC dc, RECT box, int direction, bool enabled) // 0 up, 1 down, 2 left, 3 right
{
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = box;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 4; ++i)
    {
        RECT line;
        switch (direction)
        {
        case 0:
            line = RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i};
            break;
        case 1:
            line = RECT{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i};
            break;
        case 2:
            line = RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1};
            break;
        default:
            line = RECT{cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i};
            break;
        }
        FillRect(dc, &line, ink);
    }
}

void Paint(HWND hwnd, ScrollState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    BarParts p = PartsOf(hwnd, s);
    bool vertical = Vertical(hwnd);
    // The track: the classic 50% pattern of highlight and face.
    RECT track = Along(hwnd, p.arrow, p.length - p.arrow);
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_SCROLLBAR);
    for (LONG y = track.top; y < track.bottom; ++y)
        for (LONG x = track.left; x < track.right; ++x)
            SetPixel(dc, x, y, ((x + y) & 1) ? face : light);
    Arrow(dc, Along(hwnd, 0, p.arrow), vertical ? 0 : 2, !(s.disabledArrows & ESB_DISABLE_LEFT));
    Arrow(dc, Along(hwnd, p.length - p.arrow, p.length), vertical ? 1 : 3,
          !(s.disabledArrows & ESB_DISABLE_RIGHT));
    // No thumb is drawn for an empty or inverted range, or when both arrows are disabled.
    if (s.max > s.min && s.disabledArrows != ESB_DISABLE_BOTH && p.thumbSize > 0)
    {
        RECT thumb = Along(hwnd, p.thumbStart, p.thumbStart + p.thumbSize);
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
    EndPaint(hwnd, &ps);
}

// Only the low 16 bits of pos reach the parent, in the HIWORD of wParam. lParam carries this bar's
// handle, and nothing is sent when there is no parent.
void Tell(HWND hwnd, WORD code, int pos = 0)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// The inverse of PartsOf's mapping, rounded to nearest by the + travel / 2. In the example above,
// along 92 gives offset 76, and (76 * 90 + 76) / 152 = 45. It returns min when the thumb cannot
// move or the range holds no more than one page.
int PositionAt(HWND hwnd, const ScrollState& s, int along)
{
    BarParts p = PartsOf(hwnd, s);
    int travel = p.length - 2 * p.arrow - p.thumbSize;
    int range = s.max - s.min - (s.page > 0 ? static_cast<int>(s.page) - 1 : 0);
    if (travel <= 0 || range <= 0)
        return s.min;
    int offset = std::clamp(along - p.arrow, 0, travel);
    return s.min + static_cast<int>((static_cast<int64_t>(offset) * range + travel / 2) / travel);
}

} // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto state = ControlState<ScrollState>(hwnd);
    ScrollState& s = *state;
    switch (msg)
    {
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    // Returns the old position, and lParam is the redraw flag. Clamping against max(min, max) pins
    // pos to min when the range is inverted.
    case SBM_SETPOS: {
        int old = s.pos;
        s.pos = std::clamp(static_cast<int>(wParam), s.min, std::max(s.min, s.max));
        if (lParam)
            Repaint(hwnd);
        return old;
    }
    case SBM_GETPOS:
        return s.pos;
    // The new range is not checked. Pos is clamped into it, and the old pos is returned.
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = s.pos;
        s.min = static_cast<int>(wParam);
        s.max = static_cast<int>(lParam);
        s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
        if (msg == SBM_SETRANGEREDRAW)
            Repaint(hwnd);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s.min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s.max;
        return 0;
    case SBM_ENABLE_ARROWS:
        s.disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        Repaint(hwnd);
        return TRUE;
    // Returns the position after the change, or the current one when info is null. The page is not
    // checked against the range.
    case SBM_SETSCROLLINFO: {
        auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!info)
            return s.pos;
        if (info->fMask & SIF_RANGE)
        {
            s.min = info->nMin;
            s.max = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            s.page = info->nPage;
        if (info->fMask & SIF_POS)
            s.pos = info->nPos;
        s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
        if (wParam)
            Repaint(hwnd);
        return s.pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info)
            return FALSE;
        if (info->fMask & SIF_RANGE)
        {
            info->nMin = s.min;
            info->nMax = s.max;
        }
        if (info->fMask & SIF_PAGE)
            info->nPage = s.page;
        if (info->fMask & SIF_POS)
            info->nPos = s.pos;
        if (info->fMask & SIF_TRACKPOS)
            info->nTrackPos = s.dragging ? s.trackPos : s.pos;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Capture is taken before the area is known, so the button-up always comes back here and
        // SB_ENDSCROLL follows even a click on a disabled arrow.
        if (s.disabledArrows == ESB_DISABLE_BOTH || (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_DISABLED))
            return 0;
        BarParts p = PartsOf(hwnd, s);
        int along = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        SetCapture(hwnd);
        // Arrows are tested first, then the track before or after the thumb for paging; a hit on
        // the thumb starts a drag.
        if (along < p.arrow)
        {
            if (!(s.disabledArrows & ESB_DISABLE_LEFT))
                Tell(hwnd, SB_LINEUP);
        }
        else if (along >= p.length - p.arrow)
        {
            if (!(s.disabledArrows & ESB_DISABLE_RIGHT))
                Tell(hwnd, SB_LINEDOWN);
        }
        else if (along < p.thumbStart)
        {
            Tell(hwnd, SB_PAGEUP);
        }
        else if (along >= p.thumbStart + p.thumbSize)
        {
            Tell(hwnd, SB_PAGEDOWN);
        }
        else
        {
            s.dragging = true;
            // dragOffset remembers where on the thumb it was grabbed, so the thumb does not jump
            // to the pointer.
            s.dragOffset = along - p.thumbStart;
            s.trackPos = s.pos;
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.dragging)
        {
            int along = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            int pos = PositionAt(hwnd, s, along - s.dragOffset);
            // SB_THUMBTRACK is sent only when the computed position actually changes.
            if (pos != s.trackPos)
            {
                s.trackPos = pos;
                Tell(hwnd, SB_THUMBTRACK, pos);
                Repaint(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd)
        {
            bool dragged = s.dragging;
            s.dragging = false;
            ReleaseCapture();
            // Only tells the parent where the thumb was dropped; pos changes only when the parent
            // calls SetScrollPos.
            if (dragged)
                Tell(hwnd, SB_THUMBPOSITION, s.trackPos);
            Tell(hwnd, SB_ENDSCROLL);
            Repaint(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing capture ends a drag without telling the parent.
        s.dragging = false;
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform::detail

namespace platform {

// These wrappers only serve SB_CTL scroll bar controls; for any other bar they return 0 or FALSE
// without sending anything.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    return bar == SB_CTL ? static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw))
                         : 0;
}

int GetScrollPos(HWND hwnd, int bar)
{
    return bar == SB_CTL ? static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0)) : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    if (bar != SB_CTL || !IsWindow(hwnd))
        return FALSE;
    // Range and redraw are forwarded unchecked, and the answer is TRUE for any existing window.
    SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    if (bar != SB_CTL || !IsWindow(hwnd))
        return FALSE;
    SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    return bar == SB_CTL ? static_cast<int>(
                               SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)))
                         : 0;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    return bar == SB_CTL
               ? static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)))
               : FALSE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    return bar == SB_CTL ? static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0)) : FALSE;
}

} // namespace platform
