#pragma once
// Icons and cursors. The program's module carries one icon, 128 (a small
// picture of our own); the system has the application icon and the arrow,
// I-beam and hourglass cursors. These are shared resources: their handles
// stay valid for the life of the process.

#include <cstdint>

#include "platform/Types.h"

namespace platform {

// The module's icon (instance = GetModuleHandleA(nullptr), name =
// MAKEINTRESOURCEA(128)), or a system icon (instance = nullptr, name =
// IDI_APPLICATION). Anything else answers nullptr.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// A system cursor (instance = nullptr, name = IDC_ARROW, IDC_IBEAM or
// IDC_WAIT). The module has no cursors; anything else answers nullptr.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

namespace detail {
// The picture of an icon: `width` x `height` pixels, 0xAARRGGBB (not
// premultiplied), row by row. nullptr for an unknown icon.
const uint32_t* IconPixels(HICON icon, int* width, int* height);
} // namespace detail

} // namespace platform
