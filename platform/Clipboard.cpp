// The clipboard: SDL's under the SDL presenter, else one of our own.

#include "platform/Clipboard.h"

#include <mutex>

#include "platform/Display.h"
#include "platform/detail/Font.h"
#include "platform/detail/SdlLibrary.h"

namespace platform {

namespace {

// Guards g_text; both the setter and the getter take it.
std::mutex g_lock;
// Updated even under SDL, so it always holds the last text this process set.
std::string g_text; // the clipboard inside the process

// The Windows-1252 byte of a code point, or '?'.
char AnsiOf(unsigned code)
{
    if (code < 0x80 || (code >= 0xA0 && code < 0x100))
        return static_cast<char>(code);
    // Finds the byte among 0x80..0x9F whose conversion by Utf8FromAnsi decodes back to the code
    // point. Each such character costs up to 32 conversions.
    for (unsigned b = 0x80; b < 0xA0; ++b)
    {
        char byte = static_cast<char>(b);
        std::string utf8 = detail::Utf8FromAnsi(&byte, 1);
        unsigned c = 0;
        if (utf8.size() == 2)
            c = ((utf8[0] & 0x1Fu) << 6) | (utf8[1] & 0x3Fu);
        else if (utf8.size() == 3)
            c = ((utf8[0] & 0x0Fu) << 12) | ((utf8[1] & 0x3Fu) << 6) | (utf8[2] & 0x3Fu);
        if (c == code)
            return byte;
    }
    return '?';
}

// Decodes UTF-8 by its lead byte. A stray continuation byte or a cut-short sequence becomes '?',
// and a bare LF gains a CR: "a\nb" becomes "a\r\nb".
std::string AnsiFromUtf8(const char* s)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p)
    {
        unsigned c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0)
        {
            out += '?';
            continue;
        }
        c &= more == 3 ? 0x07u : more == 2 ? 0x0Fu : more == 1 ? 0x1Fu : 0x7Fu;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            c = (c << 6) | (*p++ & 0x3Fu);
        if (more > 0)
            c = '?';
        // An LF already after a CR is left alone, so "\r\n" is not doubled.
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += AnsiOf(c);
    }
    return out;
}

// SDL when the desktop's clipboard is in use, else null. SDL is loaded whenever the SDL
// presenter is.
const detail::SdlLibrary* Desktop()
{
    if (CurrentPresenter() != PresenterKind::Sdl)
        return nullptr;
    const detail::SdlLibrary* sdl = detail::Sdl();
    // When SDL's video is not initialised, the clipboard inside the process is used.
    return sdl && sdl->SDL_WasInit(SDL_INIT_VIDEO) != 0 ? sdl : nullptr;
}

} // namespace

bool SetClipboardText(const std::string& text)
{
    {
        std::lock_guard lock(g_lock);
        g_text = text;
    }
    const detail::SdlLibrary* sdl = Desktop();
    if (!sdl)
        return true;
    // Drops only the CR of each CR LF pair, keeping lone CRs: "a\r\nb" becomes "a\nb".
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    // SDL_SetClipboardText answers 0 on success.
    return sdl->SDL_SetClipboardText(detail::Utf8FromAnsi(lf.data(), lf.size()).c_str()) == 0;
}

std::string GetClipboardText()
{
    if (const detail::SdlLibrary* sdl = Desktop())
    {
        char* utf8 = sdl->SDL_GetClipboardText();
        std::string text = utf8 ? AnsiFromUtf8(utf8) : std::string();
        sdl->SDL_free(utf8);
        return text;
    }
    std::lock_guard lock(g_lock);
    return g_text;
}

} // namespace platform
