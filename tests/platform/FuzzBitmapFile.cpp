// Fuzz target: the bitmap file decoder on any bytes. A decoded picture has
// the size its header gave and only 24-bit colours.

#include <cstddef>
#include <cstdint>

#include "platform/detail/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::detail::DecodedBitmap picture;
    if (!platform::detail::DecodeBitmapFile(data, size, &picture))
        return 0;
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) ||
        picture.pixels.size() > platform::detail::kMaxBitmapFilePixels)
        __builtin_trap();
    for (uint32_t p : picture.pixels)
        if (p > 0xFFFFFF)
            __builtin_trap();
    return 0;
}
