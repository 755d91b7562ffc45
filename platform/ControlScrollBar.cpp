// The scroll bar that list boxes and edit controls draw inside themselves.

#include "platform/detail/ControlScrollBar.h"

#include <algorithm>

#include "platform/Gdi.h"
#include "platform/User.h"

namespace platform::detail {

namespace {

// Pixel positions along the bar, in the same coordinates as the bar rectangle.
struct Geometry
{
    int arrow = 0;
    int trackTop = 0;
    int trackBottom = 0;
    int thumbTop = 0;
    int thumbSize = 0;
};

// Arrows are square, each at most half the bar's height. Example: bar 16 wide and 100 tall, page
// 10, total 50, pos 20, MaxPos() 40. Then arrow is 16 and the track 68. The thumb is 68 × 10 / 50
// = 13, travel is 55, and thumbTop is 16 + 55 × 20 / 40 = 43.
Geometry GeometryOf(const RECT& bar, const ScrollModel& m)
{
    Geometry g;
    int height = bar.bottom - bar.top;
    g.arrow = std::min<int>(bar.right - bar.left, height / 2);
    g.trackTop = bar.top + g.arrow;
    g.trackBottom = bar.bottom - g.arrow;
    int track = g.trackBottom - g.trackTop;
    // With no scrolling or no track, thumbSize stays 0, which drawing and hit testing treat as no
    // thumb.
    if (!m.CanScroll() || track <= 0)
        return g;
    // The thumb is at least 8 pixels and at most the whole track. The long long keeps track × page
    // from overflowing.
    g.thumbSize = std::clamp(static_cast<int>(static_cast<long long>(track) * m.page / m.total), 8, track);
    int travel = track - g.thumbSize;
    g.thumbTop = g.trackTop + static_cast<int>(static_cast<long long>(travel) *
                                               std::clamp(m.pos, 0, m.MaxPos()) / std::max(1, m.MaxPos()));
    return g;
}

void Arrow(HDC dc, RECT box, bool up, bool enabled)
{
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = box;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Draws a four-row triangle, row by row, offset by dx and dy.
    auto draw = [&](int dx, int dy, HBRUSH ink) {
        for (int i = 0; i < 4; ++i)
        {
            RECT line = up ? RECT{cx - i + dx, cy - 2 + i + dy, cx + i + 1 + dx, cy - 1 + i + dy}
                           : RECT{cx - 3 + i + dx, cy - 1 + i + dy, cx + 4 - i + dx, cy + i + dy};
            FillRect(dc, &line, ink);
        }
    };
    if (enabled)
    {
        draw(0, 0, GetSysColorBrush(COLOR_BTNTEXT));
    }
    else
    {
        // Disabled arrows are embossed: highlight one pixel down and right, then gray over it.
        draw(1, 1, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        draw(0, 0, GetSysColorBrush(COLOR_GRAYTEXT));
    }
}

} // namespace

RECT ScrollBarRect(const RECT& client)
{
    int width = GetSystemMetrics(SM_CXVSCROLL);
    // As wide as SM_CXVSCROLL, but never starting left of client.left.
    return RECT{std::max(client.left, client.right - width), client.top, client.right, client.bottom};
}

void DrawScrollBar(HDC dc, const RECT& bar, const ScrollModel& m, bool enabled)
{
    Geometry g = GeometryOf(bar, m);
    // The track: the classic 50% pattern of highlight and face.
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_SCROLLBAR);
    // A pixel-by-pixel checkerboard of face and highlight.
    for (int y = g.trackTop; y < g.trackBottom; ++y)
        for (int x = bar.left; x < bar.right; ++x)
            SetPixel(dc, x, y, ((x + y) & 1) ? face : light);
    bool live = enabled && m.CanScroll();
    // The up arrow looks enabled only above position 0; the down arrow only below MaxPos().
    Arrow(dc, RECT{bar.left, bar.top, bar.right, g.trackTop}, true, live && m.pos > 0);
    Arrow(dc, RECT{bar.left, g.trackBottom, bar.right, bar.bottom}, false, live && m.pos < m.MaxPos());
    if (live && g.thumbSize > 0)
    {
        RECT thumb{bar.left, g.thumbTop, bar.right, g.thumbTop + g.thumbSize};
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

// Also reports the thumb's top, so a drag can keep the pointer's offset within the thumb.
ScrollHit HitScrollBar(const RECT& bar, const ScrollModel& m, int y, int* thumbTop)
{
    Geometry g = GeometryOf(bar, m);
    if (thumbTop)
        *thumbTop = g.thumbTop;
    if (y < bar.top || y >= bar.bottom)
        return ScrollHit::None;
    if (y < g.trackTop)
        return ScrollHit::LineUp;
    if (y >= g.trackBottom)
        return ScrollHit::LineDown;
    // With no thumb, clicks on the track hit nothing.
    if (g.thumbSize == 0)
        return ScrollHit::None;
    if (y < g.thumbTop)
        return ScrollHit::PageUp;
    if (y >= g.thumbTop + g.thumbSize)
        return ScrollHit::PageDown;
    return ScrollHit::Thumb;
}

int ScrollPosForThumb(const RECT& bar, const ScrollModel& m, int thumbTop)
{
    Geometry g = GeometryOf(bar, m);
    int travel = g.trackBottom - g.trackTop - g.thumbSize;
    if (travel <= 0)
        return 0;
    // Inverts the thumbTop mapping of GeometryOf. With the earlier example, thumbTop 43 gives
    // along 27, and (27 × 40 × 2 + 55) / 110 rounds to 20.
    int along = std::clamp(thumbTop - g.trackTop, 0, travel);
    // Rounded to the nearest position.
    return std::clamp(
        static_cast<int>((static_cast<long long>(along) * m.MaxPos() * 2 + travel) / (2 * travel)), 0,
        m.MaxPos());
}

} // namespace platform::detail
