#pragma once
// The vertical scroll bar that a list box or a multi-line edit control with
// WS_VSCROLL draws along its right edge, in the classic look, and the mouse
// handling of it. Positions count items (or lines): `total` of them, `page`
// visible at once, the first visible one `pos`.

#include "platform/Types.h"

namespace platform::detail {

struct ScrollModel
{
    int total = 0;
    int page = 1;
    int pos = 0;
    int MaxPos() const { return total > page ? total - page : 0; }
    bool CanScroll() const { return total > page; }
};

enum class ScrollHit
{
    None,
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Thumb,
};

// The strip of the client area the bar takes (right edge, SM_CXVSCROLL wide).
RECT ScrollBarRect(const RECT& client);

// Draws the bar; `enabled` false draws grey arrows and no thumb.
void DrawScrollBar(HDC dc, const RECT& bar, const ScrollModel& m, bool enabled);

// What of the bar is at y (client coordinates); the thumb's top in *thumbTop.
ScrollHit HitScrollBar(const RECT& bar, const ScrollModel& m, int y, int* thumbTop);

// The position that puts the thumb's top at `thumbTop`.
int ScrollPosForThumb(const RECT& bar, const ScrollModel& m, int thumbTop);

} // namespace platform::detail
