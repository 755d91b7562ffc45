// Text output and measurement in the selected font.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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

// Texts are 8-bit, and Cairo turns text into glyphs one character at a time (no shaping):
// each character becomes one glyph, placed at the sum of the advances of the glyphs before
// it. So the glyph of every byte and its advance are looked up once per scaled font, with
// Cairo's own conversion of the byte's UTF-8 form, and kept with the scaled font; a text
// then becomes glyphs by table, without a conversion to UTF-8 and without Cairo's glyph
// lookups, at the very positions cairo_show_text would give them. Tables are made and read
// under GdiLock(); one lives as long as its scaled font (Cairo frees it with the font).
struct GlyphTable
{
    unsigned long index[256];
    double xAdvance[256];
    double yAdvance[256];
};

const cairo_user_data_key_t kGlyphTableKey{};

// The table of a scaled font, made on first use; null when Cairo cannot convert (the
// callers then take Cairo's text calls).
const GlyphTable* GlyphsOf(cairo_scaled_font_t* scaled)
{
    if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    if (void* kept = cairo_scaled_font_get_user_data(scaled, &kGlyphTableKey))
        return static_cast<const GlyphTable*>(kept);
    auto table = std::make_unique<GlyphTable>();
    for (int byte = 0; byte < 256; ++byte)
    {
        // The character twice: the second glyph stands at the first one's advance.
        const char c = static_cast<char>(byte);
        std::string pair = Utf8FromAnsi(&c, 1);
        pair += pair;
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        const cairo_status_t status =
            cairo_scaled_font_text_to_glyphs(scaled, 0, 0, pair.data(), static_cast<int>(pair.size()),
                                             &glyphs, &count, nullptr, nullptr, nullptr);
        const bool converted = status == CAIRO_STATUS_SUCCESS && count == 2;
        if (converted)
        {
            table->index[byte] = glyphs[0].index;
            table->xAdvance[byte] = glyphs[1].x;
            table->yAdvance[byte] = glyphs[1].y;
        }
        cairo_glyph_free(glyphs);
        if (!converted)
            return nullptr;
    }
    if (cairo_scaled_font_set_user_data(scaled, &kGlyphTableKey, table.get(), [](void* kept) {
            delete static_cast<GlyphTable*>(kept);
        }) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return table.release();
}

// Width in pixels of 8-bit text: the advance cairo_scaled_font_text_extents gives for its
// UTF-8 form (the same sum, added in the same order), rounded.
int MeasureText(FontData& font, const char* text, size_t length)
{
    if (length == 0)
        return 0;
    const GlyphTable* table = GlyphsOf(font.scaled);
    if (!table)
        return TextWidth(font, Utf8FromAnsi(text, length));
    double advance = 0;
    for (size_t i = 0; i < length; ++i)
        advance += table->xAdvance[static_cast<unsigned char>(text[i])];
    return static_cast<int>(std::lround(advance));
}

int MeasureText(FontData& font, const std::string& text)
{
    return MeasureText(font, text.data(), text.size());
}

// Draws one line of 8-bit text with its top-left corner at buffer position (x, y); `width`
// is its measured width (for underline and strike-out).
void DrawLine(Target& t, FontData& font, const char* text, size_t length, int x, int y, int width,
              COLORREF colour)
{
    if (length == 0)
        return;
    t.surface->BeginDirect();
    cairo_t* cr = t.surface->TextContext();
    cairo_reset_clip(cr);
    cairo_rectangle(cr, t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top);
    cairo_clip(cr);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
    const double baseline = static_cast<double>(y) + font.metrics.tmAscent;
    // The glyphs come from the context's own scaled font (the font with the surface's font
    // options merged in), as cairo_show_text takes them.
    if (const GlyphTable* table = GlyphsOf(cairo_get_scaled_font(cr)))
    {
        constexpr size_t kStackGlyphs = 256;
        cairo_glyph_t stackGlyphs[kStackGlyphs];
        std::unique_ptr<cairo_glyph_t[]> heapGlyphs;
        cairo_glyph_t* glyphs = stackGlyphs;
        if (length > kStackGlyphs)
        {
            heapGlyphs = std::make_unique<cairo_glyph_t[]>(length);
            glyphs = heapGlyphs.get();
        }
        double gx = x, gy = baseline;
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            glyphs[i].index = table->index[byte];
            glyphs[i].x = gx;
            glyphs[i].y = gy;
            gx += table->xAdvance[byte];
            gy += table->yAdvance[byte];
        }
        cairo_show_glyphs(cr, glyphs, static_cast<int>(length));
    }
    else
    {
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, Utf8FromAnsi(text, length).c_str());
        cairo_new_path(cr);
    }
    cairo_surface_flush(t.surface->cairo());
    int thickness = std::max<int>(1, font.metrics.tmHeight / 18);
    if (font.underline)
        FillPixels(
            t, RECT{x, y + font.metrics.tmAscent + 1, x + width, y + font.metrics.tmAscent + 1 + thickness},
            colour);
    if (font.strikeOut)
    {
        LONG middle = y + font.metrics.tmAscent * 2 / 3;
        FillPixels(t, RECT{x, middle, x + width, middle + thickness}, colour);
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
                if (!line.empty() && MeasureText(font, candidate) > width)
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
    int width = MeasureText(*font, text, n);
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
    DrawLine(t, *font, text, n, x + t.ox, y + t.oy, width, dc->state.textColour);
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
    std::vector<int> widths;
    int widest = 0;
    for (const std::string& line : lines)
    {
        widths.push_back(MeasureText(*font, line));
        widest = std::max(widest, widths.back());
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
    for (size_t i = 0; i < lines.size(); ++i)
    {
        int w = widths[i];
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - w;
        int y = top + static_cast<int>(i) * lineHeight;
        if (dc->state.bkMode == OPAQUE)
            FillPixels(t, RECT{left + t.ox, y + t.oy, left + t.ox + w, y + t.oy + lineHeight},
                       dc->state.bkColour);
        DrawLine(t, *font, lines[i].data(), lines[i].size(), left + t.ox, y + t.oy, w, dc->state.textColour);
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
    size->cx = MeasureText(*font, text, Length(text, length));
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
