// Device contexts, drawing objects, attributes, clipping and bitmaps.

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Styles.h"
#include "platform/User.h"
#include "platform/detail/Font.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/HandleTable.h"

namespace platform {

using namespace detail;

namespace {

// Never destroyed: other threads may draw while the process exits.
HandleTable<GdiObject>& Objects()
{
    static auto* table = new HandleTable<GdiObject>(0x4000'0000u);
    return *table;
}

HandleTable<DeviceContext>& Dcs()
{
    static auto* table = new HandleTable<DeviceContext>(0x5000'0000u);
    return *table;
}

template <typename H>
uintptr_t Raw(H h)
{
    return reinterpret_cast<uintptr_t>(h);
}

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object)
{
    return reinterpret_cast<HGDIOBJ>(Objects().add(std::move(object)));
}

std::shared_ptr<GdiObject> MakePen(int style, int width, COLORREF colour)
{
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Pen;
    o->penStyle = style;
    o->penWidth = std::max(1, width);
    o->colour = colour & 0xFFFFFF;
    return o;
}

std::shared_ptr<GdiObject> MakeBrush(COLORREF colour, bool null)
{
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Brush;
    o->colour = colour & 0xFFFFFF;
    o->nullBrush = null;
    return o;
}

std::shared_ptr<GdiObject> MakeFont(const LOGFONTA& lf)
{
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Font;
    o->logFont = lf;
    o->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return o;
}

LOGFONTA StockLogFont(LONG height, LONG weight, const char* face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The stock objects, made once; never deleted.
const std::vector<HGDIOBJ>& StockObjects()
{
    static const std::vector<HGDIOBJ>& stock = *new std::vector<HGDIOBJ>([] {
        std::vector<std::shared_ptr<GdiObject>> o(kStockObjectCount);
        o[WHITE_BRUSH] = MakeBrush(0xFFFFFF, false);
        o[LTGRAY_BRUSH] = MakeBrush(0xC0C0C0, false);
        o[GRAY_BRUSH] = MakeBrush(0x808080, false);
        o[DKGRAY_BRUSH] = MakeBrush(0x404040, false);
        o[BLACK_BRUSH] = MakeBrush(0x000000, false);
        o[NULL_BRUSH] = MakeBrush(0, true);
        o[WHITE_PEN] = MakePen(PS_SOLID, 1, 0xFFFFFF);
        o[BLACK_PEN] = MakePen(PS_SOLID, 1, 0x000000);
        o[NULL_PEN] = MakePen(PS_NULL, 1, 0);
        o[9] = MakeBrush(0, true);
        o[OEM_FIXED_FONT] = MakeFont(StockLogFont(12, FW_NORMAL, "Courier New"));
        o[ANSI_FIXED_FONT] = MakeFont(StockLogFont(12, FW_NORMAL, "Courier New"));
        o[ANSI_VAR_FONT] = MakeFont(StockLogFont(12, FW_NORMAL, "Arial"));
        o[SYSTEM_FONT] = MakeFont(StockLogFont(16, FW_BOLD, "Arial"));
        o[DEVICE_DEFAULT_FONT] = MakeFont(StockLogFont(16, FW_BOLD, "Arial"));
        o[15] = MakeBrush(0, true);
        o[SYSTEM_FIXED_FONT] = MakeFont(StockLogFont(15, FW_NORMAL, "Courier New"));
        o[DEFAULT_GUI_FONT] = MakeFont(StockLogFont(-11, FW_NORMAL, "Arial"));
        std::vector<HGDIOBJ> handles;
        for (auto& object : o)
        {
            object->stock = true;
            handles.push_back(AddObject(object));
        }
        return handles;
    }()); // never destroyed
    return stock;
}

DcState DefaultState()
{
    DcState s;
    s.pen = StockObjects()[BLACK_PEN];
    s.brush = StockObjects()[WHITE_BRUSH];
    s.font = StockObjects()[SYSTEM_FONT];
    return s;
}

void Retain(HGDIOBJ h, int delta)
{
    if (auto o = FindObject(h))
        o->selectedIn += delta;
}

void ReleaseState(const DcState& s)
{
    Retain(s.pen, -1);
    Retain(s.brush, -1);
    Retain(s.font, -1);
}

void RetainState(const DcState& s)
{
    Retain(s.pen, 1);
    Retain(s.brush, 1);
    Retain(s.font, 1);
}

// A memory DC without a bitmap draws into a 1 x 1 surface, like the host's
// default monochrome bitmap.
std::shared_ptr<Surface> DefaultMemorySurface()
{
    return std::make_shared<Surface>(1, 1);
}

} // namespace

namespace detail {

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle)
{
    return Objects().find(Raw(handle));
}

std::shared_ptr<DeviceContext> FindDc(HDC hdc)
{
    return Dcs().find(Raw(hdc));
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmpty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

bool TargetOf(const DeviceContext& dc, Target* t)
{
    if (!dc.surface)
        return false;
    Surface& s = *dc.surface;
    t->surface = &s;
    RECT whole{0, 0, s.width(), s.height()};
    if (dc.kind == DcKind::Client)
    {
        t->ox = s.client.left;
        t->oy = s.client.top;
        t->clip = Intersect(whole, s.client);
    }
    else
    {
        t->ox = 0;
        t->oy = 0;
        t->clip = whole;
    }
    if (dc.hasPaintClip)
        t->clip = Intersect(t->clip, dc.paintClip);
    if (dc.state.hasClip)
        t->clip = Intersect(t->clip, dc.state.clip);
    t->ox += dc.state.viewport.x;
    t->oy += dc.state.viewport.y;
    return true;
}

bool BrushColour(HBRUSH brush, COLORREF* colour)
{
    uintptr_t raw = Raw(brush);
    if (raw >= 1 && raw <= static_cast<uintptr_t>(kSysColorCount))
    {
        *colour = GetSysColor(static_cast<int>(raw - 1));
        return true;
    }
    auto o = FindObject(brush);
    if (!o || o->kind != GdiKind::Brush || o->nullBrush)
        return false;
    *colour = o->colour;
    return true;
}

HDC NewWindowDc(HWND hwnd, std::shared_ptr<Surface> surface, DcKind kind, const RECT* paintClip)
{
    std::lock_guard lock(GdiLock());
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->surface = std::move(surface);
    dc->state = DefaultState();
    RetainState(dc->state);
    if (paintClip)
    {
        dc->hasPaintClip = true;
        dc->paintClip = *paintClip;
    }
    return reinterpret_cast<HDC>(Dcs().add(dc));
}

bool FreeDc(HDC hdc)
{
    std::lock_guard lock(GdiLock());
    auto dc = Dcs().remove(Raw(hdc));
    if (!dc)
        return false;
    ReleaseState(dc->state);
    for (auto& s : dc->saved)
        ReleaseState(s);
    Retain(dc->bitmap, -1);
    return true;
}

void FillPixels(Target& t, RECT r, COLORREF colour)
{
    r = Intersect(r, t.clip);
    if (IsEmpty(r))
        return;
    t.surface->beginDirect();
    uint32_t p = PixelFromColor(colour);
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill(t.surface->row(y) + r.left, t.surface->row(y) + r.right, p);
    t.surface->endDirect();
}

} // namespace detail

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC)
{
    std::lock_guard lock(GdiLock());
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = DcKind::Memory;
    dc->surface = DefaultMemorySurface();
    dc->state = DefaultState();
    RetainState(dc->state);
    return reinterpret_cast<HDC>(Dcs().add(dc));
}

BOOL DeleteDC(HDC hdc)
{
    {
        std::lock_guard lock(GdiLock());
        auto dc = FindDc(hdc);
        if (!dc || dc->kind != DcKind::Memory)
            return FALSE;
    }
    return FreeDc(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    RetainState(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    if (!dc || dc->saved.empty())
        return FALSE;
    size_t index = saved < 0 ? dc->saved.size() - std::min<size_t>(dc->saved.size(), -saved)
                             : static_cast<size_t>(saved - 1);
    if (index >= dc->saved.size())
        return FALSE;
    ReleaseState(dc->state);
    dc->state = dc->saved[index];
    for (size_t i = index + 1; i < dc->saved.size(); ++i)
        ReleaseState(dc->saved[i]);
    dc->saved.resize(index);
    return TRUE;
}

// ---- Objects ----

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index >= kStockObjectCount)
        return nullptr;
    return StockObjects()[index];
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    StockObjects();
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    auto o = FindObject(object);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->kind)
    {
    case GdiKind::Pen:
        slot = &dc->state.pen;
        break;
    case GdiKind::Brush:
        slot = &dc->state.brush;
        break;
    case GdiKind::Font:
        slot = &dc->state.font;
        break;
    case GdiKind::Bitmap: {
        if (dc->kind != DcKind::Memory)
            return nullptr;
        // The host answers its default 1 x 1 bitmap for a DC that had none;
        // selecting that back leaves the DC without a bitmap again.
        static HGDIOBJ defaultBitmap = [] {
            auto b = std::make_shared<GdiObject>();
            b->kind = GdiKind::Bitmap;
            b->stock = true;
            return AddObject(b);
        }();
        HGDIOBJ old = dc->bitmap;
        Retain(old, -1);
        dc->state.hasClip = false;
        if (!o->surface)
        {
            dc->bitmap = nullptr;
            dc->surface = DefaultMemorySurface();
        }
        else
        {
            o->selectedIn++;
            dc->bitmap = object;
            dc->surface = o->surface;
        }
        return old ? old : defaultBitmap;
    }
    case GdiKind::Region:
        return nullptr;
    }
    HGDIOBJ old = *slot;
    Retain(old, -1);
    o->selectedIn++;
    *slot = object;
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    switch (type)
    {
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_BITMAP:
        return dc->bitmap;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard lock(GdiLock());
    auto o = FindObject(object);
    if (!o || o->stock)
        return o ? TRUE : FALSE;
    // An object still selected into a device context stays alive until it
    // is deselected; the host reports failure in that case.
    if (o->selectedIn > 0)
        return FALSE;
    Objects().remove(Raw(object));
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    std::lock_guard lock(GdiLock());
    auto o = FindObject(object);
    if (!o)
        return 0;
    switch (o->kind)
    {
    case GdiKind::Bitmap: {
        if (!o->surface)
            return 0;
        BITMAP bm{};
        bm.bmWidth = o->surface->width();
        bm.bmHeight = o->surface->height();
        bm.bmWidthBytes = o->surface->stride();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        bm.bmBits = o->dibBits.get();
        if (out && size >= static_cast<int>(sizeof bm))
            std::memcpy(out, &bm, sizeof bm);
        return sizeof bm;
    }
    case GdiKind::Font:
        if (out && size >= static_cast<int>(sizeof(LOGFONTA)))
            std::memcpy(out, &o->logFont, sizeof(LOGFONTA));
        return sizeof(LOGFONTA);
    case GdiKind::Brush: {
        LOGBRUSH lb{o->nullBrush ? BS_NULL : BS_SOLID, o->colour, 0};
        if (out && size >= static_cast<int>(sizeof lb))
            std::memcpy(out, &lb, sizeof lb);
        return sizeof lb;
    }
    default:
        return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    return static_cast<HPEN>(AddObject(MakePen(style, width, colour)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return static_cast<HBRUSH>(AddObject(MakeBrush(colour, false)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    return static_cast<HBRUSH>(AddObject(MakeBrush(lb->lbColor, lb->lbStyle == BS_NULL)));
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    return static_cast<HFONT>(AddObject(MakeFont(*lf)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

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

HBITMAP LoadBitmapFromFileA(LPCSTR path)
{
    if (!path)
        return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t n;
    // A bitmap larger than the largest surface cannot be shown anyway.
    constexpr size_t kMaxFileBytes = size_t{kMaxSurfaceSide} * kMaxSurfaceSide * 4 + 4096;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() <= kMaxFileBytes)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    constexpr size_t kFileHeaderBytes = 14;
    if (data.size() < kFileHeaderBytes + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    uint32_t offset;
    std::memcpy(&offset, &data[10], 4);
    BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, &data[kFileHeaderBytes], sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (!DibUsable(&info, data.data()))
        return nullptr;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    uint64_t stride = (static_cast<uint64_t>(h.biWidth) * (h.biBitCount / 8) + 3) & ~uint64_t{3};
    if (offset > data.size() || stride * height > data.size() - offset)
        return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, h.biWidth, height);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetDIBitsToDevice(memory, 0, 0, h.biWidth, height, 0, 0, 0, height, data.data() + offset, &info,
                      DIB_RGB_COLORS);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

// ---- Attributes ----

namespace {
template <typename F>
auto WithDc(HDC hdc, F f, decltype(f(std::declval<DeviceContext&>())) fail)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    return dc ? f(*dc) : fail;
}
} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    return WithDc(
        hdc, [&](DeviceContext& dc) { return std::exchange(dc.state.textColour, colour & 0xFFFFFF); },
        CLR_INVALID);
}

COLORREF GetTextColor(HDC hdc)
{
    return WithDc(
        hdc, [](DeviceContext& dc) { return dc.state.textColour; }, CLR_INVALID);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
    return WithDc(
        hdc, [&](DeviceContext& dc) { return std::exchange(dc.state.bkColour, colour & 0xFFFFFF); },
        CLR_INVALID);
}

COLORREF GetBkColor(HDC hdc)
{
    return WithDc(
        hdc, [](DeviceContext& dc) { return dc.state.bkColour; }, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return WithDc(
        hdc, [&](DeviceContext& dc) { return std::exchange(dc.state.bkMode, mode); }, 0);
}

int GetBkMode(HDC hdc)
{
    return WithDc(
        hdc, [](DeviceContext& dc) { return dc.state.bkMode; }, 0);
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    return WithDc(
        hdc, [&](DeviceContext& dc) { return std::exchange(dc.state.textAlign, align); },
        static_cast<UINT>(-1));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            if (old)
                *old = dc.state.position;
            dc.state.position = POINT{x, y};
            return TRUE;
        },
        FALSE);
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pt)
{
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            if (pt)
                *pt = dc.state.position;
            return TRUE;
        },
        FALSE);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            if (old)
                *old = dc.state.viewport;
            dc.state.viewport = POINT{x, y};
            return TRUE;
        },
        FALSE);
}

// ---- Clipping ----

namespace {
int ClipKind(const DeviceContext& dc)
{
    Target t;
    if (!TargetOf(dc, &t))
        return ERROR;
    return IsEmpty(t.clip) ? NULLREGION : SIMPLEREGION;
}
} // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            Target t;
            if (!TargetOf(dc, &t))
                return ERROR;
            RECT r{left + t.ox, top + t.oy, right + t.ox, bottom + t.oy};
            dc.state.clip = dc.state.hasClip ? Intersect(dc.state.clip, r) : r;
            dc.state.hasClip = true;
            return ClipKind(dc);
        },
        ERROR);
}

int SelectClipRgn(HDC hdc, HRGN region)
{
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            if (!region)
            {
                dc.state.hasClip = false;
                return ClipKind(dc);
            }
            auto o = FindObject(region);
            if (!o || o->kind != GdiKind::Region)
                return ERROR;
            // Region coordinates are device coordinates: relative to the client
            // area for client DCs, to the buffer otherwise.
            int ox = dc.kind == DcKind::Client && dc.surface ? dc.surface->client.left : 0;
            int oy = dc.kind == DcKind::Client && dc.surface ? dc.surface->client.top : 0;
            dc.state.clip =
                RECT{o->region.left + ox, o->region.top + oy, o->region.right + ox, o->region.bottom + oy};
            dc.state.hasClip = true;
            return ClipKind(dc);
        },
        ERROR);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            Target t;
            if (!TargetOf(dc, &t))
                return ERROR;
            if (rect)
                *rect = IsEmpty(t.clip) ? RECT{0, 0, 0, 0}
                                        : RECT{t.clip.left - t.ox, t.clip.top - t.oy, t.clip.right - t.ox,
                                               t.clip.bottom - t.oy};
            return IsEmpty(t.clip) ? NULLREGION : SIMPLEREGION;
        },
        ERROR);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Region;
    o->region =
        RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return static_cast<HRGN>(AddObject(o));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

} // namespace platform
