/*
 * Reads the orientation, the alignment and the disabled flag from an options text, and works out
 * where a scroll bar sits in its client area.
 */
#include "toolkit/windows/ScrollBarOptions.h"

#include "toolkit/controls/Options.h"

namespace toolkit {

ScrollBarOptions ScrollBarOptions::Parse(const char* text)
{
    ScrollBarOptions options;
    // "Vertical" contains "Vert"; "Horizontal" does not contain "Horz".
    const bool horizontal = HasOption(text, "Horz") || HasOption(text, "Horizontal");
    const bool vertical = HasOption(text, "Vert");
    // "Horz Vert" and an empty text are both invalid.
    options.m_bValid = horizontal != vertical;
    options.m_bVertical = vertical && !horizontal;
    // The alignment word depends on the orientation, so "right" has no effect on a horizontal bar.
    options.m_bAlignFar = options.m_bVertical ? HasOption(text, "right") : HasOption(text, "bottom");
    options.m_bDisabled = HasOption(text, "disabled");
    return options;
}

ScrollBarPlace PlaceScrollBar(const ScrollBarOptions& options, int x, int y, int width, int height,
                              int clientWidth, int clientHeight, int systemThickness)
{
    ScrollBarPlace place{x, y, width, height};
    // Example: vertical and aligned far, width 0, height 0, client 300 by 200, thickness 17. This
    // gives x 283, y 0, width 17, height 200. A vertical bar of nonzero width keeps its given
    // place.
    if (options.m_bVertical && width == 0)
    {
        place.m_iWidth = systemThickness;
        place.m_iX = options.m_bAlignFar ? clientWidth - systemThickness : 0;
        if (height == 0)
        {
            place.m_iY = 0;
            place.m_iHeight = clientHeight;
        }
    }
    else if (!options.m_bVertical && height == 0)
    {
        place.m_iHeight = systemThickness;
        place.m_iY = options.m_bAlignFar ? clientHeight - systemThickness : 0;
        if (width == 0)
        {
            place.m_iX = 0;
            place.m_iWidth = clientWidth;
        }
    }
    return place;
}

} // namespace toolkit
