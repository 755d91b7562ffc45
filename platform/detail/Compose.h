#pragma once
// The composed picture of a window: its pixels with every visible child
// drawn over them, clipped to their parents' client areas.

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace platform::detail {

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row
};

// False for a bad window, or when `onlyIfDirty` and nothing changed since
// the last composition.
bool Compose(HWND hwnd, Picture* picture, bool onlyIfDirty);

} // namespace platform::detail
