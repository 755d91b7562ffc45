// Composition: a window's own pixels with its visible children drawn over
// them, as the presenters show it and as tests capture it.

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/detail/Compose.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// One surface, its offset, and the part of the picture it may cover.
struct Layer
{
    std::shared_ptr<Surface> surface;
    POINT at;  // in the composed picture
    RECT clip; // in the composed picture
};

// Gathers the window and its visible children, back to front.
void Gather(const Window& w, POINT at, RECT clip, std::vector<Layer>& layers)
{
    // The window goes in first, so it lies behind all its children.
    layers.push_back(Layer{w.surface, at, clip});
    RECT c = w.surface->client;
    // Children are clipped to the parent's client area, in picture coordinates.
    RECT childClip = Intersect(clip, RECT{at.x + c.left, at.y + c.top, at.x + c.right, at.y + c.bottom});
    // Iterates in reverse, so the first entry of children is gathered last and drawn on top.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)
    {
        auto child = FindWindowLocked(*it);
        // An invisible child also hides all its descendants.
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        // Child rectangles are relative to the parent's client origin. Example: at (10,20) with
        // client left 2 and top 18, a child at (5,5) lands at (17,43).
        POINT childAt{at.x + c.left + child->rect.left, at.y + c.top + child->rect.top};
        RECT own{childAt.x, childAt.y, childAt.x + (child->rect.right - child->rect.left),
                 childAt.y + (child->rect.bottom - child->rect.top)};
        Gather(*child, childAt, Intersect(childClip, own), layers);
    }
}

} // namespace

namespace detail {

// Takes the user lock for the window tree, then the GDI lock for the pixels. Returns false when
// the window is gone, or when onlyIfDirty is set and no layer has changed.
bool Compose(HWND hwnd, Picture* picture, bool onlyIfDirty)
{
    std::lock_guard user(UserLock());
    auto w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    std::vector<Layer> layers;
    Gather(*w, POINT{0, 0}, RECT{0, 0, width, height}, layers);
    std::lock_guard gdi(GdiLock());
    if (onlyIfDirty)
    {
        bool dirty = false;
        for (const Layer& l : layers)
            dirty = dirty || l.surface->dirty;
        if (!dirty)
            return false;
    }
    // At least 1 by 1, so an empty window still gives a picture.
    picture->width = std::max(width, 1);
    picture->height = std::max(height, 1);
    picture->pixels.assign(static_cast<size_t>(picture->width) * picture->height, 0);
    for (const Layer& l : layers)
    {
        Surface& s = *l.surface;
        s.BeginDirect();
        // Clipped to the layer's clip, the surface's size and the picture's bounds, so every index
        // below stays in range.
        RECT r = Intersect(l.clip, RECT{l.at.x, l.at.y, l.at.x + s.width(), l.at.y + s.height()});
        r = Intersect(r, RECT{0, 0, picture->width, picture->height});
        for (LONG y = r.top; y < r.bottom; ++y)
        {
            const uint32_t* src = s.row(y - l.at.y);
            uint32_t* dst = &picture->pixels[static_cast<size_t>(y) * picture->width];
            for (LONG x = r.left; x < r.right; ++x)
                dst[x] = src[x - l.at.x] & 0xFFFFFF;
        }
        // Only the presenter's compositions mark the pixels as shown: a
        // capture by a test must not hide a change from the display.
        if (onlyIfDirty)
            s.dirty = false;
    }
    return true;
}

} // namespace detail

// Composes with onlyIfDirty false, so dirty flags are untouched. pixels receives width × height ×
// 4 bytes, row by row.
bool CaptureWindow(HWND hwnd, int* width, int* height, std::string* pixels)
{
    Picture p;
    if (!Compose(hwnd, &p, false))
        return false;
    if (width)
        *width = p.width;
    if (height)
        *height = p.height;
    if (pixels)
        pixels->assign(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size() * 4);
    return true;
}

bool SaveWindowPng(HWND hwnd, const char* path)
{
    if (!path)
        return false;
    Picture p;
    if (!Compose(hwnd, &p, false))
        return false;
    // Cairo's stride can exceed width × 4, so rows are copied one at a time.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, p.width);
    std::vector<unsigned char> data(static_cast<size_t>(stride) * p.height);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&data[static_cast<size_t>(y) * stride], &p.pixels[static_cast<size_t>(y) * p.width],
                    static_cast<size_t>(p.width) * 4);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, p.width, p.height, stride);
    // The cairo surface only borrows data, which lives until after the destroy.
    bool ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace platform
