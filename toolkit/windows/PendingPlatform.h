#pragma once

// Platform calls the toolkit uses that the platform layer is about to get. Only
// declarations and constants; this header goes when platform/User.h has them.

#include "platform/Types.h"

namespace platform {

// The system message box: shows `text` with `caption` owned by `owner` and answers the
// button the user chose.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;

constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

} // namespace platform
