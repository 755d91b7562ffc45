#pragma once
// Drawing objects (pens, brushes, fonts, bitmaps, regions) and device
// contexts, as the GDI calls see them. All fields are under GdiLock().

#include <memory>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/detail/Surface.h"

namespace platform::detail {

struct FontData;

enum class GdiKind
{
    Pen,
    Brush,
    Font,
    Bitmap,
    Region,
};

struct GdiObject
{
    GdiKind kind = GdiKind::Pen;
    bool stock = false;
    int selectedIn = 0; // number of device contexts that have it selected

    int penStyle = PS_SOLID; // pens
    int penWidth = 1;
    COLORREF colour = 0; // pens and brushes
    bool nullBrush = false;

    LOGFONTA logFont{};             // fonts
    std::shared_ptr<FontData> font; // resolved on first use

    std::shared_ptr<Surface> surface; // bitmaps
    std::unique_ptr<unsigned char[]> dibBits;

    RECT region{}; // regions: one rectangle
};

enum class DcKind
{
    Memory,
    Client, // a window's client area
    Window, // a whole window, frame included
};

struct DcState
{
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    POINT viewport{0, 0};
    bool hasClip = false;
    RECT clip{}; // in buffer coordinates
};

struct DeviceContext
{
    DcKind kind = DcKind::Memory;
    HWND hwnd = nullptr;
    std::shared_ptr<Surface> surface;
    HGDIOBJ bitmap = nullptr;  // memory DCs: the selected bitmap
    bool hasPaintClip = false; // BeginPaint: the update rectangle
    RECT paintClip{};          // in buffer coordinates
    DcState state;
    std::vector<DcState> saved;
};

// Where a device context draws right now.
struct Target
{
    Surface* surface = nullptr;
    int ox = 0; // logical (0, 0) in buffer coordinates
    int oy = 0;
    RECT clip{}; // in buffer coordinates, inside the buffer
};

// A new handle for the object (the handle table has its own lock).
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);

// Handle lookups; callers hold GdiLock().
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
std::shared_ptr<DeviceContext> FindDc(HDC hdc);
bool TargetOf(const DeviceContext& dc, Target* target);
// A brush handle, or (HBRUSH)(COLOR_x + 1): its colour; false for the null
// brush or a bad handle.
bool BrushColour(HBRUSH brush, COLORREF* colour);

// Device contexts on windows (made by GetDC, GetWindowDC and BeginPaint).
HDC NewWindowDc(HWND hwnd, std::shared_ptr<Surface> surface, DcKind kind, const RECT* paintClip);
bool FreeDc(HDC hdc);

// Pixel helpers; callers hold GdiLock() and pass buffer-space rectangles.
void FillPixels(Target& t, RECT r, COLORREF colour);
RECT Intersect(const RECT& a, const RECT& b);
inline bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace platform::detail
