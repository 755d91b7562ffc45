#pragma once
// A pixel buffer: a Cairo image surface (32-bit x8r8g8b8 pixels, row by row)
// that windows and bitmaps draw into. Every access to the pixels and to the
// fields below happens under the drawing lock (GdiLock()).

#include <cairo.h>

#include <memory>
#include <mutex>

#include "platform/Types.h"

namespace platform::detail {

// The one lock for all drawing state: device contexts, drawing objects and
// pixels. May be taken while holding the user lock, never the other way.
std::mutex& GdiLock();

// Largest width or height of a buffer: keeps width * height * 4 far from
// overflow and a hostile size from exhausting memory.
constexpr int kMaxSurfaceSide = 16384;

class Surface
{
public:
    Surface(int width, int height);
    // Over caller-owned top-down 32-bit memory (DIB sections).
    Surface(int width, int height, unsigned char* data, int stride);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(m_data + static_cast<size_t>(y) * m_stride); }
    cairo_surface_t* cairo() { return m_cairo; }
    // Drawing through Cairo must be flushed before the pixels are read
    // directly, and marked dirty after direct writes.
    void BeginDirect();
    void EndDirect();

    // Resizes, keeping the pixels that still fit; new area is `fill`.
    void resize(int width, int height, COLORREF fill);
    void fill(COLORREF colour);

    // The client area inside the buffer (windows; the whole buffer otherwise).
    RECT client{};
    // Set by drawing, cleared by the presenter once it showed the pixels.
    bool dirty = true;

    // A Cairo context on this surface that text drawing keeps from one call to the next
    // (making one per call cost as much as drawing a short run). Each user sets the state
    // it needs: clip, font, source. Made again after an error, and freed with the surface
    // or its pixels.
    cairo_t* TextContext();

private:
    void create(int width, int height);
    void DropTextContext();

    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    unsigned char* m_data = nullptr;
    cairo_surface_t* m_cairo = nullptr;
    bool m_ownsData = true;
    cairo_t* m_textContext = nullptr;
};

// COLORREF 0x00BBGGRR <-> pixel 0x00RRGGBB.
inline uint32_t PixelFromColor(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorFromPixel(uint32_t p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

} // namespace platform::detail
