#pragma once

// Reads an X window dump (the output of `xwd`): a big-endian header, the window name, a
// colour map, then the pixels in Z format. Only true-colour dumps of 24 or 32 bits per
// pixel are read; anything else (or a short or inconsistent file) is refused.

#include <cstdint>
#include <optional>
#include <string>

namespace e2e {

class XwdImage
{
public:
    static std::optional<XwdImage> Parse(const std::string& bytes, std::string* error = nullptr);

    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    // The pixel as 0x00RRGGBB; 0 outside the picture.
    std::uint32_t Pixel(int x, int y) const;

private:
    std::string m_sData;
    std::size_t m_iPixelOffset = 0;
    int m_iWidth = 0, m_iHeight = 0;
    std::uint32_t m_iBytesPerLine = 0, m_iBitsPerPixel = 0;
    bool m_bMsbFirst = false;
    std::uint32_t m_iRedMask = 0, m_iGreenMask = 0, m_iBlueMask = 0;
};

} // namespace e2e
