/*
 * Checks an xwd dump's header and then decodes single pixels on demand. Parse reads the 25
 * big-endian header fields and checks the version, format, header size, picture size, depth and
 * line length. It then keeps a copy of the whole dump and the offset where the pixels begin, after
 * the header and colour map. Pixel uses that offset, the byte order and the channel masks to build
 * 0x00RRGGBB. With these checks passed, every in-range Pixel read stays inside the copy.
 */
#include "XwdImage.h"

namespace e2e {

namespace {

// The fixed header is 25 four-byte fields, so 100 bytes.
constexpr std::size_t kHeaderFields = 25;
constexpr std::size_t kHeaderBytes = kHeaderFields * 4;
constexpr std::size_t kColourEntryBytes = 12;
constexpr std::uint32_t kFileVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
// Larger dumps than this are not screenshots of a test display.
constexpr std::uint32_t kMaxSide = 1 << 14;

std::uint32_t BigEndian(const std::string& bytes, std::size_t offset)
{
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]));
    };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// Counts the mask's trailing zero bits, for example 0xFF00 gives 8; a zero mask gives 0.
int Shift(std::uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

std::optional<XwdImage> XwdImage::Parse(const std::string& bytes, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<XwdImage> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() < kHeaderBytes)
        return fail("shorter than the header");
    std::uint32_t field[kHeaderFields];
    for (std::size_t i = 0; i < kHeaderFields; ++i)
        field[i] = BigEndian(bytes, i * 4);
    const std::uint32_t headerSize = field[0];
    if (field[1] != kFileVersion)
        return fail("not a version 7 dump");
    if (field[2] != kZPixmap)
        return fail("not a Z-format pixmap");
    // The header size also covers the window name, so the colour map starts after it.
    if (headerSize < kHeaderBytes || headerSize > bytes.size())
        return fail("bad header size");

    XwdImage image;
    image.m_iWidth = static_cast<int>(field[4]);
    image.m_iHeight = static_cast<int>(field[5]);
    image.m_bMsbFirst = field[7] != 0;
    image.m_iBitsPerPixel = field[11];
    image.m_iBytesPerLine = field[12];
    image.m_iRedMask = field[14];
    image.m_iGreenMask = field[15];
    image.m_iBlueMask = field[16];
    // Kept in 64 bits so that the header size plus colours times 12 cannot wrap.
    const std::uint64_t colours = field[19];
    if (field[4] == 0 || field[5] == 0 || field[4] > kMaxSide || field[5] > kMaxSide)
        return fail("bad picture size");
    if (image.m_iBitsPerPixel != 32 && image.m_iBitsPerPixel != 24)
        return fail("not 24 or 32 bits per pixel");
    // A line must hold width times depth bits; for example 2 pixels at 32 bits need at least 8
    // bytes.
    if (static_cast<std::uint64_t>(image.m_iBytesPerLine) * 8 <
        static_cast<std::uint64_t>(field[4]) * image.m_iBitsPerPixel)
        return fail("lines shorter than the picture");
    const std::uint64_t pixelOffset = headerSize + colours * kColourEntryBytes;
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(image.m_iBytesPerLine) * field[5];
    if (pixelOffset + pixelBytes > bytes.size())
        return fail("pixels cut short");
    image.m_iPixelOffset = static_cast<std::size_t>(pixelOffset);
    image.m_sData = bytes;
    return image;
}

std::uint32_t XwdImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return 0;
    const std::size_t bytesPerPixel = m_iBitsPerPixel / 8;
    // For example, an offset of 100, 8 bytes per line, 4 bytes per pixel and (1,0) gives byte 104.
    const std::size_t at = m_iPixelOffset + static_cast<std::size_t>(y) * m_iBytesPerLine + x * bytesPerPixel;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytesPerPixel; ++i)
    {
        const std::uint32_t byte = static_cast<unsigned char>(m_sData[at + i]);
        // Without msb-first order, bytes 33 22 11 00 become 0x00112233.
        value |= m_bMsbFirst ? byte << (8 * (bytesPerPixel - 1 - i)) : byte << (8 * i);
    }
    // Each channel is masked and shifted down to its low byte, so a red mask of 0xFF0000 shifts by
    // 16.
    auto channel = [&](std::uint32_t mask) { return ((value & mask) >> Shift(mask)) & 0xFF; };
    return (channel(m_iRedMask) << 16) | (channel(m_iGreenMask) << 8) | channel(m_iBlueMask);
}

} // namespace e2e
