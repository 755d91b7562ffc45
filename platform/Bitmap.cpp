// Bitmaps and device-independent bitmaps: creating them, and copying DIB
// pixels to and from a DC.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/detail/BitmapFile.h"
#include "platform/detail/GdiObject.h"

namespace platform {

using namespace detail;

namespace {
HBITMAP AddBitmap(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return nullptr;
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Bitmap;
    o->surface = std::make_shared<Surface>(width, height);
    o->surface->fill(0x000000);
    return static_cast<HBITMAP>(AddObject(o));
}
} // namespace

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    return AddBitmap(width, height);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, LPCVOID bits)
{
    HBITMAP b = AddBitmap(width, height);
    if (b && bits && bitsPerPixel == 32)
    {
        std::lock_guard lock(GdiLock());
        auto o = FindObject(b);
        Surface& s = *o->surface;
        s.BeginDirect();
        for (int y = 0; y < height; ++y)
            std::memcpy(s.row(y),
                        static_cast<const unsigned char*>(bits) + static_cast<size_t>(y) * width * 4,
                        static_cast<size_t>(width) * 4);
        s.EndDirect();
    }
    return b;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Top-down 32-bit rows are the surface's own layout and can be shared.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biHeight >= 0 || h.biWidth <= 0 ||
        h.biWidth > kMaxSurfaceSide || -static_cast<int64_t>(h.biHeight) > kMaxSurfaceSide)
        return nullptr;
    int width = h.biWidth;
    int height = -h.biHeight;
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Bitmap;
    size_t stride = static_cast<size_t>(width) * 4;
    o->dibBits.reset(new unsigned char[stride * height]());
    o->surface = std::make_shared<Surface>(width, height, o->dibBits.get(), static_cast<int>(stride));
    if (bits)
        *bits = o->dibBits.get();
    return static_cast<HBITMAP>(AddObject(o));
}

BOOL GdiFlush()
{
    return TRUE; // drawing calls finish before they return
}

namespace {
// The layout of the DIB a caller hands over. Its header, masks and palette
// are the caller's memory, of the sizes the header gives, as on the host.
bool DibOf(const BITMAPINFO* info, LPCVOID bits, UINT usage, DibLayout* layout)
{
    constexpr size_t kMostHeaderBytes = 124 + 12 + 256 * 4; // V5 header, masks, a full palette
    if (!info || !bits || usage != DIB_RGB_COLORS)
        return false;
    return DescribeDib(reinterpret_cast<const unsigned char*>(info), kMostHeaderBytes, false, layout);
}
} // namespace

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage)
{
    DibLayout l;
    if (!DibOf(info, bits, usage, &l))
        return 0;
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return 0;
    int w = static_cast<int>(std::min<DWORD>(width, kMaxSurfaceSide));
    int hgt = static_cast<int>(std::min<DWORD>(height, kMaxSurfaceSide));
    // `bits` holds `lines` scan lines from `startScan` on, in memory order
    // (the bottom row first for bottom-up DIBs).
    int first = static_cast<int>(std::min<UINT>(startScan, kMaxSurfaceSide));
    int last = first + static_cast<int>(std::min<UINT>(lines, kMaxSurfaceSide));
    const auto* data = static_cast<const unsigned char*>(bits);
    // The columns that land inside both the picture and the clip box, once for
    // every row: [lo, hi) of the copy's own columns.
    const int64_t dx0 = static_cast<int64_t>(xDest) + t.ox;
    const int lo = static_cast<int>(
        std::max<int64_t>({0, -static_cast<int64_t>(xSrc), static_cast<int64_t>(t.clip.left) - dx0}));
    const int hi = static_cast<int>(std::min<int64_t>(
        {w, static_cast<int64_t>(l.width) - xSrc, static_cast<int64_t>(t.clip.right) - dx0}));
    if (lo >= hi)
        return hgt;
    t.surface->BeginDirect();
    for (int row = 0; row < hgt; ++row)
    {
        int r = ySrc + row; // counted from the top of the picture
        if (r < 0 || r >= l.height)
            continue;
        int scan = l.topDown ? r : l.height - 1 - r;
        if (scan < first || scan >= last)
            continue;
        int dy = yDest + row + t.oy;
        if (dy < t.clip.top || dy >= t.clip.bottom)
            continue;
        const unsigned char* source = data + static_cast<size_t>(scan - first) * l.stride;
        uint32_t* dst = t.surface->row(dy) + (dx0 + lo);
        if (l.plainRgb32)
        {
            // B, G, R, x bytes: the pixel is the little-endian word without its top byte.
            const unsigned char* p = source + static_cast<size_t>(xSrc + lo) * 4;
            for (int col = lo; col < hi; ++col, p += 4)
            {
                uint32_t v;
                std::memcpy(&v, p, 4);
                *dst++ = v & 0xFFFFFF;
            }
        }
        else
        {
            for (int col = lo; col < hi; ++col)
                *dst++ = DibRowPixel(l, source, xSrc + col);
        }
    }
    t.surface->EndDirect();
    return hgt;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, LPCVOID bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    DibLayout l;
    if (!DibOf(info, bits, usage, &l) || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, l.width, l.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetDIBitsToDevice(memory, 0, 0, l.width, l.height, 0, 0, 0, l.height, bits, info, usage);
    BOOL ok =
        StretchBlt(hdc, xDest, yDest, destWidth, destHeight, memory, xSrc, ySrc, srcWidth, srcHeight, rop);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return ok ? destHeight : 0;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, LPVOID bits, BITMAPINFO* info, UINT)
{
    if (!info)
        return 0;
    std::lock_guard lock(GdiLock());
    auto o = FindObject(bitmap);
    if (!o || o->kind != GdiKind::Bitmap || !o->surface)
        return 0;
    Surface& s = *o->surface;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits)
    {
        h.biWidth = s.width();
        h.biHeight = s.height();
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(s.width()) * s.height() * 4;
        return s.height();
    }
    if (h.biBitCount != 32 || h.biWidth != s.width() ||
        (h.biHeight != s.height() && h.biHeight != -s.height()))
        return 0;
    s.BeginDirect();
    int copied = 0;
    for (UINT i = 0; i < lines && startScan + i < static_cast<UINT>(s.height()); ++i)
    {
        UINT scan = startScan + i; // bottom-up numbering for positive heights
        int row = h.biHeight < 0 ? static_cast<int>(scan) : s.height() - 1 - static_cast<int>(scan);
        std::memcpy(static_cast<unsigned char*>(bits) + static_cast<size_t>(i) * s.width() * 4, s.row(row),
                    static_cast<size_t>(s.width()) * 4);
        ++copied;
    }
    return copied;
}

} // namespace platform
