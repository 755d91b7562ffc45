// SetDIBitsToDevice and StretchDIBits with the layouts callers hand over:
// 16-bit 5-5-5 and 5-6-5 rows and 32-bit rows, as the package pictures give
// them (a 44-byte header, odd widths padded), checked pixel by pixel.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Side of the square canvas every copy draws on.
constexpr int kCanvas = 16;
// A colour unlike any drawn pixel, so untouched canvas can be told apart.
constexpr COLORREF kBackground = RGB(1, 2, 3);

// header is held in 32-bit words so the BITMAPINFO cast is aligned. expected is row-major from the
// top whatever the storage order of bits.
struct Dib
{
    std::vector<uint32_t> header; // BITMAPINFO and what follows it, 4-byte aligned
    std::vector<unsigned char> bits;
    std::vector<COLORREF> expected; // top row first
    int width = 0, height = 0;

    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// The 8-bit colour of a picture at (x, y).
void Colour(int x, int y, unsigned* r, unsigned* g, unsigned* b)
{
    *r = static_cast<unsigned>(x * 53 + y * 17 + 9) & 0xFF;
    *g = static_cast<unsigned>(x * 29 + y * 71 + 100) & 0xFF;
    *b = static_cast<unsigned>(x * 11 + y * 37 + 200) & 0xFF;
}

enum class Kind
{
    Rgb555,       // BI_RGB 16 bits, as the package pictures on a 16-bit display
    Bitfields565, // BI_BITFIELDS 16 bits, masks after a 40-byte header
    Rgb32,        // BI_RGB 32 bits, the fourth byte left as it was
    Bitfields32,  // BI_BITFIELDS 32 bits, red and blue swapped
};

// Builds a picture and the colours it must show. Header plus three mask words: a 40-byte header
// gives 13 words, and a 44-byte header gives 14. The masks start right after headerSize bytes. For
// BI_RGB kinds those 12 bytes stay zero.
Dib Make(Kind kind, int width, int height, bool topDown, uint32_t headerSize)
{
    Dib d;
    d.width = width;
    d.height = height;
    bool sixteen = kind == Kind::Rgb555 || kind == Kind::Bitfields565;
    bool masks = kind == Kind::Bitfields565 || kind == Kind::Bitfields32;
    d.header.assign((headerSize + 12) / 4, 0);
    BITMAPINFOHEADER h{};
    h.biSize = headerSize;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = sixteen ? 16 : 32;
    h.biCompression = masks ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(width * height * (sixteen ? 2 : 4));
    // Only the 40-byte struct is copied. The extra 4 bytes of a 44-byte header stay zero.
    std::memcpy(d.header.data(), &h, sizeof h);
    if (kind == Kind::Bitfields565)
    {
        d.header[headerSize / 4] = 0xF800;
        d.header[headerSize / 4 + 1] = 0x07E0;
        d.header[headerSize / 4 + 2] = 0x001F;
    }
    if (kind == Kind::Bitfields32)
    {
        // Red in the low byte: the bytes run r, g, b, the reverse of BI_RGB's b, g, r.
        d.header[headerSize / 4] = 0x000000FF;
        d.header[headerSize / 4 + 1] = 0x0000FF00;
        d.header[headerSize / 4 + 2] = 0x00FF0000;
    }
    // 16-bit rows are padded to a multiple of 4 bytes. A width of 5 gives 10 + 2 = 12 bytes, and a
    // width of 7 gives 16. 32-bit rows never need padding.
    size_t stride =
        sixteen ? static_cast<size_t>(width) * 2 + (width % 2 ? 2 : 0) : static_cast<size_t>(width) * 4;
    d.bits.assign(stride * height, 0xAB); // padding and unused bytes hold junk
    d.expected.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
    {
        // Bottom-up pictures store the top row last. With a height of 4, row 0 lives at memory row
        // 3.
        unsigned char* row = &d.bits[stride * static_cast<size_t>(topDown ? y : height - 1 - y)];
        for (int x = 0; x < width; ++x)
        {
            unsigned r, g, b;
            Colour(x, y, &r, &g, &b);
            COLORREF& want = d.expected[static_cast<size_t>(y) * width + x];
            switch (kind)
            {
            case Kind::Rgb555: {
                // 5 bits per channel with red highest, stored low byte first.
                unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                row[x * 2] = static_cast<unsigned char>(v & 0xFF);
                row[x * 2 + 1] = static_cast<unsigned char>(v >> 8);
                unsigned r5 = r >> 3, g5 = g >> 3, b5 = b >> 3;
                // Each 5-bit value widens to 8 bits by repeating its top bits. For example, r =
                // 200 gives r5 = 25, and 25 << 3 | 25 >> 2 = 200 | 6 = 206.
                want = RGB(r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2);
                break;
            }
            case Kind::Bitfields565: {
                unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
                row[x * 2] = static_cast<unsigned char>(v & 0xFF);
                row[x * 2 + 1] = static_cast<unsigned char>(v >> 8);
                unsigned r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
                // Green keeps 6 bits. For example, g = 100 gives g6 = 25, and 25 << 2 | 25 >> 4 =
                // 101.
                want = RGB(r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2);
                break;
            }
            case Kind::Rgb32:
                // The fourth byte keeps the 0xAB fill, so the copy must ignore it.
                row[x * 4] = static_cast<unsigned char>(b);
                row[x * 4 + 1] = static_cast<unsigned char>(g);
                row[x * 4 + 2] = static_cast<unsigned char>(r);
                want = RGB(r, g, b);
                break;
            case Kind::Bitfields32:
                row[x * 4] = static_cast<unsigned char>(r);
                row[x * 4 + 1] = static_cast<unsigned char>(g);
                row[x * 4 + 2] = static_cast<unsigned char>(b);
                want = RGB(r, g, b);
                break;
            }
        }
    }
    return d;
}

// Members initialise in declaration order, so dc exists before the bitmap is selected into it. The
// destructor puts the old bitmap back before deleting.
struct Canvas
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, kCanvas, kCanvas);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Canvas()
    {
        HBRUSH b = CreateSolidBrush(kBackground);
        RECT all{0, 0, kCanvas, kCanvas};
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Every canvas pixel: the picture's inside (x0, y0) + its size, the
// background elsewhere. Answers the mismatches (the first few are reported).
int Mismatches(HDC dc, const Dib& d, int x0, int y0, int firstRow = 0, int rows = -1)
{
    // A negative row count means every row of the picture.
    if (rows < 0)
        rows = d.height;
    int bad = 0;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
        {
            int px = x - x0, py = y - y0;
            // Only picture rows firstRow up to firstRow + rows count as drawn.
            bool inside = px >= 0 && px < d.width && py >= firstRow && py < firstRow + rows;
            COLORREF want = inside ? d.expected[static_cast<size_t>(py) * d.width + px] : kBackground;
            COLORREF got = GetPixel(dc, x, y);
            // Every mismatch is counted, but only the first three are reported.
            if (got != want && ++bad <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " for " << want;
        }
    return bad;
}

} // namespace

TEST(DibCopy, SixteenAndThirtyTwoBitRowsCopyPixelForPixel)
{
    struct Case
    {
        const char* name;
        Kind kind;
        int width, height;
        bool topDown;
        uint32_t headerSize;
    };
    const Case cases[] = {
        {"16-bit 5-5-5, odd width, 44-byte header", Kind::Rgb555, 5, 4, false, 44},
        {"16-bit 5-5-5, even width, top-down", Kind::Rgb555, 6, 3, true, 40},
        {"16-bit 5-6-5 masks", Kind::Bitfields565, 7, 3, false, 40},
        {"32-bit, 44-byte header", Kind::Rgb32, 5, 4, false, 44},
        {"32-bit, top-down", Kind::Rgb32, 3, 5, true, 40},
        {"32-bit masks, red and blue swapped", Kind::Bitfields32, 4, 4, false, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dib d = Make(c.kind, c.width, c.height, c.topDown, c.headerSize);
        Canvas canvas;
        // The return is the number of scan lines set, which must be all of them.
        EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 3, 2, static_cast<DWORD>(d.width),
                                    static_cast<DWORD>(d.height), 0, 0, 0, static_cast<UINT>(d.height),
                                    d.bits.data(), d.info(), DIB_RGB_COLORS),
                  d.height);
        EXPECT_EQ(Mismatches(canvas.dc, d, 3, 2), 0);

        // StretchDIBits at its own size draws the same.
        Canvas stretched;
        // The return value of this call is not checked. Only the pixels are compared.
        StretchDIBits(stretched.dc, 3, 2, d.width, d.height, 0, 0, d.width, d.height, d.bits.data(), d.info(),
                      DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(Mismatches(stretched.dc, d, 3, 2), 0);
    }
}

// Copies that reach past the canvas's edges or start inside the picture:
// every canvas pixel is the picture's pixel that lands there, or the
// background where none does.
TEST(DibCopy, PartlyOutsideAndFromAnOffsetCopyOnlyWhatLands)
{
    struct Place
    {
        int xDest, yDest, xSrc, ySrc, width, height;
    };
    // Examples: at -3, 1 only picture columns 3..6 reach canvas columns 0..3. A source x of -2
    // leaves canvas columns 1..2 as background. From 6, 4 only one source pixel exists, landing at
    // 5, 5. The 2^30 entries put everything far off the canvas.
    const Place places[] = {
        {-3, 1, 0, 0, 7, 5},  {12, 1, 0, 0, 7, 5},          {2, 2, 2, 1, 4, 3},
        {-20, 0, 0, 0, 7, 5}, {1, 1, -2, 0, 7, 5},          {0, 14, 0, 0, 7, 5},
        {5, 5, 6, 4, 9, 9},   {-1073741824, 0, 0, 0, 7, 5}, {3, 3, 1073741824, 0, 7, 5},
    };
    for (Kind kind : {Kind::Rgb32, Kind::Rgb555})
    {
        Dib d = Make(kind, 7, 5, false, 40);
        for (const Place& p : places)
        {
            SCOPED_TRACE(std::to_string(p.xDest) + ", " + std::to_string(p.yDest) + " from " +
                         std::to_string(p.xSrc) + ", " + std::to_string(p.ySrc));
            Canvas canvas;
            SetDIBitsToDevice(canvas.dc, p.xDest, p.yDest, static_cast<DWORD>(p.width),
                              static_cast<DWORD>(p.height), p.xSrc, p.ySrc, 0, static_cast<UINT>(d.height),
                              d.bits.data(), d.info(), DIB_RGB_COLORS);
            int bad = 0;
            for (int y = 0; y < kCanvas; ++y)
                for (int x = 0; x < kCanvas; ++x)
                {
                    // 64-bit arithmetic, so adding the 2^30 offsets cannot overflow.
                    int64_t col = int64_t(x) - p.xDest, row = int64_t(y) - p.yDest;
                    int64_t sx = p.xSrc + col, sy = p.ySrc + row;
                    // A pixel lands only if it is inside both the copied width and height and the
                    // picture itself. Source rows count from the top, as expected does.
                    bool lands = col >= 0 && col < p.width && row >= 0 && row < p.height && sx >= 0 &&
                                 sx < d.width && sy >= 0 && sy < d.height;
                    COLORREF want = lands ? d.expected[static_cast<size_t>(sy * d.width + sx)] : kBackground;
                    COLORREF got = GetPixel(canvas.dc, x, y);
                    if (got != want && ++bad <= 3)
                        ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " for " << want;
                }
            EXPECT_EQ(bad, 0);
        }
    }
}

TEST(DibCopy, ScanLinesFromAStartScan)
{
    // A bottom-up picture handed over in a band: scans 1 and 2 of 4 (rows 2
    // and 1 from the top), the band's memory starting with scan 1.
    Dib d = Make(Kind::Rgb555, 5, 4, false, 40);
    // 5 pixels at 2 bytes, plus 2 bytes of padding, as Make lays the rows out.
    size_t stride = 12;
    // Memory rows 1 and 2 of the bottom-up picture, which are scans 1 and 2.
    std::vector<unsigned char> band(d.bits.begin() + static_cast<long>(stride),
                                    d.bits.begin() + static_cast<long>(3 * stride));
    Canvas canvas;
    // Start scan 1 with 2 lines. Scan 1 is row 2 from the top and scan 2 is row 1. Mismatches
    // checks those rows and background elsewhere.
    SetDIBitsToDevice(canvas.dc, 0, 0, 5, 4, 0, 0, 1, 2, band.data(), d.info(), DIB_RGB_COLORS);
    EXPECT_EQ(Mismatches(canvas.dc, d, 0, 0, 1, 2), 0);
}

TEST(DibCopy, LayoutsItCannotReadDrawNothing)
{
    Dib d = Make(Kind::Rgb32, 4, 4, false, 40);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(d.header.data());
    Canvas canvas;
    struct Spoil
    {
        const char* name;
        void (*apply)(BITMAPINFOHEADER*);
    };
    const Spoil spoils[] = {
        {"header size 39", [](BITMAPINFOHEADER* x) { x->biSize = 39; }},
        {"header size huge", [](BITMAPINFOHEADER* x) { x->biSize = 4096; }},
        {"12 bits", [](BITMAPINFOHEADER* x) { x->biBitCount = 12; }},
        {"run-length", [](BITMAPINFOHEADER* x) { x->biCompression = BI_RLE8; }},
        {"width 0", [](BITMAPINFOHEADER* x) { x->biWidth = 0; }},
        {"height 0", [](BITMAPINFOHEADER* x) { x->biHeight = 0; }},
    };
    for (const Spoil& s : spoils)
    {
        SCOPED_TRACE(s.name);
        // Each spoil is undone before the next, so exactly one field is wrong per call.
        BITMAPINFOHEADER saved = *h;
        s.apply(h);
        EXPECT_EQ(
            SetDIBitsToDevice(canvas.dc, 0, 0, 4, 4, 0, 0, 0, 4, d.bits.data(), d.info(), DIB_RGB_COLORS), 0);
        *h = saved;
    }
    // Palette-index colour use is refused as well.
    EXPECT_EQ(
        SetDIBitsToDevice(canvas.dc, 0, 0, 4, 4, 0, 0, 0, 4, d.bits.data(), d.info(), 1 /* DIB_PAL_COLORS */),
        0);
    // None of the refused calls touched the canvas.
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kBackground);
}
