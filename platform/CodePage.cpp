/*
 * Converts text between Windows-1252, UTF-8 and UTF-16. A 1252 byte maps to its own value, except
 * 0x80..0x9F, which are looked up in kHigh; the reverse direction searches the same table. UTF-8
 * is decoded strictly: overlong forms, surrogates and values above 0x10FFFF are rejected.
 * Utf8ToWindows1252 then fails the whole text, while MultiByteToWideChar substitutes U+FFFD per
 * bad byte. The two Win32-style functions build the complete output first, then either answer its
 * size or copy it, adding no terminator of their own.
 */
#include "platform/CodePage.h"

#include "platform/WinError.h"

namespace platform {

namespace {

// Code points of the bytes 0x80..0x9F; the five bytes 1252 leaves undefined
// keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks one to four bytes by range: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; false on a malformed one.
bool DecodeUtf8(const std::string& text, std::size_t& i, char32_t& c)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    // extra is the number of continuation bytes. It is -1 for a continuation byte or a lead byte
    // of F8 and above.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The last continuation byte, at i + extra, must lie inside text.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size())
        return false;
    c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k)
    {
        unsigned char t = byte(i + static_cast<std::size_t>(k));
        if ((t & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (t & 0x3F);
    }
    // kMin rejects overlong forms: C0 80 decodes to 0, below 0x80, and fails.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    // i moves only on success, so callers choose how to skip a bad byte.
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsUtf8(UINT codePage)
{
    return codePage == CP_UTF8;
}

bool KnownCodePage(UINT codePage)
{
    // CP_ACP is treated as 1252.
    return codePage == CP_ACP || codePage == CP_1252 || codePage == CP_UTF8;
}

} // namespace

char32_t Windows1252ToCodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

int CodePointToWindows1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    // A code point found at index k of kHigh maps back to byte 0x80 + k. The five undefined bytes
    // are found too, because their entries hold their own values.
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == codePoint)
            return 0x80 + k;
    return -1;
}

std::string Windows1252ToUtf8(const std::string& text)
{
    std::string out;
    // Only a starting size; UTF-8 output can grow longer than the input.
    out.reserve(text.size());
    for (unsigned char b : text)
        AppendUtf8(out, Windows1252ToCodePoint(b));
    return out;
}

bool Utf8ToWindows1252(const std::string& text, std::string& out)
{
    // On false, out holds the bytes converted before the failure.
    out.clear();
    for (std::size_t i = 0; i < text.size();)
    {
        char32_t c;
        if (!DecodeUtf8(text, i, c))
            return false;
        int b = CodePointToWindows1252(c);
        if (b < 0)
            return false;
        out += static_cast<char>(b);
    }
    return true;
}

std::u16string Windows1252ToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    // Every 1252 code point fits in one UTF-16 unit, so each byte gives one unit.
    for (unsigned char b : text)
        out += static_cast<char16_t>(Windows1252ToCodePoint(b));
    return out;
}

unsigned char Windows1252Upper(unsigned char b)
{
    if (b >= 'a' && b <= 'z')
        return static_cast<unsigned char>(b - 32);
    // Lower-case Latin-1 letters sit 32 above their capitals (0xE9 gives 0xC9). 0xF7 is excluded
    // because it is not a letter.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<unsigned char>(b - 32);
    switch (b)
    {
    case 0x9A: // š
        return 0x8A;
    case 0x9C: // œ
        return 0x8C;
    case 0x9E: // ž
        return 0x8E;
    case 0xFF: // ÿ
        return 0x9F;
    default:
        return b;
    }
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar)
{
    if (!multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || !KnownCodePage(codePage) ||
        (cchWideChar > 0 && !wideChar))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the NUL is copied too, so "ab" answers 3 units.
    std::string text = cbMultiByte == -1
                           ? std::string(multiByte, std::char_traits<char>::length(multiByte) + 1)
                           : std::string(multiByte, static_cast<std::size_t>(cbMultiByte));
    std::u16string wide;
    if (IsUtf8(codePage))
    {
        for (std::size_t i = 0; i < text.size();)
        {
            char32_t c;
            // A malformed sequence yields U+FFFD and skips one byte only, so C3 41 gives U+FFFD
            // then 'A'.
            if (!DecodeUtf8(text, i, c))
            {
                c = 0xFFFD;
                ++i;
            }
            if (c >= 0x10000)
            {
                // Example: U+1F600 becomes D83D DE00.
                wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            else
            {
                wide += static_cast<char16_t>(c);
            }
        }
    }
    else
    {
        wide = Windows1252ToUtf16(text);
    }
    int needed = static_cast<int>(wide.size());
    // A zero-length buffer asks only for the size.
    if (cchWideChar == 0)
        return needed;
    if (needed > cchWideChar)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wide.copy(wideChar, wide.size());
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    if (!wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || !KnownCodePage(codePage) ||
        (cbMultiByte > 0 && !multiByte))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t count = 0;
    if (cchWideChar == -1)
    {
        while (wideChar[count])
            ++count;
        // Counts the NUL so it is converted too.
        ++count;
    }
    else
    {
        count = static_cast<std::size_t>(cchWideChar);
    }
    std::string out;
    bool usedDefault = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        char32_t c = wideChar[i];
        // A high surrogate followed by a low one is combined; an unpaired one goes on unchanged.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && wideChar[i + 1] >= 0xDC00 &&
            wideChar[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (wideChar[i + 1] - 0xDC00);
            ++i;
        }
        if (IsUtf8(codePage))
        {
            // Unpaired surrogates become U+FFFD in UTF-8.
            AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
            continue;
        }
        int b = CodePointToWindows1252(c);
        if (b < 0)
        {
            // An unpaired surrogate also has no 1252 byte and takes the default.
            usedDefault = true;
            out += defaultChar ? *defaultChar : '?';
        }
        else
        {
            out += static_cast<char>(b);
        }
    }
    // Set even for a size query.
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    int needed = static_cast<int>(out.size());
    if (cbMultiByte == 0)
        return needed;
    if (needed > cbMultiByte)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    out.copy(multiByte, out.size());
    return needed;
}

} // namespace platform
