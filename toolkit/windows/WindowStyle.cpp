/*
 * Works out a user window's Win32 style bits and position from its options. It starts from a
 * framed popup, removes bits for the "no…" options, then adds the border style's frame and edge
 * bits. A sunken child swaps its edge bits, and the thick frame is always removed near the end.
 * Only a popup with a parent user window is offset by the parent's client origin.
 */
#include "toolkit/windows/WindowStyle.h"

#include "platform/Styles.h"

namespace toolkit {

using namespace platform;

namespace {

constexpr DWORD kFrameBits = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// WS_POPUP and WS_CHILD exclude each other, so popup is cleared first. A window changed here also
// skips the parent offset at the end.
void MakeChild(DWORD& style)
{
    style = (style & ~WS_POPUP) | WS_CHILD;
}

} // namespace

WindowStyle ComputeWindowStyle(const WindowOptions& options, int x, int y, bool hasParentWindow,
                               POINT parentClient)
{
    WindowStyle result;
    DWORD style = kFrameBits | WS_POPUP;
    DWORD exStyle = 0;

    if (options.m_bNoSizing)
        style &= ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    if (options.m_bNoSysMenu)
        style &= ~WS_SYSMENU;
    if (options.m_bNoCaption)
        style &= ~WS_CAPTION;
    // "notitle" strips the whole frame and makes the window a child.
    if (!options.m_bTitleBar)
    {
        style &= ~kFrameBits;
        MakeChild(style);
    }

    result.m_iX = x;
    result.m_iY = y;
    switch (options.m_iBorderStyle)
    {
    case BorderStyle::Border:
        style |= WS_DLGFRAME;
        break;
    case BorderStyle::Raised:
        style |= WS_DLGFRAME;
        exStyle |= WS_EX_WINDOWEDGE;
        break;
    case BorderStyle::Recessed:
        style |= WS_BORDER;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    case BorderStyle::Sunken:
        style |= WS_DLGFRAME;
        exStyle |= WS_EX_STATICEDGE;
        break;
    // "noborder" ignores the asked x and y. A popup with a parent still gets the offset
    // afterwards, so a client origin of (100, 200) places it at (100, 200).
    case BorderStyle::None:
        result.m_iX = 0;
        result.m_iY = 0;
        break;
    }

    if (options.m_bChild)
        MakeChild(style);
    // A sunken child loses its caption, system-menu and box bits, and its static edge becomes a
    // client edge.
    if ((style & WS_CHILD) && options.m_iBorderStyle == BorderStyle::Sunken)
    {
        style = (style & ~kFrameBits) | WS_THICKFRAME;
        exStyle = (exStyle & ~WS_EX_STATICEDGE) | WS_EX_CLIENTEDGE;
    }
    // A user window is never resized by dragging its edge.
    style &= ~WS_THICKFRAME;
    if (options.m_bHidden)
        style &= ~WS_VISIBLE;
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

    // Example: asked x=10, y=10 with the parent's client at (300, 150) gives (310, 160).
    if ((style & WS_POPUP) && hasParentWindow && !options.m_bInitial)
    {
        result.m_iX += parentClient.x;
        result.m_iY += parentClient.y;
    }
    result.m_dwStyle = style;
    result.m_dwExStyle = exStyle;
    return result;
}

} // namespace toolkit
