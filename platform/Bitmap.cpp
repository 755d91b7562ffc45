// Bitmaps and device-independent bitmaps: creating them, copying DIB pixels
// to and from a DC, and reading a bitmap file.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Gdi.h"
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
        s.beginDirect();
        for (int y = 0; y < height; ++y)
            std::memcpy(s.row(y),
                        static_cast<const unsigned char*>(bits) + static_cast<size_t>(y) * width * 4,
                        static_cast<size_t>(width) * 4);
        s.endDirect();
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
// Reads a pixel of a 24- or 32-bit DIB as 0x00RRGGBB. Row `r` counts from
// the top of the picture.
uint32_t DibPixel(const unsigned char* bits, const BITMAPINFOHEADER& h, int x, int r)
{
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    int bytes = h.biBitCount / 8;
    size_t stride = (static_cast<size_t>(h.biWidth) * bytes + 3) & ~size_t{3};
    int memoryRow = h.biHeight < 0 ? r : height - 1 - r;
    const unsigned char* p = bits + memoryRow * stride + static_cast<size_t>(x) * bytes;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

bool DibUsable(const BITMAPINFO* info, LPCVOID bits)
{
    if (!info || !bits)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    return (h.biBitCount == 24 || h.biBitCount == 32) && h.biCompression == BI_RGB && h.biWidth > 0 &&
           h.biWidth <= kMaxSurfaceSide && h.biHeight != 0 && h.biHeight >= -kMaxSurfaceSide &&
           h.biHeight <= kMaxSurfaceSide;
}
} // namespace

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT)
{
    if (!DibUsable(info, bits))
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int imageHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return 0;
    int w = static_cast<int>(std::min<DWORD>(width, kMaxSurfaceSide));
    int hgt = static_cast<int>(std::min<DWORD>(height, kMaxSurfaceSide));
    int first = static_cast<int>(std::min<UINT>(startScan, kMaxSurfaceSide));
    int last = first + static_cast<int>(std::min<UINT>(lines, kMaxSurfaceSide)); // bottom-up scan numbers
    t.surface->beginDirect();
    for (int row = 0; row < hgt; ++row)
    {
        int r = ySrc + row;
        if (r < 0 || r >= imageHeight)
            continue;
        int scan = h.biHeight < 0 ? r : imageHeight - 1 - r;
        if (scan < first || scan >= last)
            continue;
        int dy = yDest + row + t.oy;
        if (dy < t.clip.top || dy >= t.clip.bottom)
            continue;
        uint32_t* dst = t.surface->row(dy);
        for (int col = 0; col < w; ++col)
        {
            int sx = xSrc + col;
            int dx = xDest + col + t.ox;
            if (sx < 0 || sx >= h.biWidth || dx < t.clip.left || dx >= t.clip.right)
                continue;
            dst[dx] = DibPixel(static_cast<const unsigned char*>(bits), h, sx, r);
        }
    }
    t.surface->endDirect();
    return hgt;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, LPCVOID bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (!DibUsable(info, bits) || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int imageHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, h.biWidth, imageHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetDIBitsToDevice(memory, 0, 0, h.biWidth, imageHeight, 0, 0, 0, imageHeight, bits, info, usage);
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
    s.beginDirect();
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
