// Bitmap files and DIB layouts: reading the headers, masks and palettes of
// device-independent bitmaps, decoding .bmp files, and LoadImageA.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/detail/BitmapFile.h"
#include "platform/detail/GdiObject.h"

namespace platform {

using namespace detail;

namespace {

constexpr size_t kFileHeaderBytes = 14; // "BM", file size, two reserved words, pixel offset
// The smallest header DescribeDib accepts; it holds every field read, up to offset 36.
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kMaskBytes = 12; // the red, green and blue masks
// The published header sizes: BITMAPINFOHEADER, its V2 and V3 extensions
// (masks inside the header), BITMAPV4HEADER and BITMAPV5HEADER.
constexpr uint32_t kHeaderSizes[] = {40, 52, 56, 108, 124};
// Largest header the DIB calls read (the V5 header); a larger size field is
// taken as damage.
constexpr uint32_t kMaxHeaderBytes = 124;

// Byte by byte, little-endian, so neither alignment nor host byte order matters: bytes 0x34, 0x12
// give 0x1234.
uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Accepts a nonzero mask that fits in bitCount bits and is one run of ones. For 0x7C00 at 16 bits
// the shift is 10, the run is 0x1F (0x1F & 0x20 is 0) and the width is 5; 0x0500 gives run 0x5,
// and 0x5 & 0x6 is 4, so it is refused. The bitCount < 32 test avoids shifting a 32-bit value by
// 32.
bool MakeChannel(uint32_t mask, int bitCount, DibChannel* c)
{
    if (mask == 0 || (bitCount < 32 && (mask >> bitCount) != 0))
        return false;
    int shift = std::countr_zero(mask);
    uint32_t run = mask >> shift;
    if ((run & (run + 1)) != 0) // not one run of bits
        return false;
    *c = DibChannel{mask, shift, std::popcount(run)};
    return true;
}

// A channel value of `bits` bits widened to 8 bits by repeating its bits
// (5-bit 31 is 255, 16 is 132).
uint32_t Widen(uint32_t v, int bits)
{
    // Wider channels keep their top 8 bits: 10-bit 1023 gives 255.
    if (bits >= 8)
        return (v >> (bits - 8)) & 0xFF;
    // The bits are repeated downward: 3-bit 5 (101) becomes 10100000, then 10110100, then
    // 10110110, which is 182.
    uint32_t out = v << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits)
        out |= out >> bits;
    return out & 0xFF;
}

uint32_t Channel(uint32_t pixel, const DibChannel& c)
{
    return Widen((pixel & c.mask) >> c.shift, c.bits);
}

} // namespace

namespace detail {

// Reads the info header at h, of which `available` bytes may be read, into a layout of size, row
// stride, channels or palette, and headerBytes; strict, as for files, also requires one of the
// published header sizes.
bool DescribeDib(const unsigned char* h, size_t available, bool strict, DibLayout* out)
{
    if (!h || available < kInfoHeaderBytes)
        return false;
    uint32_t size = U32(h);
    // Refusing a size beyond `available` keeps every later read of the header inside the caller's
    // bytes.
    if (size < kInfoHeaderBytes || size > kMaxHeaderBytes || size > available)
        return false;
    if (strict && std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), size) == std::end(kHeaderSizes))
        return false;
    int32_t width = static_cast<int32_t>(U32(h + 4));
    int32_t height = static_cast<int32_t>(U32(h + 8));
    uint16_t planes = U16(h + 12);
    uint16_t bitCount = U16(h + 14);
    uint32_t compression = U32(h + 16);
    uint32_t coloursUsed = U32(h + 32);
    // A negative height marks top-down rows; a zero height or more than one plane is refused.
    if (width <= 0 || width > kMaxSurfaceSide || height == 0 || height < -kMaxSurfaceSide ||
        height > kMaxSurfaceSide || planes != 1)
        return false;
    DibLayout l;
    l.width = width;
    l.topDown = height < 0;
    l.height = l.topDown ? -height : height;
    l.bitCount = bitCount;
    switch (bitCount)
    {
    case 1:
    case 4:
    case 8:
    case 24:
        if (compression != BI_RGB)
            return false;
        break;
    case 16:
    case 32:
        if (compression != BI_RGB && compression != BI_BITFIELDS)
            return false;
        break;
    default:
        return false;
    }
    // Rows are padded to four bytes: 3 pixels at 24 bits take 72 bits, (72 + 31) / 32 * 4 gives 12
    // bytes, 9 of pixels and 3 of padding.
    l.stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    size_t at = size; // where masks or the palette follow

    if (bitCount == 16 || bitCount == 32)
    {
        uint32_t masks[3];
        if (compression == BI_BITFIELDS)
        {
            // Headers of 52 bytes and more hold the masks; after a 40-byte
            // header they follow it.
            const unsigned char* m = h + kInfoHeaderBytes;
            // Since at equals size, which is at most available, the subtraction below cannot wrap.
            if (size < kInfoHeaderBytes + kMaskBytes)
            {
                if (available - at < kMaskBytes)
                    return false;
                m = h + at;
                at += kMaskBytes;
            }
            for (int i = 0; i < 3; ++i)
                masks[i] = U32(m + 4 * i);
        }
        else if (bitCount == 16)
        {
            masks[0] = 0x7C00; // 5-5-5
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
        else
        {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
            l.plainRgb32 = true;
        }
        if (!MakeChannel(masks[0], bitCount, &l.red) || !MakeChannel(masks[1], bitCount, &l.green) ||
            !MakeChannel(masks[2], bitCount, &l.blue))
            return false;
        // Masks given explicitly that equal the default 32-bit ones take the fast path too; at 16
        // bits those masks were already refused by MakeChannel.
        if (masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF)
            l.plainRgb32 = bitCount == 32;
    }

    if (bitCount <= 8)
    {
        uint32_t most = 1u << bitCount;
        // A count of 0 means the full table: 4 bits give 16 entries, 64 bytes.
        uint32_t count = coloursUsed ? coloursUsed : most;
        if (count > most || available - at < static_cast<size_t>(count) * 4)
            return false;
        l.palette.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            l.palette[i] = U32(h + at + 4 * i) & 0xFFFFFF; // B, G, R, reserved
        at += static_cast<size_t>(count) * 4;
    }
    else if (coloursUsed > 256)
    {
        return false; // an optional table of at most 256 colours, not used here
    }
    else if (coloursUsed)
    {
        // The optional table is skipped but counted in headerBytes, so the pixel offset check
        // allows for it.
        if (available - at < static_cast<size_t>(coloursUsed) * 4)
            return false;
        at += static_cast<size_t>(coloursUsed) * 4;
    }
    l.headerBytes = at;
    *out = std::move(l);
    return true;
}

// Answers pixel x of a row as 0xRRGGBB; x is not checked, so callers keep it below the width.
uint32_t DibRowPixel(const DibLayout& l, const unsigned char* row, int x)
{
    switch (l.bitCount)
    {
    case 1:
    case 4:
    case 8: {
        size_t bit = static_cast<size_t>(x) * l.bitCount;
        unsigned byte = row[bit / 8];
        // Pixels are packed high bits first: at 4 bits, x = 3 gives bit 12, byte 1, shift 0, the
        // low nibble.
        unsigned index = (byte >> (8 - l.bitCount - bit % 8)) & ((1u << l.bitCount) - 1);
        return index < l.palette.size() ? l.palette[index] : 0; // outside the palette: black
    }
    case 16: {
        uint32_t v = U16(row + static_cast<size_t>(x) * 2);
        return (Channel(v, l.red) << 16) | (Channel(v, l.green) << 8) | Channel(v, l.blue);
    }
    case 24: {
        const unsigned char* p = row + static_cast<size_t>(x) * 3;
        // 24-bit pixels are stored blue, green, red.
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    // Only 32 bits reach here, since DescribeDib admits no other count.
    default: {
        uint32_t v = U32(row + static_cast<size_t>(x) * 4);
        if (l.plainRgb32)
            return v & 0xFFFFFF;
        return (Channel(v, l.red) << 16) | (Channel(v, l.green) << 8) | Channel(v, l.blue);
    }
    }
}

// Decodes a whole .bmp file held in memory into top-down 0xRRGGBB pixels, checking every size
// before a pixel is read.
bool DecodeBitmapFile(const unsigned char* data, size_t size, DecodedBitmap* out)
{
    if (!data || size < kFileHeaderBytes + kInfoHeaderBytes || size > kMaxBitmapFileBytes || data[0] != 'B' ||
        data[1] != 'M')
        return false;
    uint32_t offset = U32(data + 10);
    DibLayout l;
    // The info header follows the 14-byte file header; the rest of the file is what may be read.
    if (!DescribeDib(data + kFileHeaderBytes, size - kFileHeaderBytes, true, &l))
        return false;
    // The pixels start after the header, masks and palette, and are all there.
    if (offset < kFileHeaderBytes + l.headerBytes || offset > size)
        return false;
    // Multiplied in 64 bits, so a large width times height cannot overflow.
    if (static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.height) > kMaxBitmapFilePixels)
        return false;
    // Divided rather than multiplied so stride times height cannot overflow; 3 pixels at 24 bits
    // and 2 rows need 24 bytes after the offset.
    if (l.stride > (size - offset) / static_cast<size_t>(l.height))
        return false;
    out->width = l.width;
    out->height = l.height;
    out->pixels.resize(static_cast<size_t>(l.width) * static_cast<size_t>(l.height));
    for (int r = 0; r < l.height; ++r)
    {
        const unsigned char* row = data + offset + static_cast<size_t>(r) * l.stride;
        // Bottom-up files store the bottom row first, so file row 0 goes to y = height - 1.
        int y = l.topDown ? r : l.height - 1 - r;
        uint32_t* dst = &out->pixels[static_cast<size_t>(y) * static_cast<size_t>(l.width)];
        for (int x = 0; x < l.width; ++x)
            dst[x] = DibRowPixel(l, row, x);
    }
    return true;
}

} // namespace detail

namespace {

// Appends the file to *data in 64 KiB pieces and stops as soon as the total would pass the size
// limit; ferror tells a read error from the end of the file.
bool ReadWholeFile(LPCSTR path, std::vector<unsigned char>* data)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    unsigned char chunk[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    {
        if (data->size() + n > kMaxBitmapFileBytes)
        {
            tooLarge = true;
            break;
        }
        data->insert(data->end(), chunk, chunk + n);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !tooLarge && !failed;
}

// A bitmap of the decoded picture: a DIB section (32 bits, top-down) or a
// plain bitmap.
HBITMAP MakeBitmap(const DecodedBitmap& picture, bool dibSection)
{
    HBITMAP bitmap;
    if (dibSection)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = picture.width;
        // A negative height makes the section top-down, the order the decoded pixels are in.
        info.bmiHeader.biHeight = -picture.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    else
    {
        bitmap = CreateCompatibleBitmap(nullptr, picture.width, picture.height);
    }
    if (!bitmap)
        return nullptr;
    std::lock_guard lock(GdiLock());
    auto o = FindObject(bitmap);
    Surface& s = *o->surface;
    s.BeginDirect();
    // Copied row by row because each row is reached through the surface's own row().
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(s.row(y), &picture.pixels[static_cast<size_t>(y) * picture.width],
                    static_cast<size_t>(picture.width) * 4);
    s.EndDirect();
    return bitmap;
}

// The bitmap stretched to width x height (a new bitmap; the old one goes).
HBITMAP Resized(HBITMAP bitmap, int width, int height, bool dibSection)
{
    BITMAP bm{};
    // The old bitmap's size is the source rectangle for StretchBlt; the new one starts all black.
    GetObjectA(bitmap, sizeof bm, &bm);
    DecodedBitmap blank{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    HBITMAP resized = MakeBitmap(blank, dibSection);
    if (resized)
    {
        HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
        HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, resized);
        StretchBlt(to, 0, 0, width, height, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
    }
    // The old bitmap is deleted even when the new one could not be made, and nullptr is then
    // returned.
    DeleteObject(bitmap);
    return resized;
}

} // namespace

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT load)
{
    // Only bitmap files: the programs keep no bitmaps among their resources.
    if (type != IMAGE_BITMAP || !(load & LR_LOADFROMFILE) || !name || cx < 0 || cy < 0 ||
        cx > kMaxSurfaceSide || cy > kMaxSurfaceSide)
        return nullptr;
    std::vector<unsigned char> data;
    DecodedBitmap picture;
    if (!ReadWholeFile(name, &data) || !DecodeBitmapFile(data.data(), data.size(), &picture))
        return nullptr;
    bool dibSection = (load & LR_CREATEDIBSECTION) != 0;
    HBITMAP bitmap = MakeBitmap(picture, dibSection);
    // A size asked for stretches the picture to it (0: the picture's own).
    int width = cx ? cx : picture.width, height = cy ? cy : picture.height;
    if (bitmap && (width != picture.width || height != picture.height))
        bitmap = Resized(bitmap, width, height, dibSection);
    return bitmap;
}

HBITMAP LoadBitmapFromFileA(LPCSTR path)
{
    // Sizes 0 keep the file's own size, and without LR_CREATEDIBSECTION a plain bitmap is made.
    return static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

} // namespace platform
