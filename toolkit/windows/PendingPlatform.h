#pragma once

// Platform calls the drawing operations use that the platform layer does not offer yet.
// Declarations only; the platform's own headers replace this file.

#include "platform/Types.h"

namespace platform {

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x00000010;

// Loads an image; with LR_LOADFROMFILE `name` is the path of a .bmp file. Null on failure.
// Weak until the platform defines it: its address is null while it does not exist.
[[gnu::weak]] HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                                UINT flags);

} // namespace platform

#define QV_PENDING_LOAD_IMAGE 1
