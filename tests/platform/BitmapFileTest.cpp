// LoadImageA on bitmap files made by the test: every depth, header and
// orientation checked pixel by pixel; malformed files answer null.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Byte offsets in a bitmap file.
constexpr size_t kOffBits = 10, kSize = 14, kWidth = 18, kHeight = 22, kPlanes = 26, kBitCount = 28,
                 kCompression = 30, kClrUsed = 46, kHeaderStart = 54;

// Writes the low two bytes of v at position at, low byte first; s must already be that long, since
// operator[] does not grow it.
void Put16(std::string& s, size_t at, uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, size_t at, uint32_t v)
{
    // Writes v at position at, low byte first, as a bitmap file stores it.
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Append32(std::string& s, uint32_t v)
{
    s.resize(s.size() + 4);
    Put32(s, s.size() - 4, v);
}

// One row of the table of files to build; masks is read only for BI_BITFIELDS, and Build supplies
// fixed masks for BI_RGB at 16 and 32 bits.
struct BmpSpec
{
    const char* name;
    int bitCount;
    DWORD compression;
    uint32_t headerSize;           // 40, 52, 56, 108 or 124
    std::array<uint32_t, 3> masks; // BI_BITFIELDS: red, green, blue
    uint32_t coloursUsed;          // palette entries written (0: all)
    int width;
    int height;
};

// The palette colour i (0x00RRGGBB).
uint32_t PaletteColour(uint32_t i)
{
    // Mixes i into each channel so that neighbouring indices differ; for example, i = 1 gives red
    // 110, green 257 & 0xFF = 1 and blue 38, which is 0x6E0126.
    return ((i * 97 + 13) & 0xFF) << 16 | ((i * 57 + 200) & 0xFF) << 8 | ((i * 31 + 7) & 0xFF);
}

// A bitmap file laid out as the BmpSpec row describes; *expected gets its pixels (0x00RRGGBB, top row
// first), worked out from the channel values without the loader's code.
std::string Build(const BmpSpec& s, bool topDown, std::vector<uint32_t>* expected)
{
    // A 40-byte header is followed by the three masks, while headers of 52 bytes or more hold them
    // at bytes 40 to 51 of the header.
    bool masksInHeader = s.compression == BI_BITFIELDS && s.headerSize >= 52;
    bool masksAfter = s.compression == BI_BITFIELDS && s.headerSize == 40;
    uint32_t paletteCount = s.bitCount <= 8 ? (s.coloursUsed ? s.coloursUsed : 1u << s.bitCount) : 0;
    // Rows are padded to whole 4-byte words: 13 pixels at 1 bit need (13 + 31) / 32 * 4 = 4 bytes,
    // and 5 pixels at 24 bits need 15 bytes, which rounds up to 16.
    size_t stride = ((static_cast<size_t>(s.width) * s.bitCount + 31) / 32) * 4;
    // For example, 8 bits with a 40-byte header puts the pixels at 14 + 40 + 256 * 4 = 1078.
    size_t offset = 14 + s.headerSize + (masksAfter ? 12 : 0) + paletteCount * 4;

    // Header fields not set below stay zero.
    std::string f(14 + s.headerSize, '\0');
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, kOffBits, static_cast<uint32_t>(offset));
    Put32(f, kSize, s.headerSize);
    Put32(f, kWidth, static_cast<uint32_t>(s.width));
    // A negative height marks the file as top-down; the cast keeps the two's complement bit
    // pattern.
    Put32(f, kHeight, static_cast<uint32_t>(topDown ? -s.height : s.height));
    Put16(f, kPlanes, 1);
    Put16(f, kBitCount, static_cast<uint32_t>(s.bitCount));
    Put32(f, kCompression, s.compression);
    Put32(f, kClrUsed, s.bitCount <= 8 ? s.coloursUsed : 0);
    // kHeaderStart is 14 + 40, so the masks land right after the 40-byte part of a larger header.
    if (masksInHeader)
        for (int i = 0; i < 3; ++i)
            Put32(f, kHeaderStart + 4 * static_cast<size_t>(i), s.masks[static_cast<size_t>(i)]);
    if (masksAfter)
        for (uint32_t m : s.masks)
            Append32(f, m);
    for (uint32_t i = 0; i < paletteCount; ++i)
        Append32(f, PaletteColour(i));
    // Confirms that the headers, masks and palette add up to exactly the pixel offset written at
    // kOffBits.
    EXPECT_EQ(f.size(), offset);

    // expected is indexed y * width + x with y counting from the top in both orientations; the
    // rows are ordered only when they are appended at the end.
    expected->assign(static_cast<size_t>(s.width) * s.height, 0);
    std::vector<std::string> rows(static_cast<size_t>(s.height), std::string(stride, '\0'));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            std::string& row = rows[static_cast<size_t>(y)];
            uint32_t& want = (*expected)[static_cast<size_t>(y) * s.width + x];
            // a, b and c are raw channel values made from the position; each branch below cuts
            // them to its own format.
            uint32_t a = static_cast<uint32_t>(x * 7 + y * 3), b = static_cast<uint32_t>(x + y * 5),
                     c = static_cast<uint32_t>(x * 3 + y * 11 + 1);
            if (s.bitCount <= 8)
            {
                // The index wraps to the depth, so it can point past a short palette: with 4 bits
                // and 3 colours, pixel (1, 0) has a + b = 8, so index 8 is expected to be black.
                uint32_t index = (a + b) % (1u << s.bitCount);
                size_t bit = static_cast<size_t>(x) * s.bitCount;
                // Pixels are packed from the high bits of each byte: at 4 bits, x = 0 shifts by 4
                // into the high nibble of byte 0, and x = 1 (bit 4) shifts by 0 into the low
                // nibble.
                row[bit / 8] = static_cast<char>(static_cast<unsigned char>(row[bit / 8]) |
                                                 (index << (8 - s.bitCount - bit % 8)));
                want = index < paletteCount ? PaletteColour(index) : 0; // outside the palette: black
            }
            else if (s.bitCount == 24)
            {
                uint32_t r = (a * 9) & 0xFF, g = (b * 13) & 0xFF, bl = (c * 5) & 0xFF;
                // The file stores 24-bit pixels as blue, green, red.
                row[static_cast<size_t>(x) * 3] = static_cast<char>(bl);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(g);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(r);
                want = r << 16 | g << 8 | bl;
            }
            else
            {
                std::array<uint32_t, 3> masks = s.masks;
                // Without bit fields, 16 bits means 5-5-5 and 32 bits means 8-8-8, which are the
                // masks the loader is expected to assume.
                if (s.compression == BI_RGB)
                    masks = s.bitCount == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                             : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
                uint32_t pixel = 0, channels[3] = {a, b, c};
                want = 0;
                for (int i = 0; i < 3; ++i)
                {
                    uint32_t m = masks[static_cast<size_t>(i)];
                    int shift = 0, bits = 0;
                    // shift finds the lowest set bit and bits counts the run above it; 0x07E0
                    // gives shift 5 and bits 6. The first loop relies on every mask in the table
                    // being nonzero.
                    while (!((m >> shift) & 1))
                        ++shift;
                    while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
                        ++bits;
                    // Keeps only as many bits of the channel as the mask holds, for example v =
                    // 0x3FF at 10 bits, which widens to 0x3FF >> 2 = 0xFF.
                    uint32_t v = channels[i] & ((bits == 32 ? 0 : (1u << bits)) - 1);
                    pixel |= v << shift;
                    // The published widenings: 5 bits (v << 3 | v >> 2), 6 bits
                    // (v << 2 | v >> 4), 8 bits as they are, 10 bits the top 8.
                    uint32_t eight = bits == 5   ? (v << 3 | v >> 2)
                                     : bits == 6 ? (v << 2 | v >> 4)
                                     : bits == 8 ? v
                                                 : v >> (bits - 8);
                    // Channel i = 0 goes to bits 16 to 23, matching the 0x00RRGGBB form of
                    // expected.
                    want |= eight << (16 - 8 * i);
                }
                if (s.bitCount == 16)
                    Put16(row, static_cast<size_t>(x) * 2, pixel);
                else
                    Put32(row, static_cast<size_t>(x) * 4, pixel);
            }
        }
    for (int i = 0; i < s.height; ++i)
        f += rows[static_cast<size_t>(topDown ? i : s.height - 1 - i)];
    return f;
}

// A file of this process alone: the tests of this file run in parallel processes.
std::string TempPath(const char* name)
{
    // The process id in the name keeps parallel test processes from writing to the same file.
    return testing::TempDir() + "/qv_bitmap_" + std::to_string(::getpid()) + "_" + name + ".bmp";
}

// The bytes are written to a file, loaded, and the file removed; cx and cy of 0 ask for the
// picture's own size.
HBITMAP LoadBytes(const std::string& bytes, UINT flags = 0, int cx = 0, int cy = 0)
{
    std::string path = TempPath("case");
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    auto b = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE | flags));
    std::remove(path.c_str());
    return b;
}

COLORREF ColourOf(uint32_t rgb)
{
    // A COLORREF holds red in its low byte, the reverse of the 0x00RRGGBB values used here.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Every pixel of the bitmap against the expected ones; answers the mismatches.
int Mismatches(HBITMAP b, int width, int height, const std::vector<uint32_t>& expected)
{
    // GetPixel reads from a device context, so the bitmap is selected into a memory DC; the old
    // object is selected back before the DC is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    int bad = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t want = expected[static_cast<size_t>(y) * width + x];
            COLORREF got = GetPixel(dc, x, y);
            // Every mismatch is counted, but only the first three are reported.
            if (got != ColourOf(want) && ++bad <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " for " << want;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bad;
}

const std::vector<BmpSpec>& GoodSpecs()
{
    // Other tests pick entries by position (2, 4, 8, 9 and 10), so reordering this table changes
    // what they test; widths that do not fill whole words exercise row padding.
    static const std::vector<BmpSpec> specs = {
        {"1 bit", 1, BI_RGB, 40, {}, 0, 13, 5},
        {"1 bit, one colour used", 1, BI_RGB, 40, {}, 1, 9, 3},
        {"4 bits", 4, BI_RGB, 40, {}, 0, 5, 4},
        {"4 bits, 3 colours", 4, BI_RGB, 40, {}, 3, 7, 3},
        {"8 bits", 8, BI_RGB, 40, {}, 0, 7, 5},
        {"8 bits, V4 header", 8, BI_RGB, 108, {}, 0, 6, 3},
        {"8 bits, 5 colours, V5 header", 8, BI_RGB, 124, {}, 5, 3, 3},
        {"16 bits 5-5-5", 16, BI_RGB, 40, {}, 0, 3, 4},
        {"16 bits 5-6-5 after the header", 16, BI_BITFIELDS, 40, {0xF800, 0x07E0, 0x001F}, 0, 5, 3},
        {"16 bits 5-6-5 in a V5 header", 16, BI_BITFIELDS, 124, {0xF800, 0x07E0, 0x001F}, 0, 4, 3},
        {"24 bits", 24, BI_RGB, 40, {}, 0, 5, 4},
        {"24 bits, V3 header", 24, BI_RGB, 56, {}, 0, 2, 2},
        {"32 bits", 32, BI_RGB, 40, {}, 0, 5, 3},
        {"32 bits, red and blue swapped", 32, BI_BITFIELDS, 52, {0x0000FF, 0x00FF00, 0xFF0000}, 0, 4, 2},
        {"32 bits 10-10-10 in a V4 header",
         32,
         BI_BITFIELDS,
         108,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         0,
         3,
         3},
    };
    return specs;
}

} // namespace

TEST(BitmapFile, EveryDepthHeaderAndOrientationLoadsPixelForPixel)
{
    for (const BmpSpec& s : GoodSpecs())
        for (bool topDown : {false, true})
        {
            // Each of the 15 rows is loaded both bottom-up and top-down; the bitmap's height must
            // come back positive either way.
            SCOPED_TRACE(std::string(s.name) + (topDown ? ", top-down" : ", bottom-up"));
            std::vector<uint32_t> expected;
            std::string file = Build(s, topDown, &expected);
            HBITMAP b = LoadBytes(file);
            ASSERT_TRUE(b);
            BITMAP bm{};
            ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
            EXPECT_EQ(bm.bmWidth, s.width);
            EXPECT_EQ(bm.bmHeight, s.height);
            EXPECT_EQ(Mismatches(b, s.width, s.height, expected), 0);
            DeleteObject(b);
        }
}

TEST(BitmapFile, DibSectionAndAskedSize)
{
    // Entry 4 is the 8-bit, 7 x 5 picture.
    const BmpSpec& s = GoodSpecs()[4]; // 8 bits, 7 x 5
    std::vector<uint32_t> expected;
    std::string file = Build(s, false, &expected);
    // With LR_CREATEDIBSECTION the loader is expected to give a 32-bit section, whose bytes are
    // compared directly without GetPixel.
    HBITMAP dib = LoadBytes(file, LR_CREATEDIBSECTION);
    ASSERT_TRUE(dib);
    BITMAP bm{};
    GetObjectA(dib, sizeof bm, &bm);
    ASSERT_TRUE(bm.bmBits);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // The section's own bits: top-down rows of B, G, R, x.
    const auto* bits = static_cast<const unsigned char*>(bm.bmBits);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            const unsigned char* p =
                bits + static_cast<size_t>(y) * bm.bmWidthBytes + static_cast<size_t>(x) * 4;
            uint32_t got = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            EXPECT_EQ(got, expected[static_cast<size_t>(y) * s.width + x]) << x << ", " << y;
        }
    DeleteObject(dib);

    // Asked for 14 x 10, the loader stretches the picture; the bottom-right pixel (13, 9) must
    // show the source's bottom-right pixel (6, 4).
    HBITMAP big = LoadBytes(file, 0, 14, 10); // twice the size
    ASSERT_TRUE(big);
    GetObjectA(big, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 14);
    EXPECT_EQ(bm.bmHeight, 10);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, big);
    uint32_t corner = expected[static_cast<size_t>(s.height - 1) * s.width + s.width - 1];
    EXPECT_EQ(GetPixel(dc, 13, 9), ColourOf(corner));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(big);

    // Only bitmap files.
    std::string path = TempPath("kinds");
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    // An icon request and a request without LR_LOADFROMFILE both fail on a valid bitmap file, as
    // does a path that does not exist.
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, "/nonexistent/picture.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    std::remove(path.c_str());
}

TEST(BitmapFile, MalformedFilesAnswerNull)
{
    std::vector<uint32_t> unused;
    // Each base file is built once, and the cases hold references to it; every case spoils its own
    // copy.
    const std::string eight = Build(GoodSpecs()[4], false, &unused); // 8 bits, 7 x 5, palette of 256
    const std::string four = Build(GoodSpecs()[2], false, &unused);  // 4 bits
    const std::string rgb = Build(GoodSpecs()[10], false, &unused);  // 24 bits
    const std::string masks = Build(GoodSpecs()[8], false, &unused); // 16 bits, masks after a 40-byte header
    const std::string masksV5 = Build(GoodSpecs()[9], false, &unused); // 16 bits, masks in the header
    struct Bad
    {
        const char* name;
        const std::string& base;
        std::function<void(std::string&)> spoil;
    };
    // Examples: the 24-bit base is 14 + 40 + 16 * 4 = 118 bytes, so a 124-byte header runs past
    // its end, and 5000 rows of 16 bytes run far past its pixels. Depths 2 and 7 are not among
    // those in GoodSpecs. The cut-off masks keep 6 of their 12 bytes. A palette of 256 colours
    // ends at 1078, so an offset of 154 falls inside it and 500 bytes of palette cut it short.
    const std::vector<Bad> cases = {
        {"not BM", rgb, [](std::string& f) { f[0] = 'P'; }},
        {"only BM", rgb, [](std::string& f) { f = "BM"; }},
        {"empty", rgb, [](std::string& f) { f.clear(); }},
        {"header cut", rgb, [](std::string& f) { f.resize(30); }},
        {"header size 12", rgb, [](std::string& f) { Put32(f, kSize, 12); }},
        {"header size 39", rgb, [](std::string& f) { Put32(f, kSize, 39); }},
        {"header size 64", rgb, [](std::string& f) { Put32(f, kSize, 64); }},
        {"header size past the file", rgb, [](std::string& f) { Put32(f, kSize, 124); }},
        {"header size huge", rgb, [](std::string& f) { Put32(f, kSize, 0xFFFFFFFF); }},
        {"width 0", rgb, [](std::string& f) { Put32(f, kWidth, 0); }},
        {"width negative", rgb, [](std::string& f) { Put32(f, kWidth, 0xFFFFFFFF); }},
        {"width huge", rgb, [](std::string& f) { Put32(f, kWidth, 0x7FFFFFFF); }},
        {"height 0", rgb, [](std::string& f) { Put32(f, kHeight, 0); }},
        {"height most negative", rgb, [](std::string& f) { Put32(f, kHeight, 0x80000000); }},
        {"height beyond the data", rgb, [](std::string& f) { Put32(f, kHeight, 5000); }},
        {"16384 x 16384 in a small file", eight,
         [](std::string& f) {
             Put32(f, kWidth, 16384);
             Put32(f, kHeight, 16384);
         }},
        {"planes 0", rgb, [](std::string& f) { Put16(f, kPlanes, 0); }},
        {"planes 2", rgb, [](std::string& f) { Put16(f, kPlanes, 2); }},
        {"0 bits", rgb, [](std::string& f) { Put16(f, kBitCount, 0); }},
        {"2 bits", eight, [](std::string& f) { Put16(f, kBitCount, 2); }},
        {"7 bits", eight, [](std::string& f) { Put16(f, kBitCount, 7); }},
        {"64 bits", rgb, [](std::string& f) { Put16(f, kBitCount, 64); }},
        {"run-length 8", eight, [](std::string& f) { Put32(f, kCompression, BI_RLE8); }},
        {"bit fields on 24 bits", rgb, [](std::string& f) { Put32(f, kCompression, BI_BITFIELDS); }},
        {"unknown compression", rgb, [](std::string& f) { Put32(f, kCompression, 99); }},
        {"a zero mask", masks, [](std::string& f) { Put32(f, kHeaderStart + 4, 0); }},
        {"a mask of two runs", masks, [](std::string& f) { Put32(f, kHeaderStart, 0xF00F); }},
        {"a mask past 16 bits", masks, [](std::string& f) { Put32(f, kHeaderStart, 0x1F0000); }},
        {"a zero mask in a V5 header", masksV5, [](std::string& f) { Put32(f, kHeaderStart + 8, 0); }},
        {"masks cut off", masks, [](std::string& f) { f.resize(kHeaderStart + 6); }},
        {"257 palette colours", eight, [](std::string& f) { Put32(f, kClrUsed, 257); }},
        {"17 palette colours of 4 bits", four, [](std::string& f) { Put32(f, kClrUsed, 17); }},
        {"pixels start inside the palette", eight,
         [](std::string& f) { Put32(f, kOffBits, kHeaderStart + 100); }},
        {"pixels start inside the header", rgb, [](std::string& f) { Put32(f, kOffBits, 20); }},
        {"pixels start past the end", rgb, [](std::string& f) { Put32(f, kOffBits, 0xFFFFFFF0); }},
        {"one pixel byte short", rgb, [](std::string& f) { f.pop_back(); }},
        {"palette cut", eight, [](std::string& f) { f.resize(kHeaderStart + 500); }},
    };
    for (const Bad& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string f = c.base;
        // Checking that the unspoilt base loads shows that a null result below comes from the
        // spoiling alone.
        ASSERT_TRUE(LoadBytes(f) != nullptr) << "the unspoilt file loads";
        c.spoil(f);
        EXPECT_EQ(LoadBytes(f), nullptr);
    }
}

TEST(BitmapFile, PixelLimitIsSixteenMillion)
{
    // 1 bit per pixel: 4096 x 4096 is at the limit (2 MiB of file).
    BmpSpec s{"limit", 1, BI_RGB, 40, {}, 0, 1, 1};
    // The 1 x 1, 1-bit file has a 2-colour palette and one 4-byte row; removing that row leaves
    // only the headers and the palette.
    std::vector<uint32_t> unused;
    std::string header = Build(s, false, &unused);
    header.resize(header.size() - 4); // the one row of the 1 x 1 picture
    auto sized = [&](int width, int height) {
        std::string f = header;
        Put32(f, kWidth, static_cast<uint32_t>(width));
        Put32(f, kHeight, static_cast<uint32_t>(height));
        // Rows of 4096 pixels take 512 bytes, so 4096 rows make 2 MiB. Each 0x55 byte is 01010101,
        // so even x reads index 0 and odd x reads index 1, which is why (4095, 4095) shows colour
        // 1 and (4094, 0) shows colour 0.
        f.append(static_cast<size_t>((width + 31) / 32 * 4) * height, '\x55');
        return f;
    };
    HBITMAP atLimit = LoadBytes(sized(4096, 4096));
    ASSERT_TRUE(atLimit);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, atLimit);
    EXPECT_EQ(GetPixel(dc, 4095, 4095), ColourOf(PaletteColour(1)));
    EXPECT_EQ(GetPixel(dc, 4094, 0), ColourOf(PaletteColour(0)));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(atLimit);
    // 4096 * 4096 = 16,777,216 pixels is the most accepted; 4097 * 4096 = 16,781,312 and 16384 *
    // 1025 = 16,793,600 each go just past it, one by width and one by height.
    EXPECT_EQ(LoadBytes(sized(4097, 4096)), nullptr);
    EXPECT_EQ(LoadBytes(sized(16384, 1025)), nullptr);
}
