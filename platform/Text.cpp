// Text output and measurement in the selected font.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/detail/Font.h"
#include "platform/detail/GdiObject.h"

namespace platform {

using namespace detail;

namespace {

// Longest text measured or drawn in one call; longer texts are cut.
constexpr size_t kMaxTextBytes = 1u << 20;

FontData* FontOf(DeviceContext& dc)
{
    auto o = FindObject(dc.state.font);
    if (!o || o->kind != GdiKind::Font)
        o = FindObject(GetStockObject(SYSTEM_FONT));
    if (!o->font)
        o->font = ResolveFont(o->logFont);
    return o->font.get();
}

// The font of a DC; nullptr for a bad DC. Callers hold GdiLock().
FontData* FontOfDc(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc ? FontOf(*dc) : nullptr;
}

size_t Length(LPCSTR text, int length)
{
    if (!text)
        return 0;
    if (length < 0)
        return strnlen(text, kMaxTextBytes);
    return std::min<size_t>(static_cast<size_t>(length), kMaxTextBytes);
}

// Draws one line with its top-left corner at buffer position (x, y).
void DrawLine(Target& t, FontData& font, const std::string& utf8, double x, double y, COLORREF colour)
{
    if (utf8.empty())
        return;
    t.surface->BeginDirect();
    cairo_t* cr = cairo_create(t.surface->cairo());
    cairo_rectangle(cr, t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top);
    cairo_clip(cr);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
    cairo_move_to(cr, x, y + font.metrics.tmAscent);
    cairo_show_text(cr, utf8.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(t.surface->cairo());
    int width = TextWidth(font, utf8);
    int thickness = std::max<int>(1, font.metrics.tmHeight / 18);
    if (font.underline)
        FillPixels(t,
                   RECT{static_cast<LONG>(x), static_cast<LONG>(y) + font.metrics.tmAscent + 1,
                        static_cast<LONG>(x) + width,
                        static_cast<LONG>(y) + font.metrics.tmAscent + 1 + thickness},
                   colour);
    if (font.strikeOut)
    {
        LONG middle = static_cast<LONG>(y) + font.metrics.tmAscent * 2 / 3;
        FillPixels(t, RECT{static_cast<LONG>(x), middle, static_cast<LONG>(x) + width, middle + thickness},
                   colour);
    }
    t.surface->dirty = true;
}

// Removes the "&" mnemonic markers: "&x" is "x", "&&" is "&".
std::string StripPrefix(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        else if (s[i] == '&')
            continue;
        out += s[i];
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text, UINT format, FontData& font, int width)
{
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE)
    {
        std::string one = text;
        std::replace(one.begin(), one.end(), '\n', ' ');
        one.erase(std::remove(one.begin(), one.end(), '\r'), one.end());
        lines.push_back(one);
        return lines;
    }
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        if (!(format & DT_WORDBREAK) || width <= 0)
        {
            lines.push_back(para);
        }
        else
        {
            // Break at blanks so that each line fits; a word wider than the
            // rectangle stands on a line of its own.
            std::string line;
            size_t i = 0;
            while (i < para.size())
            {
                size_t wordEnd = para.find(' ', i);
                if (wordEnd == std::string::npos)
                    wordEnd = para.size();
                std::string word = para.substr(i, wordEnd - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() &&
                    TextWidth(font, Utf8FromAnsi(candidate.data(), candidate.size())) > width)
                {
                    lines.push_back(line);
                    line = word;
                }
                else
                {
                    line = candidate;
                }
                i = wordEnd + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT*)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return FALSE;
    FontData* font = FontOf(*dc);
    if (!font)
        return FALSE;
    size_t n = Length(text, static_cast<int>(std::min<UINT>(length, kMaxTextBytes)));
    std::string utf8 = Utf8FromAnsi(text ? text : "", n);
    int width = TextWidth(*font, utf8);
    int height = font->metrics.tmHeight;
    UINT align = dc->state.textAlign;
    if (align & TA_UPDATECP)
    {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= font->metrics.tmAscent;
    else if (align & TA_BOTTOM)
        y -= height;
    if (align & TA_UPDATECP)
        dc->state.position.x += width;
    if (rect && (options & ETO_OPAQUE))
        FillPixels(t, RECT{rect->left + t.ox, rect->top + t.oy, rect->right + t.ox, rect->bottom + t.oy},
                   dc->state.bkColour);
    if (rect && (options & ETO_CLIPPED))
        t.clip = Intersect(
            t.clip, RECT{rect->left + t.ox, rect->top + t.oy, rect->right + t.ox, rect->bottom + t.oy});
    if (dc->state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
        FillPixels(t, RECT{x + t.ox, y + t.oy, x + t.ox + width, y + t.oy + height}, dc->state.bkColour);
    DrawLine(t, *font, utf8, x + t.ox, y + t.oy, dc->state.textColour);
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length)
{
    if (length < 0)
        return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t))
        return 0;
    FontData* font = FontOf(*dc);
    if (!font)
        return 0;
    std::string raw(text ? text : "", Length(text, length));
    if (!(format & DT_NOPREFIX))
        raw = StripPrefix(raw);
    int boxWidth = rect->right - rect->left;
    std::vector<std::string> lines = SplitLines(raw, format, *font, boxWidth);
    int lineHeight = font->metrics.tmHeight;
    int total = lineHeight * static_cast<int>(lines.size());
    std::vector<std::string> utf8;
    int widest = 0;
    for (const std::string& line : lines)
    {
        utf8.push_back(Utf8FromAnsi(line.data(), line.size()));
        widest = std::max(widest, TextWidth(*font, utf8.back()));
    }
    if (format & DT_CALCRECT)
    {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    if (!(format & DT_NOCLIP))
        t.clip = Intersect(
            t.clip, RECT{rect->left + t.ox, rect->top + t.oy, rect->right + t.ox, rect->bottom + t.oy});
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        int w = TextWidth(*font, utf8[i]);
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - w;
        int y = top + static_cast<int>(i) * lineHeight;
        if (dc->state.bkMode == OPAQUE)
            FillPixels(t, RECT{left + t.ox, y + t.oy, left + t.ox + w, y + t.oy + lineHeight},
                       dc->state.bkColour);
        DrawLine(t, *font, utf8[i], left + t.ox, y + t.oy, dc->state.textColour);
    }
    return total;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    if (!size || length < 0)
        return FALSE;
    std::lock_guard lock(GdiLock());
    FontData* font = FontOfDc(hdc);
    if (!font)
        return FALSE;
    size->cx = TextWidth(*font, Utf8FromAnsi(text ? text : "", Length(text, length)));
    size->cy = font->metrics.tmHeight;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    if (!tm)
        return FALSE;
    std::lock_guard lock(GdiLock());
    FontData* font = FontOfDc(hdc);
    if (!font)
        return FALSE;
    *tm = font->metrics;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int size, LPSTR face)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    auto o = FindObject(dc->state.font);
    if (!o || o->kind != GdiKind::Font)
        return 0;
    std::string name(o->logFont.lfFaceName, strnlen(o->logFont.lfFaceName, LF_FACESIZE));
    if (face && size > 0)
    {
        size_t n = std::min<size_t>(name.size(), static_cast<size_t>(size - 1));
        std::memcpy(face, name.data(), n);
        face[n] = 0;
    }
    return static_cast<int>(name.size()) + 1;
}

} // namespace platform
