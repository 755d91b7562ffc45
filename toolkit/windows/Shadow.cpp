// Text over a soft drop shadow that is blended with what the window already shows.

#include "toolkit/windows/Shadow.h"

#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/DrawingSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace toolkit {

using namespace platform;

// Example: 50 gives 128, and 150 gives 384, which is cut to 256.
int ShadowOpacity(int percent)
{
    // Only the low 24 bits count, so -1 becomes 16777215 and gives 256. The product is taken in 64
    // bits.
    const std::uint32_t low = static_cast<std::uint32_t>(percent) & 0xFFFFFFu;
    return static_cast<int>(std::min<std::uint64_t>(std::uint64_t{low} * 256 / 100, 256));
}

// Works in two phases. The means go into scratch, which must hold width × height bytes, and only
// then are they written back. Every mean is therefore taken from unblurred neighbours. A side
// shorter than 3 leaves every pixel unchanged.
void BlurPass(std::uint32_t* pixels, int width, int height, std::uint8_t* scratch)
{
    const auto green = [&](int x, int y) {
        return static_cast<int>((pixels[static_cast<std::size_t>(y) * width + x] >> 8) & 0xFF);
    };
    for (int y = 1; y + 1 < height; ++y)
    {
        for (int x = 1; x + 1 < width; ++x)
        {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += green(x + dx, y + dy);
            // The sum is at most 9 × 255, so the mean fits a byte.
            scratch[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(sum / 9);
        }
    }
    for (int y = 1; y + 1 < height; ++y)
    {
        for (int x = 1; x + 1 < width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            // Only green is replaced: red and blue keep their old values, which is why the blurred
            // mask is read from green alone afterwards.
            pixel =
                (pixel & ~0xFF00u) | (std::uint32_t{scratch[static_cast<std::size_t>(y) * width + x]} << 8);
        }
    }
}

void SetShadow(WindowManager& manager, int passes, int opacityPercent, int xOffset, int yOffset)
{
    ShadowSettings& settings = manager.m_shadowSettings;
    settings.m_iPasses.store(passes, std::memory_order_release);
    // The opacity is stored already converted to 0 … 256, not as a percentage.
    settings.m_iOpacity.store(ShadowOpacity(opacityPercent), std::memory_order_release);
    settings.m_iXOffset.store(xOffset, std::memory_order_release);
    settings.m_iYOffset.store(yOffset, std::memory_order_release);
}

namespace {

// Texts this long or longer are cut to one character less.
constexpr std::size_t kMaxShadowText = 300;
// Shadows larger than this on a side are not drawn: the bitmaps would take too much memory.
constexpr int kMaxShadowSide = 8192;

// A 32-bit top-down memory bitmap selected into a memory device context.
class MemoryPicture
{
public:
    MemoryPicture(HDC model, int width, int height) : m_iWidth(width), m_iHeight(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so Pixels()[y × width + x] is row y counted
        // from the top.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Creation is tried up to twice. If it still fails, the device context stays null and
        // Valid is false.
        for (int attempt = 0; attempt < 2 && !m_hBitmap; ++attempt)
            m_hBitmap = CreateDIBSection(model, &info, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
        if (!m_hBitmap)
            return;
        m_hDc = CreateCompatibleDC(model);
        m_hOld = SelectObject(m_hDc, m_hBitmap);
    }
    ~MemoryPicture()
    {
        if (m_hDc)
        {
            // The original bitmap is put back before the context is deleted, and the DIB is
            // deleted after that.
            SelectObject(m_hDc, m_hOld);
            DeleteDC(m_hDc);
        }
        if (m_hBitmap)
            DeleteObject(m_hBitmap);
    }
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    bool Valid() const { return m_hDc && m_pBits; }
    HDC Dc() const { return m_hDc; }
    std::uint32_t* Pixels() const { return static_cast<std::uint32_t*>(m_pBits); }
    std::size_t Count() const { return static_cast<std::size_t>(m_iWidth) * m_iHeight; }

private:
    int m_iWidth, m_iHeight;
    HBITMAP m_hBitmap = nullptr;
    void* m_pBits = nullptr;
    HDC m_hDc = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

void DrawShadowText(UserWindow& window, HDC target, int x, int y, const char* text, int length,
                    const ShadowSettings& settings)
{
    if (window.m_hFont)
        SelectObject(target, window.m_hFont);
    TEXTMETRICA metrics{};
    SIZE size{};
    if (!GetTextMetricsA(target, &metrics) || !GetTextExtentPoint32A(target, text, length, &size))
        return;
    const int textWidth = size.cx;
    // The line height includes external leading. Each bitmap is twice the text's size, so these
    // limits keep both bitmaps within kMaxShadowSide on a side.
    const int textHeight = metrics.tmHeight + metrics.tmExternalLeading;
    if (textWidth <= 0 || textHeight <= 0 || textWidth > kMaxShadowSide / 2 ||
        textHeight > kMaxShadowSide / 2)
        return;
    const int width = 2 * textWidth, height = 2 * textHeight;
    // The text is placed at the rounded-up half of its size. Example: text width 41 gives a bitmap
    // width of 82 and ox 21, leaving 21 columns on the left and 20 on the right for the blur to
    // spread into.
    const int ox = textWidth - textWidth / 2, oy = textHeight - textHeight / 2;

    // The mask: the text in black on white, made grey and soft.
    MemoryPicture mask(target, width, height);
    if (!mask.Valid())
        return;
    const RECT whole{0, 0, width, height};
    FillRect(mask.Dc(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(mask.Dc(), window.m_hFont);
    SetBkMode(mask.Dc(), TRANSPARENT);
    SetTextColor(mask.Dc(), 0);
    TextOutA(mask.Dc(), ox, oy, text, length);
    // GDI may batch drawing, so it is flushed before the bits are read directly.
    GdiFlush();
    std::uint32_t* maskPixels = mask.Pixels();
    const int passes = settings.m_iPasses.load(std::memory_order_acquire);
    // Without blur, the grey is the mean of the green and red bytes of the black-on-white mask.
    if (passes < 0)
    {
        for (std::size_t i = 0; i < mask.Count(); ++i)
        {
            const std::uint32_t pixel = maskPixels[i];
            const std::uint32_t grey = (((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) / 2;
            maskPixels[i] = grey | (grey << 8) | (grey << 16);
        }
    }
    else
    {
        std::vector<std::uint8_t> scratch(mask.Count());
        for (int pass = 0; pass < passes; ++pass)
            BlurPass(maskPixels, width, height, scratch.data());
        for (std::size_t i = 0; i < mask.Count(); ++i)
        {
            const std::uint32_t grey = (maskPixels[i] >> 8) & 0xFF;
            maskPixels[i] = grey | (grey << 8) | (grey << 16);
        }
    }

    // The window's picture under the bitmap, darkened by the mask.
    const POINT origin = drawing::Origin(window);
    // The bitmap's corner in target coordinates, chosen so that the mask's text falls at x, y
    // after the window origin is added.
    const int left = x + origin.x - ox, top = y + origin.y - oy;
    MemoryPicture picture(target, width, height);
    if (!picture.Valid())
        return;
    BitBlt(picture.Dc(), 0, 0, width, height, target, left, top, SRCCOPY);
    GdiFlush();
    const int opacity = settings.m_iOpacity.load(std::memory_order_acquire);
    std::uint32_t* pixels = picture.Pixels();
    for (std::size_t i = 0; i < picture.Count(); ++i)
    {
        // A white mask (255) gives strength 255, and Darken multiplies by 256/256, leaving the
        // pixel unchanged. Example: mask 0 at opacity 128 gives strength 128, so a channel of 200
        // becomes 200 × 129 / 256 = 100. At opacity 256 it becomes 0.
        const int strength = ShadowStrength(static_cast<int>(maskPixels[i] & 0xFF), opacity);
        const std::uint32_t pixel = pixels[i];
        // The top byte is left 0.
        pixels[i] = std::uint32_t{Darken(static_cast<std::uint8_t>(pixel), strength)} |
                    (std::uint32_t{Darken(static_cast<std::uint8_t>(pixel >> 8), strength)} << 8) |
                    (std::uint32_t{Darken(static_cast<std::uint8_t>(pixel >> 16), strength)} << 16);
    }

    // The text itself, then the picture back from the text's corner on.
    const int xOffset = settings.m_iXOffset.load(std::memory_order_acquire);
    const int yOffset = settings.m_iYOffset.load(std::memory_order_acquire);
    SelectObject(picture.Dc(), window.m_hFont);
    SetBkMode(picture.Dc(), TRANSPARENT);
    SetTextColor(picture.Dc(), window.m_rgbText);
    // Positive offsets draw the text up and to the left of its shadow.
    TextOutA(picture.Dc(), ox - xOffset, oy - yOffset, text, length);
    // Only the part from the text's corner to the bitmap's bottom-right corner is copied back. The
    // clamp keeps it inside the bitmap. Example: ox 21 and x offset 3 copy columns 18 onward.
    const int sx = std::clamp(ox - xOffset, 0, width), sy = std::clamp(oy - yOffset, 0, height);
    if (sx < width && sy < height)
        BitBlt(target, left + sx, top + sy, width - sx, height - sy, picture.Dc(), sx, sy, SRCCOPY);
    GdiFlush();
}

} // namespace

// Answers 0 only when no window or image has this id. It answers 1 otherwise, including for empty
// text or a missing drawing target.
int ShadowText(WindowManager& manager, int windowOrImageId, int x, int y, const char* text)
{
    UserWindow* window = drawing::Find(manager, windowOrImageId, drawing::Accepts::WindowOrImage);
    if (!window)
        return 0;
    if (!text || !*text)
        return 1;
    // At most kMaxShadowText − 1, that is 299, bytes are drawn.
    const int length = static_cast<int>(strnlen(text, kMaxShadowText - 1));
    {
        // Refreshed while the surfaces are still held, so that no focus switch comes
        // between the drawing and the copy to the screen.
        drawing::BusyClaim claim(*window);
        // Without a drawing target nothing is drawn, but the window is still refreshed.
        if (HDC target = window->m_hDrawingTarget.load(std::memory_order_acquire))
            DrawShadowText(*window, target, x, y, text, length, manager.m_shadowSettings);
        manager.Refresh(*window);
    }
    // Runs after the claim's scope has ended, so the busy state is already released.
    drawing::LetCallsThrough(manager);
    return 1;
}

int ShadowTextCurrent(WindowManager& manager, int x, int y, const char* text)
{
    return ShadowText(manager, manager.CurrentWindow(), x, y, text);
}

} // namespace toolkit
