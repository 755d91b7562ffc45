#pragma once

#include "platform/Types.h"

namespace toolkit {

// The options of a scroll bar: exactly one orientation ("Horz"/"Horizontal" or
// "Vert"/"Vertical"), optionally "right" (vertical) or "bottom" (horizontal) to align it
// to that edge, and "disabled".
struct ScrollBarOptions
{
    bool m_bValid = false; // exactly one orientation was given
    bool m_bVertical = false;
    bool m_bAlignFar = false; // right edge (vertical) or bottom edge (horizontal)
    bool m_bDisabled = false;

    static ScrollBarOptions Parse(const char* options);
};

// A scroll bar's range and where its thumb starts.
inline constexpr int kScrollBarMinimum = 0;
inline constexpr int kScrollBarMaximum = 100;
inline constexpr int kScrollBarStart = 50;

// The diagnostic for a scroll bar without an orientation.
inline constexpr const char* kNeedOrientationMessage = "Error -> Need 'Vert' or 'Horz' qualifier";

struct ScrollBarPlace
{
    int m_iX = 0, m_iY = 0, m_iWidth = 0, m_iHeight = 0;
};

// Where a scroll bar goes in a client area of the given size. A bar of zero thickness
// takes the system thickness and sits on the left or top edge of the client area, or
// on the right or bottom edge when aligned there; a bar of zero length runs along the
// whole client area.
ScrollBarPlace PlaceScrollBar(const ScrollBarOptions& options, int x, int y, int width, int height,
                              int clientWidth, int clientHeight, int systemThickness);

} // namespace toolkit
