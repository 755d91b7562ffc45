#pragma once
// Texts of the system are 8-bit Windows-1252 (the ANSI code page); the host's
// file names are UTF-8, and shell links and COM take UTF-16. The conversions
// between them: MultiByteToWideChar / WideCharToMultiByte for CP_ACP (1252)
// and CP_UTF8, as on the host, and the byte-string helpers the path layer uses.

#include "platform/Types.h"

#include <string>

namespace platform {

using WCHAR = char16_t; // 16 bits, as on the host (wchar_t is 32 bits here)
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// cbMultiByte -1: the text runs to its NUL, which is converted too. cchWideChar
// 0: answers the length needed. Answers the characters written, or 0 with
// ERROR_INSUFFICIENT_BUFFER / ERROR_INVALID_PARAMETER in GetLastError.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);
// Characters that 1252 cannot hold become defaultChar ('?' when null), and
// *usedDefaultChar is set.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar);

// The Unicode code point of a 1252 byte (bytes 1252 leaves undefined keep
// their own value, as the host's conversion does).
char32_t Windows1252ToCodePoint(unsigned char byte);
// The 1252 byte of a code point, or -1 when 1252 has none.
int CodePointToWindows1252(char32_t codePoint);

std::string Windows1252ToUtf8(const std::string& text);
// False when text is not valid UTF-8 or holds a character 1252 cannot hold.
bool Utf8ToWindows1252(const std::string& text, std::string& out);
std::u16string Windows1252ToUtf16(const std::string& text);

// Upper case of a 1252 byte, as the host's file system compares names
// (a-z, the accented Latin-1 letters, and š, œ, ž, ÿ).
unsigned char Windows1252Upper(unsigned char byte);

} // namespace platform
