// Shapes, pixels, blits, gradients and alpha blending.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/GdiObject.h"

namespace platform {

using namespace detail;

namespace {

// What a DC's pen amounts to for drawing; the default is an invisible pen.
struct Pen
{
    bool visible = false;
    int width = 1;
    COLORREF colour = 0;
};

Pen PenOf(const DeviceContext& dc)
{
    auto o = FindObject(dc.state.pen);
    // A missing handle, a non-pen object or PS_NULL all give the invisible pen, so nothing is
    // outlined.
    if (!o || o->kind != GdiKind::Pen || o->penStyle == PS_NULL)
        return {};
    return Pen{true, o->penWidth, o->colour};
}

// Whether the buffer pixel (x, y) is inside the target's clip.
bool InClip(const Target& t, int x, int y)
{
    // x and y are buffer coordinates; the clip's right and bottom edges are excluded.
    return x >= t.clip.left && x < t.clip.right && y >= t.clip.top && y < t.clip.bottom;
}

void PutPixel(Target& t, int x, int y, uint32_t p)
{
    if (InClip(t, x, y))
        t.surface->row(y)[x] = p;
}

// A path through Cairo with the clip and the logical origin applied.
cairo_t* BeginCairo(Target& t)
{
    // The clip is set in buffer coordinates first, then the origin moves by the drawing offset, so
    // paths are given in logical coordinates. Antialiasing is off so edges land on whole pixels,
    // matching the direct pixel writes.
    t.surface->BeginDirect();
    cairo_t* cr = cairo_create(t.surface->cairo());
    cairo_rectangle(cr, t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top);
    cairo_clip(cr);
    cairo_translate(cr, t.ox, t.oy);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

void EndCairo(Target& t, cairo_t* cr)
{
    // The context is destroyed and the Cairo surface flushed, so Cairo's drawing has reached the
    // pixel memory, before the surface is marked dirty.
    cairo_destroy(cr);
    cairo_surface_flush(t.surface->cairo());
    t.surface->dirty = true;
}

void SetSource(cairo_t* cr, COLORREF c)
{
    // COLORREF channels of 0 to 255 become Cairo's 0.0 to 1.0.
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// One-pixel line from (x0, y0) towards (x1, y1), the end point left out.
void ThinLine(Target& t, int x0, int y0, int x1, int y1, COLORREF colour)
{
    // Bresenham's line: err tracks the distance from the ideal line, with dy kept negative. The
    // loop stops before plotting (x1, y1), so the next LineTo from that point plots it only once.
    uint32_t p = PixelFromColor(colour);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    t.surface->BeginDirect();
    // A line longer than any surface side is cut: its pixels would all fall
    // outside the buffer anyway.
    for (long steps = 0; (x0 != x1 || y0 != y1) && steps < 4L * kMaxSurfaceSide; ++steps)
    {
        // Points are logical; the offset turns them into buffer coordinates, and PutPixel drops
        // those outside the clip.
        PutPixel(t, x0 + t.ox, y0 + t.oy, p);
        int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
    t.surface->EndDirect();
}

bool Prepare(HDC hdc, std::shared_ptr<DeviceContext>* dc, Target* t)
{
    *dc = FindDc(hdc);
    // Fails for an unknown DC or one without a surface; on success t holds its offsets and clip.
    return *dc && TargetOf(**dc, t);
}

RECT Normalised(int l, int t, int r, int b)
{
    // Puts corners in order, so a rectangle given right to left or bottom to top still fills.
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

RECT ToBuffer(const Target& t, const RECT& r)
{
    return RECT{r.left + t.ox, r.top + t.oy, r.right + t.ox, r.bottom + t.oy};
}

// The outline of a (logical) rectangle, `w` pixels thick, inside it.
void FillFrame(Target& t, const RECT& r, int w, COLORREF colour)
{
    // Four bands: full-width top and bottom, then left and right between them, so each corner
    // pixel is written once.
    FillPixels(t, ToBuffer(t, RECT{r.left, r.top, r.right, r.top + w}), colour);
    FillPixels(t, ToBuffer(t, RECT{r.left, r.bottom - w, r.right, r.bottom}), colour);
    FillPixels(t, ToBuffer(t, RECT{r.left, r.top + w, r.left + w, r.bottom - w}), colour);
    FillPixels(t, ToBuffer(t, RECT{r.right - w, r.top + w, r.right, r.bottom - w}), colour);
}

// The buffer pixel at logical (x, y) of a DC, opened for direct access;
// `at` is nullptr for a bad DC or outside the clip. Callers hold GdiLock().
struct PixelRef
{
    Surface* surface = nullptr;
    uint32_t* at = nullptr;
};

PixelRef PixelAt(HDC hdc, int x, int y)
{
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return {};
    int bx = x + t.ox, by = y + t.oy;
    if (!InClip(t, bx, by))
        return {};
    t.surface->BeginDirect();
    return PixelRef{t.surface, &t.surface->row(by)[bx]};
}

// Pixels of a source DC region, copied out so that source and destination
// may be the same buffer. Outside the source buffer: `missing` is false.
struct Block
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // present[i] is false for a pixel outside the source buffer; writers skip it, leaving the
    // destination pixel as it was.
    std::vector<bool> present;
};

Block ReadBlock(Target& src, int x, int y, int width, int height)
{
    Block b;
    // Sizes are clamped to 0..kMaxSurfaceSide, so a negative size reads nothing and a huge one
    // cannot allocate without bound.
    b.width = std::clamp(width, 0, kMaxSurfaceSide);
    b.height = std::clamp(height, 0, kMaxSurfaceSide);
    b.pixels.assign(static_cast<size_t>(b.width) * b.height, 0);
    b.present.assign(b.pixels.size(), false);
    src.surface->BeginDirect();
    for (int row = 0; row < b.height; ++row)
    {
        // Source coordinates are logical, made buffer coordinates by the source offset; only the
        // buffer bounds limit the read, not the source clip.
        int sy = y + row + src.oy;
        if (sy < 0 || sy >= src.surface->height())
            continue;
        const uint32_t* line = src.surface->row(sy);
        for (int col = 0; col < b.width; ++col)
        {
            int sx = x + col + src.ox;
            if (sx < 0 || sx >= src.surface->width())
                continue;
            size_t i = static_cast<size_t>(row) * b.width + col;
            // The top byte is dropped so raster operations see only colour.
            b.pixels[i] = line[sx] & 0xFFFFFF;
            b.present[i] = true;
        }
    }
    return b;
}

uint32_t ApplyRop(uint32_t src, uint32_t dst, DWORD rop, uint32_t pattern)
{
    // Pixels are 0x00RRGGBB; the inverting operations mask back to 24 bits so the top byte stays
    // zero. An unknown operation copies the source.
    switch (rop)
    {
    case SRCCOPY:
        return src;
    case SRCPAINT:
        return src | dst;
    case SRCAND:
        return src & dst;
    case SRCINVERT:
        return src ^ dst;
    case NOTSRCCOPY:
        return ~src & 0xFFFFFF;
    case DSTINVERT:
        return ~dst & 0xFFFFFF;
    case PATCOPY:
        return pattern;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    default:
        return src;
    }
}

bool UsesSource(DWORD rop)
{
    // These operations never read the source, so BitBlt and StretchBlt hand them to PatBlt and the
    // source DC is not looked up.
    return rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
}

} // namespace

BOOL LineTo(HDC hdc, int x, int y)
{
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    // The current position moves to (x, y) even when the pen is invisible.
    POINT from = dc->state.position;
    dc->state.position = POINT{x, y};
    Pen pen = PenOf(*dc);
    if (!pen.visible)
        return TRUE;
    // Pens one pixel wide are drawn directly; wider ones go through Cairo with round caps.
    if (pen.width <= 1)
    {
        ThinLine(t, from.x, from.y, x, y, pen.colour);
        return TRUE;
    }
    cairo_t* cr = BeginCairo(t);
    SetSource(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Adding 0.5 runs the path through pixel centres, so an odd width covers whole pixels.
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    cairo_stroke(cr);
    EndCairo(t, cr);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    RECT r = Normalised(left, top, right, bottom);
    Pen pen = PenOf(*dc);
    // The outline lies inside the rectangle, `width` pixels thick.
    int w =
        pen.visible ? std::min<int>(pen.width, (std::min(r.right - r.left, r.bottom - r.top) + 1) / 2) : 0;
    // w is capped at half the smaller side, rounded up: a 5 x 3 rectangle with a 4-pixel pen gets
    // w = (3 + 1) / 2 = 2, the interior rectangle is then empty, and only the frame is filled.
    COLORREF fill;
    // The interior inside the outline is filled only when the brush has a colour; a null brush
    // leaves it untouched.
    if (BrushColour(static_cast<HBRUSH>(dc->state.brush), &fill))
        FillPixels(t, ToBuffer(t, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}), fill);
    if (w > 0)
        FillFrame(t, r, w, pen.colour);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    RECT r = Normalised(left, top, right, bottom);
    if (IsEmpty(r))
        return TRUE;
    Pen pen = PenOf(*dc);
    COLORREF fill;
    bool filled = BrushColour(static_cast<HBRUSH>(dc->state.brush), &fill);
    cairo_t* cr = BeginCairo(t);
    double w = pen.visible ? pen.width : 0;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // Cairo strokes centre on the path, so each radius shrinks by half the pen width to keep the
    // outline inside the rectangle: 10 wide with a 2-pixel pen gives rx 4, and the stroke reaches
    // 5 from the centre.
    double rx = (r.right - r.left - w) / 2.0, ry = (r.bottom - r.top - w) / 2.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The unit circle is drawn under a scale; restoring before stroking keeps the path but leaves
    // the line width unscaled. Radii are held at 0.5 or more so the scale never reaches zero.
    cairo_scale(cr, std::max(rx, 0.5), std::max(ry, 0.5));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    if (filled)
    {
        SetSource(cr, fill);
        // fill_preserve keeps the path so the outline can be stroked over the fill.
        cairo_fill_preserve(cr);
    }
    if (pen.visible)
    {
        SetSource(cr, pen.colour);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
    EndCairo(t, cr);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    COLORREF colour;
    // brush may be a system-colour handle; a null brush or an unknown DC answers 0 without
    // drawing.
    if (!Prepare(hdc, &dc, &t) || !BrushColour(brush, &colour))
        return 0;
    FillPixels(t, ToBuffer(t, *rect), colour);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    COLORREF c;
    if (!Prepare(hdc, &dc, &t) || !BrushColour(brush, &c))
        return 0;
    const RECT& r = *rect;
    // An empty rectangle draws nothing but still succeeds; the frame is one pixel wide, inside the
    // rectangle.
    if (IsEmpty(r))
        return 1;
    FillFrame(t, r, 1, c);
    return 1;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    RECT r = *rect;
    // Draws one ring, top and left in the first colour and bottom and right in the second, only on
    // the sides named in flags, then shrinks r on those sides so the next ring lies inside.
    auto line = [&](COLORREF topLeft, COLORREF bottomRight) {
        if (IsEmpty(r))
            return;
        if (flags & BF_TOP)
            FillPixels(t, ToBuffer(t, RECT{r.left, r.top, r.right, r.top + 1}), topLeft);
        if (flags & BF_LEFT)
            FillPixels(t, ToBuffer(t, RECT{r.left, r.top, r.left + 1, r.bottom}), topLeft);
        if (flags & BF_BOTTOM)
            FillPixels(t, ToBuffer(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}), bottomRight);
        if (flags & BF_RIGHT)
            FillPixels(t, ToBuffer(t, RECT{r.right - 1, r.top, r.right, r.bottom}), bottomRight);
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    };
    COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // Raised outer wins over sunken outer when both are set, and likewise for the inner ring.
    if (edge & BDR_RAISEDOUTER)
        line(light, dark);
    else if (edge & BDR_SUNKENOUTER)
        line(shadow, hilite);
    if (edge & BDR_RAISEDINNER)
        line(hilite, shadow);
    else if (edge & BDR_SUNKENINNER)
        line(dark, light);
    if (flags & BF_MIDDLE)
        FillPixels(t, ToBuffer(t, r), GetSysColor(COLOR_BTNFACE));
    // With BF_ADJUST the caller gets back the rectangle left inside the drawn edges.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    RECT r = ToBuffer(t, *rect);
    t.surface->BeginDirect();
    auto invert = [&](int x, int y) {
        // Every other pixel, by buffer parity, is inverted with XOR, so drawing the same rectangle
        // again restores it.
        if ((x + y) % 2 == 0 && InClip(t, x, y))
            t.surface->row(y)[x] ^= 0xFFFFFF;
    };
    for (LONG x = r.left; x < r.right; ++x)
    {
        invert(x, r.top);
        // The bottom row and the right column are skipped when they coincide with the top row or
        // left column, since inverting a pixel twice would undo it.
        if (r.bottom - 1 > r.top)
            invert(x, r.bottom - 1);
    }
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y)
    {
        invert(r.left, y);
        if (r.right - 1 > r.left)
            invert(r.right - 1, y);
    }
    t.surface->EndDirect();
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    std::lock_guard lock(GdiLock());
    PixelRef p = PixelAt(hdc, x, y);
    if (!p.at)
        return CLR_INVALID;
    *p.at = PixelFromColor(colour);
    p.surface->EndDirect();
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    std::lock_guard lock(GdiLock());
    PixelRef p = PixelAt(hdc, x, y);
    // A point outside the clip or a bad DC answers CLR_INVALID.
    return p.at ? ColorFromPixel(*p.at) : CLR_INVALID;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    COLORREF brush = 0;
    // When the brush has no colour, brush stays 0 and the pattern is black.
    BrushColour(static_cast<HBRUSH>(dc->state.brush), &brush);
    RECT r = Intersect(ToBuffer(t, Normalised(x, y, x + width, y + height)), t.clip);
    t.surface->BeginDirect();
    for (LONG yy = r.top; yy < r.bottom; ++yy)
        for (LONG xx = r.left; xx < r.right; ++xx)
        {
            uint32_t& p = t.surface->row(yy)[xx];
            // ApplyRop is given a source of 0 here.
            p = ApplyRop(0, p & 0xFFFFFF, rop, PixelFromColor(brush));
        }
    t.surface->EndDirect();
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    if (!UsesSource(rop))
        return PatBlt(dest, x, y, width, height, rop);
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop)
{
    if (!UsesSource(rop))
        return PatBlt(dest, x, y, width, height, rop);
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> ddc, sdc;
    Target dt, st;
    if (!Prepare(dest, &ddc, &dt) || !Prepare(src, &sdc, &st))
        return FALSE;
    // Zero sizes succeed without drawing, once both DCs are found.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    // Negative sizes mirror, as on the host.
    bool flipX = (width < 0) != (srcWidth < 0);
    bool flipY = (height < 0) != (srcHeight < 0);
    // Once the mirroring is noted, each rectangle is moved to its low corner with a positive size:
    // x 10 with width -4 becomes x 6 with width 4.
    if (width < 0)
    {
        x += width;
        width = -width;
    }
    if (height < 0)
    {
        y += height;
        height = -height;
    }
    if (srcWidth < 0)
    {
        xSrc += srcWidth;
        srcWidth = -srcWidth;
    }
    if (srcHeight < 0)
    {
        ySrc += srcHeight;
        srcHeight = -srcHeight;
    }
    // Limited to different surfaces: the general path copies the source out first, which a source
    // and destination in one buffer need.
    if (rop == SRCCOPY && width == srcWidth && height == srcHeight && !flipX && !flipY &&
        st.surface != dt.surface)
    {
        // A plain copy at the same size (every off-screen picture brought to
        // the screen): row by row, without the general path's block. The
        // same pixels as below: those outside the source are left alone.
        RECT r = Intersect(ToBuffer(dt, RECT{x, y, x + std::min(width, kMaxSurfaceSide),
                                             y + std::min(height, kMaxSurfaceSide)}),
                           dt.clip);
        st.surface->BeginDirect();
        dt.surface->BeginDirect();
        const int sw = st.surface->width(), sh = st.surface->height();
        for (LONG by = r.top; by < r.bottom; ++by)
        {
            const int sy = ySrc + static_cast<int>(by - dt.oy - y) + st.oy;
            if (sy < 0 || sy >= sh)
                continue;
            const uint32_t* from = st.surface->row(sy);
            uint32_t* line = dt.surface->row(by);
            // shift maps a destination buffer column to the source's: with x 10, dt.ox 5, xSrc 0
            // and st.ox 0 it is -15, so buffer column 15 reads source column 0; left and right
            // keep bx + shift inside the source row.
            const int shift = xSrc - static_cast<int>(dt.ox) - x + st.ox;
            const LONG left = std::max<LONG>(r.left, -shift), right = std::min<LONG>(r.right, sw - shift);
            for (LONG bx = left; bx < right; ++bx)
                line[bx] = from[bx + shift] & 0xFFFFFF;
        }
        dt.surface->EndDirect();
        return TRUE;
    }
    Block block = ReadBlock(st, xSrc, ySrc, srcWidth, srcHeight);
    if (block.width == 0 || block.height == 0)
        return TRUE;
    uint32_t pattern = 0;
    COLORREF brush;
    // The destination's brush is the pattern for raster operations that use one; without a colour
    // the pattern is 0.
    if (BrushColour(static_cast<HBRUSH>(ddc->state.brush), &brush))
        pattern = PixelFromColor(brush);
    RECT r = Intersect(
        ToBuffer(dt, RECT{x, y, x + std::min(width, kMaxSurfaceSide), y + std::min(height, kMaxSurfaceSide)}),
        dt.clip);
    dt.surface->BeginDirect();
    for (LONG by = r.top; by < r.bottom; ++by)
    {
        // Each destination pixel takes the block pixel at the same proportion: a width of 4 from a
        // source of 2 maps columns 0, 1, 2, 3 to 0, 0, 1, 1; mirroring counts from the far end.
        int64_t row = (static_cast<int64_t>(by - dt.oy - y) * block.height) / height;
        if (flipY)
            row = block.height - 1 - row;
        uint32_t* line = dt.surface->row(by);
        for (LONG bx = r.left; bx < r.right; ++bx)
        {
            int64_t col = (static_cast<int64_t>(bx - dt.ox - x) * block.width) / width;
            if (flipX)
                col = block.width - 1 - col;
            size_t i = static_cast<size_t>(row) * block.width + static_cast<size_t>(col);
            if (!block.present[i])
                continue;
            line[bx] = ApplyRop(block.pixels[i], line[bx] & 0xFFFFFF, rop, pattern);
        }
    }
    dt.surface->EndDirect();
    return TRUE;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                  ULONG mode)
{
    // Only the two rectangle modes are drawn; any other mode and null arrays answer FALSE.
    if (!vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> dc;
    Target t;
    if (!Prepare(hdc, &dc, &t))
        return FALSE;
    const GRADIENT_RECT* rects = static_cast<const GRADIENT_RECT*>(mesh);
    t.surface->BeginDirect();
    for (ULONG m = 0; m < meshCount; ++m)
    {
        // Each rectangle's vertex indices must lie below vertexCount.
        if (rects[m].UpperLeft >= vertexCount || rects[m].LowerRight >= vertexCount)
            return FALSE;
        TRIVERTEX a = vertices[rects[m].UpperLeft];
        TRIVERTEX b = vertices[rects[m].LowerRight];
        RECT r = Normalised(a.x, a.y, b.x, b.y);
        // The vertices are swapped when a lies to the right of or below b; r was normalised before
        // the swap, so it does not change.
        if (a.x > b.x || a.y > b.y)
            std::swap(a, b);
        RECT clipped = Intersect(ToBuffer(t, r), t.clip);
        bool horizontal = mode == GRADIENT_FILL_RECT_H;
        // span is the width for a horizontal gradient and the height for a vertical one; step
        // counts from r's left or top edge.
        int span = horizontal ? r.right - r.left : r.bottom - r.top;
        // The first row (column) has the first colour exactly, the last one
        // the second colour exactly.
        auto channel = [&](COLOR16 from, COLOR16 to, int step) {
            // COLOR16 channels are 16-bit and their high byte is the 8-bit colour. With span 5
            // from 0x0000 to 0xFF00, steps 0, 2 and 4 give 0, 127 and 255.
            int c0 = from >> 8, c1 = to >> 8;
            return span <= 1 ? c0 : c0 + (c1 - c0) * step / (span - 1);
        };
        for (LONG by = clipped.top; by < clipped.bottom; ++by)
        {
            uint32_t* line = t.surface->row(by);
            if (!horizontal)
            {
                // One colour for the whole row.
                const int step = by - t.oy - r.top;
                std::fill(line + clipped.left, line + clipped.right,
                          PixelFromColor(RGB(channel(a.Red, b.Red, step), channel(a.Green, b.Green, step),
                                             channel(a.Blue, b.Blue, step))));
                continue;
            }
            for (LONG bx = clipped.left; bx < clipped.right; ++bx)
            {
                int step = horizontal ? bx - t.ox - r.left : by - t.oy - r.top;
                line[bx] = PixelFromColor(RGB(channel(a.Red, b.Red, step), channel(a.Green, b.Green, step),
                                              channel(a.Blue, b.Blue, step)));
            }
        }
    }
    t.surface->EndDirect();
    return TRUE;
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    // Negative sizes fail here; unlike StretchBlt, there is no mirroring.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return FALSE;
    std::lock_guard lock(GdiLock());
    std::shared_ptr<DeviceContext> ddc, sdc;
    Target dt, st;
    if (!Prepare(dest, &ddc, &dt) || !Prepare(src, &sdc, &st))
        return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    // The source keeps its alpha byte only in a DIB section; read it there.
    Block block = ReadBlock(st, xSrc, ySrc, srcWidth, srcHeight);
    // Without AC_SRC_ALPHA every source pixel counts as opaque.
    std::vector<uint8_t> alpha(block.pixels.size(), 255);
    if (blend.AlphaFormat & AC_SRC_ALPHA)
    {
        for (int row = 0; row < block.height; ++row)
        {
            int sy = ySrc + row + st.oy;
            if (sy < 0 || sy >= st.surface->height())
                continue;
            for (int col = 0; col < block.width; ++col)
            {
                int sx = xSrc + col + st.ox;
                if (sx >= 0 && sx < st.surface->width())
                    alpha[static_cast<size_t>(row) * block.width + col] =
                        static_cast<uint8_t>(st.surface->row(sy)[sx] >> 24);
            }
        }
    }
    int constant = blend.SourceConstantAlpha;
    RECT r = Intersect(
        ToBuffer(dt, RECT{x, y, x + std::min(width, kMaxSurfaceSide), y + std::min(height, kMaxSurfaceSide)}),
        dt.clip);
    dt.surface->BeginDirect();
    for (LONG by = r.top; by < r.bottom; ++by)
    {
        size_t row = static_cast<size_t>((static_cast<int64_t>(by - dt.oy - y) * block.height) / height);
        uint32_t* line = dt.surface->row(by);
        for (LONG bx = r.left; bx < r.right; ++bx)
        {
            size_t col = static_cast<size_t>((static_cast<int64_t>(bx - dt.ox - x) * block.width) / width);
            size_t i = row * block.width + col;
            if (!block.present[i])
                continue;
            uint32_t s = block.pixels[i], d = line[bx];
            // Source colours are premultiplied when the source has alpha:
            // dst = src * constant/255 + dst * (1 - srcAlpha * constant/255).
            int a = alpha[i] * constant / 255;
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                int sc = (s >> shift) & 0xFF, dcv = (d >> shift) & 0xFF;
                int premultiplied = (blend.AlphaFormat & AC_SRC_ALPHA) ? sc * constant / 255 : sc * a / 255;
                int v = premultiplied + dcv * (255 - a) / 255;
                // Each of the three colour channels is blended separately; the destination's top
                // byte comes out zero.
                out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
            }
            line[bx] = out;
        }
    }
    dt.surface->EndDirect();
    return TRUE;
}

} // namespace platform
