/*
 * Turns text with brace tags into a buffer of plain characters and marker-led control sequences,
 * then draws that buffer. TranslateMarkup scans the source, ClassifyTag maps each tag body through
 * the colour and font lists into a sequence, and MarkupSequenceLength fixes how many bytes each
 * sequence takes on both sides. Translate keeps the result in the window, where it may point into
 * the window's own translation buffer, so it holds until the next Translate. Render then walks it
 * with a Renderer that keeps a style stack, so END tags put back what the matching switch
 * replaced, and restores the device context when done.
 */
#include "toolkit/windows/Markup.h"

#include "toolkit/controls/ColourList.h"
#include "toolkit/controls/FontList.h"
#include "toolkit/windows/DrawingSupport.h"

#include <array>
#include <cstring>

namespace toolkit {

using namespace platform;

// Lengths count the marker and the code byte: a colour sequence adds three colour bytes (5), a
// font sequence adds four position bytes (6); any other code gives 0, which the renderer skips as
// a stray marker.
std::size_t MarkupSequenceLength(std::uint8_t code)
{
    switch (static_cast<MarkupCode>(code))
    {
    case MarkupCode::Foreground:
    case MarkupCode::LineBackground:
    case MarkupCode::Background:
        return 5;
    case MarkupCode::Italic:
    case MarkupCode::Bold:
    case MarkupCode::End:
        return 2;
    case MarkupCode::Font:
        return 6;
    }
    return 0;
}

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsWhite(char c)
{
    // Every control character and the space count as white; the terminator does not.
    return c >= 1 && c <= 32;
}

// Whether `part` contains `keyword` (upper case) anywhere, ignoring letter case.
bool ContainsKeyword(const char* part, std::size_t length, const char* keyword)
{
    // The keyword must be upper case, since only the text side goes through Upper; for example
    // "lbg" contains both "LBG" and "BG".
    const std::size_t keyLength = std::strlen(keyword);
    for (std::size_t start = 0; start + keyLength <= length; ++start)
    {
        std::size_t i = 0;
        while (i < keyLength && Upper(part[start + i]) == keyword[i])
            ++i;
        if (i == keyLength)
            return true;
    }
    return false;
}

// What a tag becomes.
struct TagResult
{
    enum Kind
    {
        Dropped,  // produces nothing
        Stop,     // translation ends at this tag
        Sequence, // a control sequence
    } m_kind = Dropped;
    // Six bytes hold the longest sequence, a font reference.
    std::array<char, 6> m_acBytes{};
    std::size_t m_iLength = 0;
    // END lowers the depth by one, and the line background leaves it unchanged.
    int m_iDepthChange = 0; // +1 for a switch that is pushed, -1 for END
};

TagResult MakeSequence(MarkupCode code, int depthChange)
{
    TagResult result;
    result.m_kind = TagResult::Sequence;
    result.m_acBytes[0] = kMarkupMarker;
    result.m_acBytes[1] = static_cast<char>(code);
    result.m_iLength = MarkupSequenceLength(static_cast<std::uint8_t>(code));
    result.m_iDepthChange = depthChange;
    return result;
}

TagResult ColourSequence(MarkupCode code, ColourRef colour, int depthChange)
{
    TagResult result = MakeSequence(code, depthChange);
    // Colour bytes go low byte first, for example 0x00112233 becomes 0x33, 0x22, 0x11;
    // ColourOperand reads them back in that order.
    result.m_acBytes[2] = static_cast<char>(colour & 0xFF);
    result.m_acBytes[3] = static_cast<char>((colour >> 8) & 0xFF);
    result.m_acBytes[4] = static_cast<char>((colour >> 16) & 0xFF);
    return result;
}

TagResult ClassifyTag(const char* body, std::size_t length, const ColourList& colours, const FontList& fonts)
{
    // Empty or too long bodies are dropped; the length must stay below kMaxTagBody to leave room
    // for the terminator in the copy.
    if (length == 0 || length >= kMaxTagBody)
        return {};
    if (length == 1 && (body[0] == '/' || body[0] == '\\'))
        return MakeSequence(MarkupCode::End, -1);

    char text[kMaxTagBody];
    std::memcpy(text, body, length);
    text[length] = '\0';

    struct Keyword
    {
        const char* m_sName;
        MarkupCode m_code;
        bool m_bValue;
    };
    // The order matters: a part containing "LBG" also contains "BG", and LBG is tried first, so
    // "lbg" picks the line background.
    static constexpr Keyword kKeywords[] = {
        {"FG", MarkupCode::Foreground, true}, {"LBG", MarkupCode::LineBackground, true},
        {"BG", MarkupCode::Background, true}, {"ITALIC", MarkupCode::Italic, false},
        {"BOLD", MarkupCode::Bold, false},
    };
    // Keywords are searched only in the leading letters and digits, so in "fg = navy" the part is
    // "fg".
    std::size_t partLength = 0;
    while (partLength < length && IsAsciiAlnum(text[partLength]))
        ++partLength;
    for (const Keyword& keyword : kKeywords)
    {
        if (!ContainsKeyword(text, partLength, keyword.m_sName))
            continue;
        // The line background is not a switch that END undoes.
        const int depthChange = keyword.m_code == MarkupCode::LineBackground ? 0 : 1;
        // ITALIC and BOLD take no value and become two-byte sequences.
        if (!keyword.m_bValue)
            return MakeSequence(keyword.m_code, depthChange);
        std::size_t at = partLength;
        while (at < length && IsWhite(text[at]))
            ++at;
        // A valued keyword without "=" ends the whole translation, as "{fg navy}" does.
        if (at >= length || text[at] != '=')
            return TagResult{TagResult::Stop};
        ++at;
        while (at < length && IsWhite(text[at]))
            ++at;
        // Everything after the "=" and its leading white space is looked up as the colour name; an
        // unknown name drops the tag.
        const std::optional<ColourRef> colour = colours.LookUp(text + at);
        if (!colour)
            return {};
        return ColourSequence(keyword.m_code, *colour, depthChange);
    }
    // A body that is a colour name by itself sets the foreground and counts as a switch.
    if (const std::optional<ColourRef> colour = colours.LookUp(text))
        return ColourSequence(MarkupCode::Foreground, *colour, 1);
    if (const FontListEntry* entry = fonts.Find(text))
    {
        const int position = fonts.PositionOf(entry);
        if (position < 0)
            return {};
        TagResult result = MakeSequence(MarkupCode::Font, 1);
        const auto reference = static_cast<std::uint32_t>(position);
        // The font's position goes high byte first, so position 258 becomes 0, 0, 1, 2; Apply
        // rebuilds it in the same order.
        for (int i = 0; i < 4; ++i)
            result.m_acBytes[2 + i] = static_cast<char>((reference >> (24 - 8 * i)) & 0xFF);
        return result;
    }
    return {};
}

} // namespace

MarkupDescriptor TranslateMarkup(const char* source, char* buffer, std::size_t capacity,
                                 const ColourList& colours, const FontList& fonts)
{
    MarkupDescriptor markup;
    markup.m_pSource = source;
    markup.m_pDraw = source;
    if (!source)
        return markup;
    // A source of kMaxMarkupSource characters or more is not translated at all: it is drawn as it
    // stands at its full length.
    const std::size_t length = strnlen(source, kMaxMarkupSource);
    if (length >= kMaxMarkupSource)
    {
        markup.m_iSourceLength = markup.m_iDrawLength = markup.m_iVisible = std::strlen(source);
        return markup;
    }
    markup.m_iSourceLength = markup.m_iDrawLength = markup.m_iVisible = length;
    // Without a buffer the source itself is drawn, tags and all.
    if (!buffer || capacity == 0)
        return markup;

    const std::size_t limit = capacity - 1; // room for the terminator
    std::size_t out = 0;
    std::size_t visible = 0;
    bool translated = false;
    bool usesBuffer = false;
    bool failed = false;
    int depth = 0;
    std::size_t at = 0;
    while (at < length)
    {
        const char c = source[at];
        // A doubled brace writes one "{" and skips both, so the buffer differs from the source; at
        // the last character, source[at + 1] is the terminator.
        if (c != '{' || source[at + 1] == '{')
        {
            // With capacity 8 the limit is 7, so at most seven bytes go out before the terminator.
            if (out + 1 > limit)
                break; // full: the translation ends here
            buffer[out++] = c;
            ++visible;
            if (c == '{')
            {
                usesBuffer = true;
                ++at;
            }
            ++at;
            continue;
        }
        const char* body = source + at + 1;
        // The search for the closing brace stays within the source length.
        const char* close = static_cast<const char*>(std::memchr(body, '}', length - at - 1));
        // An unclosed brace ends the translation as failed.
        if (!close)
        {
            failed = true;
            break;
        }
        const std::size_t bodyLength = static_cast<std::size_t>(close - body);
        const TagResult tag = ClassifyTag(body, bodyLength, colours, fonts);
        if (tag.m_kind == TagResult::Stop)
        {
            failed = true;
            break;
        }
        // A dropped tag leaves nothing behind, so the source (which still holds it) is no
        // longer the text to draw.
        usesBuffer = true;
        if (tag.m_kind == TagResult::Sequence)
        {
            if (out + tag.m_iLength > limit)
                break; // full
            // A switch past kMaxStyleDepth ends the translation, matching the renderer's stack
            // size.
            if (tag.m_iDepthChange > 0 && depth >= kMaxStyleDepth)
                break; // one switch too many
            // END never takes the depth below zero, and the line background (change 0) leaves it
            // unchanged.
            depth = tag.m_iDepthChange < 0 ? (depth > 0 ? depth - 1 : 0) : depth + tag.m_iDepthChange;
            std::memcpy(buffer + out, tag.m_acBytes.data(), tag.m_iLength);
            out += tag.m_iLength;
            translated = true;
        }
        // Scanning resumes just past the closing brace.
        at = static_cast<std::size_t>(close - source) + 1;
    }
    // The buffer is terminated even when the translation stops early.
    buffer[out] = '\0';
    // A failure before any sequence was written leaves the descriptor on the source, so the text
    // is drawn untranslated.
    if (failed && !translated)
        return markup;
    // The buffer is drawn only when it differs from the source; a failure after a sequence draws
    // what was translated up to the failing tag.
    if (usesBuffer)
    {
        markup.m_pDraw = buffer;
        markup.m_iDrawLength = out;
        // The visible count covers characters only, never sequence bytes.
        markup.m_iVisible = visible;
    }
    return markup;
}

const MarkupDescriptor& Translate(UserWindow& window, const char* source)
{
    WindowSystem& system = window.m_manager.System();
    // The descriptor may point into m_acTranslation, so a later Translate replaces what an earlier
    // one returned.
    window.m_markup = TranslateMarkup(source, window.m_acTranslation.data(), window.m_acTranslation.size(),
                                      system.Colours(), system.Fonts());
    return window.m_markup;
}

namespace {

enum class StyleKind
{
    Foreground,
    Background,
    Italic,
    Bold,
    Font,
};

// What a switch replaced, to be put back by END.
struct StyleEntry
{
    StyleKind m_kind = StyleKind::Foreground;
    COLORREF m_rgbColour = 0;
    HFONT m_hFont = nullptr;
    FontListEntry* m_pEntry = nullptr;
};

ColourRef ColourOperand(const char* operands)
{
    const auto byte = [&](int i) { return static_cast<ColourRef>(static_cast<unsigned char>(operands[i])); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16);
}

int TextHeight(HDC dc)
{
    SIZE size{};
    // Measuring "gH" takes in both an ascender and a descender, giving the height of a full line.
    GetTextExtentPoint32A(dc, "gH", 2, &size);
    return size.cy;
}

// One render: the pen, the style stack and the fonts in use.
class Renderer
{
public:
    // The starting colours and alignment are saved so the destructor can put them back after any
    // number of switches.
    Renderer(UserWindow& window, HDC dc) : m_window(window), m_dc(dc)
    {
        m_rgbStartText = GetTextColor(dc);
        m_rgbStartBackground = GetBkColor(dc);
        m_hFont = window.m_hFont;
        m_pEntry = window.m_pFontEntry;
        m_iLineHeight = window.m_iLineHeight;
        if (m_hFont)
            SelectObject(dc, m_hFont);
        // The text call advances the device's current position by the run's width, so a
        // run is measured once, while it is drawn.
        m_uStartAlign = SetTextAlign(dc, TA_UPDATECP);
    }

    ~Renderer()
    {
        // The device context goes back to the window font when a switch left another selected, and
        // to the starting colours and alignment.
        SetTextAlign(m_dc, m_uStartAlign);
        if (m_hFont != m_window.m_hFont && m_window.m_hFont)
            SelectObject(m_dc, m_window.m_hFont);
        SetTextColor(m_dc, m_rgbStartText);
        SetBkColor(m_dc, m_rgbStartBackground);
    }

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const char* text, std::size_t length)
    {
        std::size_t at = 0;
        // Drawing stops at the given length or at the first terminator, whichever comes first.
        while (at < length && text[at] != '\0')
        {
            const char c = text[at];
            if (c == kMarkupMarker)
            {
                const std::size_t sequence =
                    at + 1 < length ? MarkupSequenceLength(static_cast<std::uint8_t>(text[at + 1])) : 0;
                if (sequence == 0)
                {
                    ++at; // a stray marker byte draws nothing
                    continue;
                }
                // A sequence cut off by the length, or a full style stack, ends the render.
                if (at + sequence > length || !Apply(static_cast<MarkupCode>(text[at + 1]), text + at + 2))
                    return;
                at += sequence;
            }
            else if (c == '\n')
            {
                // A new line advances by the current line height, which a font switch may have
                // changed.
                m_window.m_iPenY += m_iLineHeight;
                m_window.m_iPenX = 0;
                ++at;
            }
            else
            {
                std::size_t end = at;
                // A run ends at the terminator, a new line or a marker, so each run is drawn in
                // one style.
                while (end < length && text[end] != '\0' && text[end] != '\n' && text[end] != kMarkupMarker)
                    ++end;
                DrawRun(text + at, static_cast<int>(end - at));
                at = end;
            }
        }
    }

private:
    // Scrolls the client area up when a line at the pen would pass its bottom edge.
    void KeepLineInside()
    {
        const RECT& area = m_window.m_rcTextArea;
        const int clientWidth = m_window.m_iClientWidth;
        const int clientHeight = m_window.m_iClientHeight;
        // For example pen 90, top 10, line height 16 and client height 110 give an excess of 6, so
        // the area scrolls up by 6 pixels.
        const int excess = m_window.m_iPenY + area.top + m_iLineHeight - clientHeight;
        if (excess <= 0)
            return;
        if (clientHeight - excess > 0)
            BitBlt(m_dc, 0, 0, clientWidth, clientHeight - excess, m_dc, 0, excess, SRCCOPY);
        m_window.m_iPenY = clientHeight - m_iLineHeight - area.top;
        // The strip uncovered by the scroll is filled with the window background, ready for the
        // new line.
        const RECT strip{0, area.top + m_window.m_iPenY, clientWidth, clientHeight};
        FillRect(m_dc, &strip, m_window.m_hBackgroundBrush);
    }

    void DrawRun(const char* run, int length)
    {
        KeepLineInside();
        const RECT& area = m_window.m_rcTextArea;
        // With TA_UPDATECP the text starts at the position set here and ignores TextOutA's own
        // coordinates.
        MoveToEx(m_dc, m_window.m_iPenX + area.left, m_window.m_iPenY + area.top, nullptr);
        TextOutA(m_dc, 0, 0, run, length);
        POINT end{};
        GetCurrentPositionEx(m_dc, &end);
        // The pen keeps its x relative to the text area.
        m_window.m_iPenX = end.x - area.left;
    }

    bool Push(StyleEntry entry)
    {
        // A full stack refuses the push, and the caller ends the render.
        if (m_iDepth >= kMaxStyleDepth)
            return false;
        m_stack[static_cast<std::size_t>(m_iDepth++)] = entry;
        return true;
    }

    void SelectFont(HFONT font)
    {
        // Selecting only a different handle skips needless selections; a null font is never
        // selected.
        if (font && font != m_hFont)
        {
            SelectObject(m_dc, font);
            m_hFont = font;
        }
    }

    // Answers false when the render must end (its style stack is full).
    bool Apply(MarkupCode code, const char* operands)
    {
        switch (code)
        {
        case MarkupCode::Foreground:
            // SetTextColor answers the previous colour, which is pushed for END to restore.
            if (!Push({StyleKind::Foreground, SetTextColor(m_dc, ColourOperand(operands)), nullptr, nullptr}))
                return false;
            return true;
        case MarkupCode::Background:
            if (!Push({StyleKind::Background, SetBkColor(m_dc, ColourOperand(operands)), nullptr, nullptr}))
                return false;
            return true;
        case MarkupCode::LineBackground:
            // The line band is painted without a push, so END does not undo it.
            PaintLineBand(ColourOperand(operands));
            return true;
        case MarkupCode::Italic:
        case MarkupCode::Bold:
            return SwitchVariant(code == MarkupCode::Bold);
        case MarkupCode::Font: {
            std::uint32_t position = 0;
            for (int i = 0; i < 4; ++i)
                position = (position << 8) | static_cast<unsigned char>(operands[i]);
            FontListEntry* entry = m_window.m_manager.System().Fonts().At(static_cast<int>(position));
            if (!entry || !entry->m_hRegular)
                return true;
            if (!Push({StyleKind::Font, 0, m_hFont, m_pEntry}))
                return false;
            SelectFont(entry->m_hRegular);
            m_pEntry = entry;
            // The line height follows the newly selected font, for both new lines and scrolling.
            m_iLineHeight = TextHeight(m_dc);
            return true;
        }
        case MarkupCode::End:
            Undo();
            return true;
        }
        return true;
    }

    bool SwitchVariant(bool bold)
    {
        // The current font is pushed even when no font entry is known, so each END still pops one
        // entry.
        if (!Push({bold ? StyleKind::Bold : StyleKind::Italic, 0, m_hFont, nullptr}))
            return false;
        if (!m_pEntry)
            return true;
        HFONT variant = bold ? m_pEntry->m_hBold : m_pEntry->m_hItalic;
        const bool other = bold ? m_bItalic : m_bBold;
        // A variant on top of the other one takes the bold italic font when the entry has it.
        if (other && m_pEntry->m_hBoldItalic)
            variant = m_pEntry->m_hBoldItalic;
        if (!variant)
            return true;
        SelectFont(variant);
        (bold ? m_bBold : m_bItalic) = true;
        return true;
    }

    void Undo()
    {
        // An END with an empty stack does nothing.
        if (m_iDepth == 0)
            return;
        const StyleEntry entry = m_stack[static_cast<std::size_t>(--m_iDepth)];
        switch (entry.m_kind)
        {
        case StyleKind::Foreground:
            SetTextColor(m_dc, entry.m_rgbColour);
            break;
        case StyleKind::Background:
            SetBkColor(m_dc, entry.m_rgbColour);
            break;
        case StyleKind::Italic:
        case StyleKind::Bold:
            (entry.m_kind == StyleKind::Bold ? m_bBold : m_bItalic) = false;
            // The font is restored only with a font entry, since only then could SwitchVariant
            // have changed it.
            if (m_pEntry)
                SelectFont(entry.m_hFont);
            break;
        case StyleKind::Font:
            SelectFont(entry.m_hFont);
            m_pEntry = entry.m_pEntry;
            break;
        }
    }

    void PaintLineBand(ColourRef colour)
    {
        // The band belongs to the line at the pen: when that line would pass the bottom
        // edge, the window scrolls first, as it does before the line's text.
        KeepLineInside();
        const RECT& area = m_window.m_rcTextArea;
        const int top = m_window.m_iPenY + area.top;
        // The pen and brush made here are deselected and deleted before returning, so each band
        // leaves no objects behind.
        HPEN pen = CreatePen(PS_SOLID, m_window.m_iPenWidth, colour);
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldPen = SelectObject(m_dc, pen);
        HGDIOBJ oldBrush = SelectObject(m_dc, brush);
        Rectangle(m_dc, area.left, top, area.left + m_window.m_iClientWidth, top + TextHeight(m_dc));
        SelectObject(m_dc, oldPen);
        SelectObject(m_dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        // Later text is drawn over the band in its colour.
        SetBkColor(m_dc, colour);
    }

    UserWindow& m_window;
    HDC m_dc;
    COLORREF m_rgbStartText = 0, m_rgbStartBackground = 0;
    UINT m_uStartAlign = 0;
    HFONT m_hFont = nullptr;
    FontListEntry* m_pEntry = nullptr;
    int m_iLineHeight = 0;
    bool m_bBold = false, m_bItalic = false;
    std::array<StyleEntry, kMaxStyleDepth> m_stack{};
    int m_iDepth = 0;
};

} // namespace

void Render(UserWindow& window, const MarkupDescriptor& markup)
{
    {
        // The busy claim covers only the drawing; it ends before LetCallsThrough runs.
        drawing::BusyClaim claim(window);
        HDC dc = window.m_hDrawingTarget.load(std::memory_order_acquire);
        if (dc && markup.m_pDraw)
        {
            Renderer renderer(window, dc);
            renderer.Draw(markup.m_pDraw, markup.m_iDrawLength);
        }
    }
    drawing::LetCallsThrough(window.m_manager);
}

} // namespace toolkit
