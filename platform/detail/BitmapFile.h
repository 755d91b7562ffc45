#pragma once
// Device-independent bitmap layouts, as bitmap files and the DIB calls hand
// them over: reading a header (with its colour masks and palette) into a
// layout, reading pixels by it, and decoding a whole bitmap file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Gdi.h"

namespace platform::detail {

// Largest picture a bitmap file may hold: 16 million pixels (4096 x 4096,
// 64 MiB decoded), far above the pictures the programs load, so that a small
// hostile file (1 bit per pixel) cannot ask for gigabytes.
constexpr uint64_t kMaxBitmapFilePixels = uint64_t{1} << 24;
// Largest bitmap file read: that picture at 32 bits per pixel, plus headers.
constexpr size_t kMaxBitmapFileBytes = static_cast<size_t>(kMaxBitmapFilePixels) * 4 + 65536;

// One colour channel of a 16- or 32-bit pixel: a run of bits.
struct DibChannel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct DibLayout
{
    int width = 0;
    int height = 0; // rows; always positive
    bool topDown = false;
    int bitCount = 0;
    size_t stride = 0;             // bytes per row, a multiple of 4
    DibChannel red, green, blue;   // 16 and 32 bits per pixel
    bool plainRgb32 = false;       // 32-bit B, G, R, x: no masks needed
    std::vector<uint32_t> palette; // 0x00RRGGBB; 1, 4 and 8 bits per pixel
    size_t headerBytes = 0;        // header, masks and palette together
};

// Reads a bitmap header (BITMAPINFOHEADER, or a V2 to V5 header) from
// `header`, of which `available` bytes may be read: 1, 4, 8, 16, 24 or 32
// bits per pixel, BI_RGB, or BI_BITFIELDS for 16 and 32 bits. With `strict`
// (files) only the published header sizes are taken; the DIB calls take any
// size from 40 bytes up. False for anything else or out of bounds.
bool DescribeDib(const unsigned char* header, size_t available, bool strict, DibLayout* layout);

// The pixel at column x of a row of the layout, as 0x00RRGGBB.
uint32_t DibRowPixel(const DibLayout& layout, const unsigned char* row, int x);

struct DecodedBitmap
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
};

// Decodes a Windows bitmap file (BITMAPFILEHEADER, header, masks, palette,
// pixels) held in memory. False for anything malformed, truncated or larger
// than the limits above.
bool DecodeBitmapFile(const unsigned char* data, size_t size, DecodedBitmap* out);

} // namespace platform::detail
