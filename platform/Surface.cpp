/*
 * Keeps an RGB24 pixel buffer behind a Cairo image surface, either allocated and owned here or
 * wrapped from a caller's memory. Code that writes pixels itself brackets the writes with
 * BeginDirect and EndDirect, so Cairo's pending drawing reaches the buffer first and Cairo rereads
 * the pixels afterwards. A cached Cairo context for text is dropped whenever the surface it points
 * at is replaced. GdiLock hands out one process-wide mutex.
 */
#include "platform/detail/Surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::detail {

std::mutex& GdiLock()
{
    static auto* lock = new std::mutex; // never destroyed: threads may outlive exit
    return *lock;
}

Surface::Surface(int width, int height)
{
    create(width, height);
    fill(0xFFFFFF);
}

Surface::Surface(int width, int height, unsigned char* data, int stride)
    : m_width(width), m_height(height), m_stride(stride), m_data(data), m_ownsData(false)
{
    // Sides are not clamped here; the caller's buffer must outlive this surface and is not freed
    // by it.
    m_cairo = cairo_image_surface_create_for_data(m_data, CAIRO_FORMAT_RGB24, width, height, stride);
    client = RECT{0, 0, width, height};
}

Surface::~Surface()
{
    DropTextContext();
    cairo_surface_destroy(m_cairo);
    if (m_ownsData)
        delete[] m_data;
}

void Surface::create(int width, int height)
{
    // A zero or negative side becomes 1, so the buffer is never empty.
    width = std::clamp(width, 1, kMaxSurfaceSide);
    height = std::clamp(height, 1, kMaxSurfaceSide);
    m_width = width;
    m_height = height;
    m_stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    m_data = new unsigned char[static_cast<size_t>(m_stride) * height];
    m_cairo = cairo_image_surface_create_for_data(m_data, CAIRO_FORMAT_RGB24, width, height, m_stride);
    client = RECT{0, 0, width, height};
}

void Surface::BeginDirect()
{
    cairo_surface_flush(m_cairo);
}

void Surface::EndDirect()
{
    cairo_surface_mark_dirty(m_cairo);
    dirty = true;
}

cairo_t* Surface::TextContext()
{
    // A context that has entered an error state is replaced rather than returned.
    if (m_textContext && cairo_status(m_textContext) != CAIRO_STATUS_SUCCESS)
        DropTextContext();
    if (!m_textContext)
        m_textContext = cairo_create(m_cairo);
    return m_textContext;
}

void Surface::DropTextContext()
{
    if (m_textContext)
        cairo_destroy(m_textContext);
    m_textContext = nullptr;
}

void Surface::fill(COLORREF colour)
{
    BeginDirect();
    uint32_t p = PixelFromColor(colour);
    for (int y = 0; y < m_height; ++y)
        std::fill_n(row(y), m_width, p);
    EndDirect();
}

void Surface::resize(int width, int height, COLORREF fillColour)
{
    width = std::clamp(width, 1, kMaxSurfaceSide);
    height = std::clamp(height, 1, kMaxSurfaceSide);
    // The same size after clamping keeps the pixels untouched.
    if (width == m_width && height == m_height)
        return;
    BeginDirect();
    int oldWidth = m_width, oldHeight = m_height, oldStride = m_stride;
    unsigned char* oldData = m_data;
    cairo_surface_t* oldCairo = m_cairo;
    // The text context points at the old Cairo surface, so it must go before that surface is
    // destroyed.
    DropTextContext();
    create(width, height);
    uint32_t p = PixelFromColor(fillColour);
    for (int y = 0; y < m_height; ++y)
    {
        uint32_t* dst = row(y);
        std::fill_n(dst, m_width, p);
        // Keeps the overlapping top-left part at 4 bytes per pixel: going from 100×50 to 80×60
        // copies 80 pixels of rows 0–49 and leaves rows 50–59 with only the fill colour.
        if (y < oldHeight)
            std::memcpy(dst, oldData + static_cast<size_t>(y) * oldStride,
                        static_cast<size_t>(std::min(oldWidth, m_width)) * 4);
    }
    cairo_surface_destroy(oldCairo);
    if (m_ownsData)
        delete[] oldData;
    // From here on the buffer is the one that create allocated, even for a surface that used to
    // wrap caller memory.
    m_ownsData = true;
    EndDirect();
}

} // namespace platform::detail
