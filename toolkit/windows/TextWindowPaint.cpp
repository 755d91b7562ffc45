// Painting a text window: the lines of the ring that the view shows, drawn with the line
// renderer into the window's off-screen picture and copied to the window; see-through
// windows blend the parent's background saved at creation.

#include "toolkit/windows/TextWindow.h"

#include "platform/Gdi.h"
#include "platform/User.h"
#include "toolkit/windows/Markup.h"
#include "toolkit/windows/UserWindow.h"

#include <array>
#include <cstdint>

namespace toolkit {

using namespace platform;

namespace {

// A zero or negative height becomes 1, so the later division by the line height in
// RecomputeMetrics cannot divide by zero.
int TextHeightOf(HDC dc)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics.tmHeight > 0 ? metrics.tmHeight : 1;
}

// The first three operand bytes are red, green and blue; casting to unsigned char keeps bytes
// above 127 from turning negative.
COLORREF ColourAt(const char* operands)
{
    return RGB(static_cast<unsigned char>(operands[0]), static_cast<unsigned char>(operands[1]),
               static_cast<unsigned char>(operands[2]));
}

// Draws one stored line. Unlike a print into a user window: no scrolling or wrapping, FONT
// codes are skipped, LBG counts only before the first character, and ITALIC and BOLD pick
// among the window's own four fonts; END restores the window's normal font but leaves the
// italic and bold states on.
class LineRenderer
{
public:
    LineRenderer(TextWindow& window, HDC dc) : m_window(window), m_dc(dc) {}

    // Answers the x after the last character; `lineBrush` is set when the line has an LBG.
    int Draw(const TextLine& line, int x, int y, HBRUSH& lineBrush)
    {
        // Every line starts from the window's colours, its normal font, an empty style stack and
        // italic and bold off, so styles never carry from one line to the next.
        SetTextColor(m_dc, m_window.m_rgbText);
        SetBkColor(m_dc, m_window.m_rgbBackground);
        SelectObject(m_dc, m_window.m_hNormal);
        m_iDepth = 0;
        m_bItalic = m_bBold = false;
        bool drawn = false;
        const int length = line.m_iLength;
        int at = 0;
        while (at < length)
        {
            const char c = line.m_acText[at];
            if (c == kMarkupMarker)
            {
                // The code byte after the marker gives the sequence length. An unknown code, or a
                // sequence that would run past the line's end, skips only the marker byte, and the
                // bytes after it are drawn as text.
                const int sequence = at + 1 < length ? static_cast<int>(MarkupSequenceLength(
                                                           static_cast<std::uint8_t>(line.m_acText[at + 1])))
                                                     : 0;
                if (sequence == 0 || at + sequence > length)
                {
                    ++at;
                    continue;
                }
                Apply(static_cast<MarkupCode>(line.m_acText[at + 1]), line.m_acText + at + 2, drawn,
                      lineBrush);
                at += sequence;
                continue;
            }
            // A whole run of plain text up to the next marker is drawn with one TextOutA. x
            // advances by the run's measured width, so the next run starts right after it.
            int end = at;
            while (end < length && line.m_acText[end] != kMarkupMarker)
                ++end;
            TextOutA(m_dc, x, y, line.m_acText + at, end - at);
            SIZE size{};
            GetTextExtentPoint32A(m_dc, line.m_acText + at, end - at, &size);
            x += size.cx;
            drawn = true;
            at = end;
        }
        // Whatever background a line switched to, the DC leaves with the window's background
        // colour.
        SetBkColor(m_dc, m_window.m_rgbBackground);
        return x;
    }

private:
    enum class Kind : std::uint8_t
    {
        Foreground,
        Background,
        Font
    };
    struct Saved
    {
        Kind m_kind;
        COLORREF m_rgb;
    };

    // A switch whose push is refused is not applied either, so every applied change has a saved
    // value for End to restore.
    bool Push(Kind kind, COLORREF rgb)
    {
        if (m_iDepth >= kMaxStyleDepth)
            return false; // more switches than the stack holds are ignored
        m_stack[static_cast<std::size_t>(m_iDepth++)] = Saved{kind, rgb};
        return true;
    }

    // Bold italic wins when both flags are on and that font exists, then bold, then italic. With
    // both on but no bold-italic font the bold font is used, and null keeps the font already
    // selected.
    HFONT Variant() const
    {
        const TextWindow& w = m_window;
        if (m_bItalic && m_bBold && w.m_hBoldItalic)
            return w.m_hBoldItalic;
        if (m_bBold && w.m_hBold)
            return w.m_hBold;
        if (m_bItalic && w.m_hItalic)
            return w.m_hItalic;
        return nullptr;
    }

    void Apply(MarkupCode code, const char* operands, bool drawn, HBRUSH& lineBrush)
    {
        switch (code)
        {
        case MarkupCode::Foreground:
            if (Push(Kind::Foreground, GetTextColor(m_dc)))
                SetTextColor(m_dc, ColourAt(operands));
            return;
        case MarkupCode::Background:
            if (Push(Kind::Background, GetBkColor(m_dc)))
                SetBkColor(m_dc, ColourAt(operands));
            return;
        // A line background counts only before the first character is drawn. A second one replaces
        // the first brush, and the brush goes back to Paint, which fills the rest of the line with
        // it and deletes it.
        case MarkupCode::LineBackground:
            if (!drawn)
            {
                if (lineBrush)
                    DeleteObject(lineBrush);
                lineBrush = CreateSolidBrush(ColourAt(operands));
                SetBkColor(m_dc, ColourAt(operands));
            }
            return;
        case MarkupCode::Italic:
        case MarkupCode::Bold:
            // The Font entry saves no colour; its End selects the normal font but leaves the flags
            // set. So italic, End, bold selects bold italic when that font exists.
            if (!Push(Kind::Font, 0))
                return;
            (code == MarkupCode::Bold ? m_bBold : m_bItalic) = true;
            if (HFONT variant = Variant())
                SelectObject(m_dc, variant);
            return;
        case MarkupCode::Font:
            return;
        case MarkupCode::End:
            // An End with nothing saved is ignored.
            if (m_iDepth == 0)
                return;
            {
                const Saved saved = m_stack[static_cast<std::size_t>(--m_iDepth)];
                if (saved.m_kind == Kind::Foreground)
                    SetTextColor(m_dc, saved.m_rgb);
                else if (saved.m_kind == Kind::Background)
                    SetBkColor(m_dc, saved.m_rgb);
                else
                    SelectObject(m_dc, m_window.m_hNormal);
            }
            return;
        }
    }

    TextWindow& m_window;
    HDC m_dc;
    std::array<Saved, kMaxStyleDepth> m_stack{};
    int m_iDepth = 0;
    bool m_bItalic = false, m_bBold = false;
};

void Blend(HDC target, HDC source, int width, int height, int opacity)
{
    // The opacity is clamped to 0..255 and applied as one constant alpha over the whole picture;
    // per-pixel alpha is not used.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(opacity, 0, 255)), 0};
    AlphaBlend(target, 0, 0, width, height, source, 0, 0, width, height, blend);
}

} // namespace

void TextWindow::RecomputeMetrics(HDC dc, int clientHeight)
{
    HGDIOBJ old = SelectObject(dc, m_hNormal);
    m_iLineHeight = TextHeightOf(dc);
    SelectObject(dc, old);
    m_iLinesPerPage = clientHeight / m_iLineHeight;
}

void TextWindow::Paint(HDC work, HDC target, int width, int height)
{
    if (!work || width <= 0 || height <= 0)
        return;
    m_bPainting.store(true, std::memory_order_release);
    // A window is painted see-through only when it is marked transparent and a saved background
    // exists.
    const bool transparent = m_bTransparent && m_hSaved;
    HGDIOBJ oldFont = SelectObject(work, m_hNormal);
    const COLORREF oldText = GetTextColor(work);
    const COLORREF oldBackground = GetBkColor(work);
    const int oldMode = SetBkMode(work, transparent ? TRANSPARENT : OPAQUE);
    // The line height is refreshed from the work surface with the normal font selected, so a paint
    // never uses a stale height.
    m_iLineHeight = TextHeightOf(work);
    const int lineHeight = m_iLineHeight;

    const RECT all{0, 0, width, height};
    if (transparent)
    {
        // The saved background is blended over the plain background brush at 255 minus A. With A
        // of 0 the saved picture covers it fully; with A of 255 only the brush shows.
        FillRect(work, &all, m_hBackgroundBrush);
        Blend(work, m_hSaved, width, height, 255 - m_iBackgroundOpacity);
    }

    const bool shown = m_bScrollShown && m_hScrollBar;
    // The position is read only while the bar shows; otherwise the plan shows the last page.
    const int position = shown ? GetScrollPos(m_hScrollBar, SB_CTL) : 0;
    const TextPaintPlan plan = CopyForPaint(height, lineHeight, shown, position, m_paintLines);
    // right leaves out the scroll bar, so the line fills and the final copy never paint over it.
    const int right = shown ? width - m_iScrollBarWidth : width;
    LineRenderer renderer(*this, work);
    int y = plan.m_iTop;
    for (const TextLine& line : m_paintLines)
    {
        HBRUSH lineBrush = nullptr;
        const int end = renderer.Draw(line, 0, y, lineBrush);
        // Opaque windows fill each line right of its text with its line-background brush or the
        // window's brush. See-through windows leave that area alone so the blended background
        // stays.
        if (!transparent && end < right)
        {
            const RECT rest{end, y, right, y + lineHeight};
            FillRect(work, &rest, lineBrush ? lineBrush : m_hBackgroundBrush);
        }
        if (lineBrush)
            DeleteObject(lineBrush);
        y += lineHeight;
    }
    if (transparent)
        Blend(work, m_hSaved, width, height, 255 - m_iTextOpacity);
    else if (y < height)
    {
        // The clamp keeps the fill from starting above the client when no line was drawn and the
        // plan's top is negative.
        const RECT below{0, std::max(y, 0), width, height};
        FillRect(work, &below, m_hBackgroundBrush);
    }
    if (target && target != work)
        BitBlt(target, 0, 0, right, height, work, 0, 0, SRCCOPY);

    // The work surface is handed back with its original mode, colours and font.
    SetBkMode(work, oldMode);
    SetTextColor(work, oldText);
    SetBkColor(work, oldBackground);
    SelectObject(work, oldFont);
    ++m_iPaints;
    m_bPainting.store(false, std::memory_order_release);
}

void TextWindow::UpdateScrollBar()
{
    // Without a scroll bar control nothing changes.
    if (!m_hScrollBar)
        return;
    const TextScrollState state = ScrollState(m_iLinesPerPage);
    if (!state.m_bShow)
    {
        if (m_bScrollShown)
            ShowWindow(m_hScrollBar, SW_HIDE);
        m_bScrollShown = false;
        return;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = state.m_iMaximum;
    info.nPage = static_cast<UINT>(state.m_iPage);
    // The view follows the newest line: the last page.
    info.nPos = std::max(state.m_iMaximum - state.m_iPage + 1, 0);
    // The range is stored even when scrolling is not allowed; the bar is then redrawn only if
    // allowed, and hidden just below.
    SetScrollInfo(m_hScrollBar, SB_CTL, &info, m_bScrollAllowed);
    m_iScrollMaximum = state.m_iMaximum;
    if (!m_bScrollAllowed)
    {
        ShowWindow(m_hScrollBar, SW_HIDE);
        m_bScrollShown = false;
        return;
    }
    // ShowWindow is called only when the bar was hidden, so repeated updates do not show it again.
    if (!m_bScrollShown)
        ShowWindow(m_hScrollBar, SW_SHOW);
    m_bScrollShown = true;
}

} // namespace toolkit
