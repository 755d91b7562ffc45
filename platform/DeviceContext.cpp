// Device contexts, drawing objects, attributes and clipping.

#include <algorithm>
#include <utility>
#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Styles.h"
#include "platform/User.h"
#include "platform/detail/Font.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/HandleTable.h"
#include "platform/detail/WindowObject.h"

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

// The handle's pointer value, used as the integer key of the handle tables.
template <typename H>
uintptr_t Raw(H h)
{
    return reinterpret_cast<uintptr_t>(h);
}

std::shared_ptr<GdiObject> MakePen(int style, int width, COLORREF colour)
{
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Pen;
    o->penStyle = style;
    // A width below 1, zero or negative, becomes 1; colours keep only their low 24 bits, so a
    // COLORREF's top byte never reaches the object.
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
    // The face name is cut at its last byte so it always ends in a terminator, whatever the caller
    // passed.
    o->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return o;
}

LOGFONTA StockLogFont(LONG height, LONG weight, const char* face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // lf is zeroed first, so copying at most LF_FACESIZE - 1 bytes leaves the name terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The stock objects, made once; never deleted.
const std::vector<HGDIOBJ>& StockObjects()
{
    static const std::vector<HGDIOBJ>& stock = *new std::vector<HGDIOBJ>([] {
        // Indexed by stock number; every index below kStockObjectCount must be assigned here,
        // since the loop below dereferences each entry.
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
            // The stock flag makes DeleteObject answer TRUE for these without removing them; the
            // handles keep the index order of the vector.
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
    // Every new DC starts with the black pen, the white brush and the system font selected.
    s.pen = StockObjects()[BLACK_PEN];
    s.brush = StockObjects()[WHITE_BRUSH];
    s.font = StockObjects()[SYSTEM_FONT];
    return s;
}

void Retain(HGDIOBJ h, int delta)
{
    // selectedIn counts the DC states, current or saved, and the memory DCs that hold the object;
    // handles not in the table are ignored.
    if (auto o = FindObject(h))
        o->selectedIn += delta;
}

// Each live DcState holds one count on its pen, brush and font; this pair of functions keeps those
// counts in step.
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

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object)
{
    return reinterpret_cast<HGDIOBJ>(Objects().add(std::move(object)));
}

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
    // An empty intersection becomes all zero: {0,0,10,10} with {20,20,30,30} gives {20,20,10,10},
    // which is empty, so {0,0,0,0} is answered.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsEmpty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

bool TargetOf(const DeviceContext& dc, Target* t)
{
    // A DC without a surface cannot be drawn on; callers treat false as failure.
    if (!dc.surface)
        return false;
    Surface& s = *dc.surface;
    t->surface = &s;
    RECT whole{0, 0, s.width(), s.height()};
    // Client DCs draw relative to the client area inside the window's buffer and are clipped to
    // it; other kinds draw from the buffer's corner. The paint clip and the state clip are both in
    // buffer coordinates and can only narrow the clip.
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
    // The viewport origin adds to the offset: client.left 4, client.top 23 and viewport (10, 0)
    // put logical (0, 0) at buffer (14, 23).
    t->ox += dc.state.viewport.x;
    t->oy += dc.state.viewport.y;
    return true;
}

bool BrushColour(HBRUSH brush, COLORREF* colour)
{
    uintptr_t raw = Raw(brush);
    // Handle values 1 to kSysColorCount are system-colour brushes, one above the colour index:
    // handle 6 paints GetSysColor(5).
    if (raw >= 1 && raw <= static_cast<uintptr_t>(kSysColorCount))
    {
        *colour = GetSysColor(static_cast<int>(raw - 1));
        return true;
    }
    auto o = FindObject(brush);
    // A null brush, or a handle that is not a brush, answers false and leaves colour unset.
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
    // The new DC takes one count on each default object; FreeDc gives them back.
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
    // The counts held by the current state, by every saved state and by the selected bitmap are
    // all given back.
    ReleaseState(dc->state);
    for (auto& s : dc->saved)
        ReleaseState(s);
    Retain(dc->bitmap, -1);
    return true;
}

void FillPixels(Target& t, RECT r, COLORREF colour)
{
    // r is in buffer coordinates; only its part inside the clip is written.
    r = Intersect(r, t.clip);
    if (IsEmpty(r))
        return;
    t.surface->BeginDirect();
    uint32_t p = PixelFromColor(colour);
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill(t.surface->row(y) + r.left, t.surface->row(y) + r.right, p);
    t.surface->EndDirect();
}

} // namespace detail

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC)
{
    // The argument DC is not used: every memory DC starts on its own 1 x 1 surface with the
    // default state.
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
        // FreeDc takes GdiLock itself, so this check's lock is released before FreeDc is called;
        // only memory DCs are deleted here.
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
    // Both the pushed copy and the current state now hold counts; the answer is the 1-based depth
    // of the stack.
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
    // A negative value counts back from the top and a positive one is a 1-based position: with 3
    // saved, -1 gives index 2, 2 gives index 1, and -5 clamps to index 0. Zero wraps to a huge
    // index and is refused below.
    size_t index = saved < 0 ? dc->saved.size() - std::min<size_t>(dc->saved.size(), -saved)
                             : static_cast<size_t>(saved - 1);
    if (index >= dc->saved.size())
        return FALSE;
    // The current state's counts are given back; the restored copy's counts pass to the current
    // state, so that copy leaves the stack without a release, while the copies above it are
    // released.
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
    // Builds the stock objects, if they are not built yet, before GdiLock is taken.
    StockObjects();
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    auto o = FindObject(object);
    if (!dc || !o)
        return nullptr;
    // Pen, brush and font live in the state, so SaveDC and RestoreDC cover them; a bitmap lives on
    // the DC itself.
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
        // Selecting a bitmap gives back the previous bitmap's count and drops any clip rectangle
        // in the state; an object without a surface leaves the DC on a fresh 1 x 1 surface.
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
    // Regions are not selected here; clipping goes through SelectClipRgn.
    case GdiKind::Region:
        return nullptr;
    }
    // The old object's count is given back before the new one's is taken, so reselecting the same
    // object leaves its count unchanged.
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
        // A DC still on its default bitmap answers nullptr here.
        return dc->bitmap;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard lock(GdiLock());
    auto o = FindObject(object);
    // Stock objects answer TRUE and stay in the table; an unknown handle answers FALSE.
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
    // Each branch answers the size of its structure and copies it only when out is given and size
    // is large enough.
    switch (o->kind)
    {
    case GdiKind::Bitmap: {
        // A bitmap without a surface, such as the default one, has nothing to describe.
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
    // Only BS_NULL is told apart; any other style makes a solid brush of lbColor.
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
    // Italic, underline and strike-out become 0 or 1; the other numbers are cut to a byte.
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // A null face leaves the name empty; a long one is cut to LF_FACESIZE - 1 characters.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// ---- Attributes ----

namespace {
// Runs f on the DC under GdiLock, or answers fail for an unknown handle; fail must have the type f
// returns.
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
    // std::exchange answers the previous colour; only the low 24 bits of the new one are kept.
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
    // Modes other than TRANSPARENT and OPAQUE answer 0 without looking up the DC.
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
            // TargetOf adds the viewport origin to every drawing offset, so this moves everything
            // drawn afterwards.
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
    // The kind is judged on the whole effective clip, window and paint clip included, not only on
    // the state's rectangle.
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
            // The rectangle is stored in buffer coordinates using the offsets of the moment, so
            // later viewport changes do not move it; it narrows an existing clip rather than
            // replacing it.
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
            // A null region removes the state's clip.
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
            // The region replaces any earlier clip; the viewport origin is not added.
            dc.state.clip =
                RECT{o->region.left + ox, o->region.top + oy, o->region.right + ox, o->region.bottom + oy};
            dc.state.hasClip = true;
            return ClipKind(dc);
        },
        ERROR);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    // A window DC sees only the part of its window that shows on the screen;
    // what is drawn elsewhere still lands in the window's own pixels.
    HWND hwnd = nullptr;
    DcKind kind;
    {
        // The DC's window and kind are copied under GdiLock, which is released while VisibleRects
        // runs; the DC is looked up again afterwards, so a DC freed in between answers ERROR.
        std::lock_guard lock(GdiLock());
        auto dc = FindDc(hdc);
        if (!dc)
            return ERROR;
        hwnd = dc->hwnd;
        kind = dc->kind;
    }
    bool windowDc = hwnd && kind != DcKind::Memory;
    std::vector<RECT> visible;
    if (windowDc)
    {
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (!VisibleRects(hwnd, kind == DcKind::Client, screen, &visible))
            return ERROR;
    }
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return ERROR;
    std::vector<RECT> parts;
    if (windowDc)
    {
        // Window DCs keep only the parts of the clip that show; other DCs use the clip as one
        // rectangle.
        for (const RECT& v : visible)
            if (RECT r = Intersect(v, t.clip); !IsEmpty(r))
                parts.push_back(r);
    }
    else if (!IsEmpty(t.clip))
    {
        parts.push_back(t.clip);
    }
    if (parts.empty())
    {
        if (rect)
            *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Parts {0,0,10,5} and {0,5,10,10} cover their 10 x 10 box with area 100, so SIMPLEREGION;
    // {0,0,5,5} and {5,5,10,10} cover 50 of 100, so COMPLEXREGION.
    RECT box = parts.front();
    int64_t area = 0;
    for (const RECT& r : parts)
    {
        box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        area += int64_t{r.right - r.left} * (r.bottom - r.top);
    }
    // The box goes back in logical coordinates, with the drawing offset taken off.
    if (rect)
        *rect = RECT{box.left - t.ox, box.top - t.oy, box.right - t.ox, box.bottom - t.oy};
    // The parts are disjoint: they fill their bounding box exactly when it is one rectangle.
    return area == int64_t{box.right - box.left} * (box.bottom - box.top) ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto o = std::make_shared<GdiObject>();
    o->kind = GdiKind::Region;
    // Corners are put in order, so CreateRectRgn(10, 10, 0, 0) makes {0,0,10,10}.
    o->region =
        RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return static_cast<HRGN>(AddObject(o));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

} // namespace platform
