// The system edit control ("Edit"): single- and multi-line text with a caret,
// a selection, keyboard and mouse editing, the clipboard, word wrapping and
// vertical scrolling, and the EM_ messages.
//
// The text lives in the window text (so WM_GETTEXT and GetWindowTextA see it
// as it is); the control keeps the selection as an anchor and a caret, both
// byte offsets into it. Lines break at CR LF (or a lone LF); a multi-line
// control without ES_AUTOHSCROLL or WS_HSCROLL also wraps at word bounds.
// Characters arrive as WM_CHAR through the window's procedure, so a subclass
// sees (and may swallow) them first; moving, deleting and the Ctrl shortcuts
// come as WM_KEYDOWN.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/ControlScrollBar.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// The edit control's default text limit, as on the host.
constexpr size_t kDefaultEditLimit = 30000;
// Cap applied by EM_LIMITTEXT when it is given 0 or a larger value.
constexpr size_t kNoLimit = 0x7FFFFFFE;

// Per-window state obtained through ControlState. Anchor and caret are byte offsets;
// ReplaceSelection, Copy, GetSel, SetSel and MoveTo clamp them to the current text length before
// use.
struct EditState
{
    size_t limit = kDefaultEditLimit;
    bool modified = false;
    size_t anchor = 0; // where the selection started
    size_t caret = 0;  // where it ends; the caret is here
    int firstLine = 0; // multi-line: the first line shown
    int scrollX = 0;   // single-line: pixels scrolled off to the left
    // Client x kept across vertical moves so the caret returns to its column after passing through
    // a shorter line. -1 means not yet taken, and every other move resets it.
    int preferredX = -1;
    bool focused = false;
    bool selecting = false; // dragging a selection with the mouse
    bool thumbDrag = false; // dragging the scroll bar's thumb
    // Distance from the thumb's top to the point pressed, subtracted while dragging so the thumb
    // stays under the pointer.
    int thumbGrab = 0;
    size_t Low() const { return std::min(anchor, caret); }
    size_t High() const { return std::max(anchor, caret); }
};

// A wrapped line ends where the next line starts. After a hard break, the next line starts past
// the CR LF or LF.
struct Line
{
    size_t start = 0;
    size_t end = 0; // the line break (or wrap) is not part of it
};

std::string TextOf(HWND hwnd)
{
    int n = GetWindowTextLengthA(hwnd);
    // One extra byte leaves room for the terminator GetWindowTextA writes. The string is then cut
    // to the count actually copied, and a negative count gives "".
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

bool Multi(HWND hwnd)
{
    return (StyleOf(hwnd) & ES_MULTILINE) != 0;
}

bool HasBar(HWND hwnd)
{
    // Only a multi-line control with WS_VSCROLL draws and handles its own scroll bar.
    DWORD style = StyleOf(hwnd);
    return (style & ES_MULTILINE) && (style & WS_VSCROLL);
}

// A DC with the control's font, for measuring; and what the control looks
// like right now: its text, its lines and where they go.
class View
{
public:
    // A View is built afresh per message, so its layout always matches the current text, size and
    // font. Each construction lays out the whole text again. The destructor restores the font and
    // releases the DC.
    explicit View(HWND hwnd) : m_hwnd(hwnd)
    {
        m_dc = GetDC(hwnd);
        m_old = SelectObject(m_dc, ControlFont(hwnd));
        TEXTMETRICA tm{};
        GetTextMetricsA(m_dc, &tm);
        lineHeight = std::max<int>(1, tm.tmHeight);
        GetClientRect(hwnd, &client);
        DWORD style = StyleOf(hwnd);
        text = TextOf(hwnd);
        // Stars keep the same byte count as the text, so offsets into text also index shown.
        shown = (style & ES_PASSWORD) && !(style & ES_MULTILINE) ? std::string(text.size(), '*') : text;
        area = RECT{client.left + kTextMargin, client.top + kTextMargin, client.right - kTextMargin,
                    client.bottom - kTextMargin};
        if (HasBar(hwnd))
            area.right = std::max(area.left, ScrollBarRect(client).left - kTextMargin);
        multi = (style & ES_MULTILINE) != 0;
        Layout(multi && !(style & (ES_AUTOHSCROLL | WS_HSCROLL)));
    }
    ~View()
    {
        SelectObject(m_dc, m_old);
        ReleaseDC(m_hwnd, m_dc);
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    HDC Dc() const { return m_dc; }
    // Width measures shown, so a password control measures its stars.
    int Width(size_t from, size_t to)
    {
        if (to <= from)
            return 0;
        SIZE size{};
        GetTextExtentPoint32A(m_dc, shown.data() + from, static_cast<int>(to - from), &size);
        return size.cx;
    }
    // Whole lines that fit, at least 1. Example: a 100-pixel-high area with 16-pixel lines gives
    // 6.
    int Visible() const { return std::max(1, static_cast<int>((area.bottom - area.top) / lineHeight)); }
    size_t LineOf(size_t index) const
    {
        size_t i = 0;
        while (i + 1 < lines.size() && lines[i + 1].start <= index)
            ++i;
        return i;
    }
    // The left of a line's text in client coordinates, before scrolling.
    int LineLeft(size_t line)
    {
        DWORD style = StyleOf(m_hwnd);
        int room = area.right - area.left;
        int width = Width(lines[line].start, lines[line].end);
        // Centring and right alignment apply only when the line is narrower than the room.
        // Example: room 200, width 80 and ES_CENTER give area.left + 60.
        if ((style & ES_CENTER) && width < room)
            return area.left + (room - width) / 2;
        if ((style & ES_RIGHT) && width < room)
            return area.left + room - width;
        return area.left;
    }
    POINT PointOf(size_t index, int firstLine, int scrollX)
    {
        size_t line = LineOf(index);
        // The index is clamped to its line's end. A single-line control shifts by scrollX; a
        // multi-line one has no horizontal scroll, only rows above firstLine.
        int x = LineLeft(line) + Width(lines[line].start, std::min(index, lines[line].end)) -
                (multi ? 0 : scrollX);
        int y = area.top + (static_cast<int>(line) - (multi ? firstLine : 0)) * lineHeight;
        return POINT{x, y};
    }
    // The character position nearest to a client point.
    size_t IndexAt(int x, int y, int firstLine, int scrollX)
    {
        // A point above the area maps to the row before firstLine. Rows are then clamped to the
        // existing lines, so points outside hit the first or last line.
        int row = multi ? firstLine + (y >= area.top ? (y - area.top) / lineHeight : -1) : 0;
        size_t line = static_cast<size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1));
        return IndexInLine(line, x + (multi ? 0 : scrollX));
    }
    size_t IndexInLine(size_t line, int x)
    {
        const Line& l = lines[line];
        int left = LineLeft(line);
        size_t best = l.start;
        int bestDistance = std::abs(left - x);
        // Positions are walked left to right, keeping the nearest to x. The loop stops after the
        // first position right of x, because widths only grow. On a tie, the earlier position
        // wins.
        for (size_t i = l.start + 1; i <= l.end; ++i)
        {
            int at = left + Width(l.start, i);
            if (std::abs(at - x) < bestDistance)
            {
                best = i;
                bestDistance = std::abs(at - x);
            }
            if (at > x)
                break;
        }
        // A wrapped line's last position belongs to the next line.
        if (best == l.end && line + 1 < lines.size() && lines[line + 1].start == l.end && best > l.start)
            --best;
        return best;
    }

    HWND m_hwnd;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    int lineHeight = 1;
    RECT client{};
    RECT area{}; // where text goes
    std::string text;
    std::string shown; // the text as drawn (stars for a password)
    bool multi = false;
    std::vector<Line> lines;

private:
    void Layout(bool wrap)
    {
        // A single-line control gets one line over the whole text.
        if (!multi)
        {
            lines.push_back(Line{0, text.size()});
            return;
        }
        // Per-byte widths cached on first use, with -1 meaning not yet measured. Wrapping sums
        // these single-character widths instead of measuring runs.
        std::array<int, 256> widths{};
        widths.fill(-1);
        auto charWidth = [&](unsigned char c) {
            if (widths[c] < 0)
                widths[c] = MeasureChar(c);
            return widths[c];
        };
        int room = std::max<int>(1, area.right - area.left);
        size_t start = 0;
        while (true)
        {
            size_t nl = text.find('\n', start);
            size_t paraEnd = nl == std::string::npos ? text.size() : nl;
            // A CR just before the LF is left out of the line, and a lone LF breaks the same way.
            size_t end = paraEnd > start && text[paraEnd - 1] == '\r' ? paraEnd - 1 : paraEnd;
            size_t lineStart = start;
            if (wrap)
            {
                int width = 0;
                size_t lastSpace = std::string::npos;
                for (size_t i = start; i < end; ++i)
                {
                    width += charWidth(static_cast<unsigned char>(text[i]));
                    // A line breaks only on a non-space character that overflows and is not the
                    // line's first, so trailing spaces may overhang. The cut goes after the last
                    // space on this line, or mid-word at i. Example: width 10 per character, room
                    // 50, "aaa bbb": at i=5 the width is 60, so the cut is 4 and the next line
                    // starts with width 20.
                    if (width > room && i > lineStart && text[i] != ' ')
                    {
                        size_t cut =
                            lastSpace != std::string::npos && lastSpace >= lineStart ? lastSpace + 1 : i;
                        lines.push_back(Line{lineStart, cut});
                        lineStart = cut;
                        lastSpace = std::string::npos;
                        width = 0;
                        for (size_t k = lineStart; k <= i; ++k)
                            width += charWidth(static_cast<unsigned char>(text[k]));
                    }
                    if (text[i] == ' ')
                        lastSpace = i;
                }
            }
            lines.push_back(Line{lineStart, end});
            // Text ending in a line break still pushes a final empty line, so the caret can sit
            // after it.
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
    int MeasureChar(unsigned char c)
    {
        SIZE size{};
        char ch = static_cast<char>(c);
        GetTextExtentPoint32A(m_dc, &ch, 1, &size);
        return size.cx;
    }
};

ScrollModel ModelOf(View& v, const EditState& s)
{
    return ScrollModel{static_cast<int>(v.lines.size()), v.Visible(), s.firstLine};
}

void ClampScroll(View& v, EditState& s)
{
    // The first line ranges from 0 to lines minus visible. Example: 10 lines with 6 visible allow
    // 0 to 4.
    s.firstLine = std::clamp(s.firstLine, 0, std::max(0, static_cast<int>(v.lines.size()) - v.Visible()));
}

// Scrolls so that the caret shows.
void ShowCaret(View& v, EditState& s)
{
    if (v.multi)
    {
        int line = static_cast<int>(v.LineOf(s.caret));
        if (line < s.firstLine)
            s.firstLine = line;
        else if (line >= s.firstLine + v.Visible())
            s.firstLine = line - v.Visible() + 1;
        ClampScroll(v, s);
        return;
    }
    // The single-line case jumps by a quarter of the room instead of scrolling just enough.
    // Example: room 100, caret x 130, scrollX 0 gives scrollX 130 - 100 + 25 = 55.
    int room = v.area.right - v.area.left;
    int x = v.Width(0, s.caret);
    int total = v.Width(0, v.text.size());
    if (x - s.scrollX > room)
        s.scrollX = x - room + room / 4;
    if (x < s.scrollX)
        s.scrollX = std::max(0, x - room / 4);
    // The upper bound also allows x - room, so a caret at the far end stays visible.
    s.scrollX = std::clamp(s.scrollX, 0, std::max(0, std::max(total - room, x - room)));
}

void Paint(HWND hwnd, EditState& s)
{
    TextPaint paint;
    if (!BeginTextPaint(hwnd, WM_CTLCOLOREDIT, &paint))
        return;
    View v(hwnd);
    HDC dc = paint.dc;
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    // The selection is drawn while focused, or always with ES_NOHIDESEL.
    bool showSelection = s.focused || (StyleOf(hwnd) & ES_NOHIDESEL);
    size_t lo = s.Low(), hi = s.High();
    int saved = SaveDC(dc);
    // A single-line control's clip reaches one margin above the area and down to the client
    // bottom; a multi-line control clips to the area.
    IntersectClipRect(dc, v.area.left, v.area.top - (v.multi ? 0 : kTextMargin), v.area.right,
                      v.multi ? v.area.bottom : v.client.bottom);
    int first = v.multi ? s.firstLine : 0;
    for (size_t i = static_cast<size_t>(first); i < v.lines.size(); ++i)
    {
        int y = v.area.top + static_cast<int>(i - static_cast<size_t>(first)) * v.lineHeight;
        if (y >= v.area.bottom)
            break;
        const Line& l = v.lines[i];
        int left = v.LineLeft(i) - (v.multi ? 0 : s.scrollX);
        // Three runs: before, inside and after the selection.
        size_t cuts[4] = {l.start, std::clamp(lo, l.start, l.end), std::clamp(hi, l.start, l.end), l.end};
        if (!showSelection || lo == hi)
            cuts[1] = cuts[2] = l.end;
        for (int run = 0; run < 3; ++run)
        {
            size_t a = cuts[run], b = cuts[run + 1];
            if (b <= a)
                continue;
            int x = left + v.Width(l.start, a);
            if (run == 1)
            {
                RECT band{x, y, left + v.Width(l.start, b), y + v.lineHeight};
                FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            else
            {
                SetTextColor(dc, ink);
            }
            TextOutA(dc, x, y, v.shown.data() + a, static_cast<int>(b - a));
        }
        // A selected line break shows as a little highlighted space.
        if (showSelection && lo < hi && v.multi && lo <= l.end && hi > l.end && l.end < v.text.size() &&
            v.text[l.end] != ' ')
        {
            int x = left + v.Width(l.start, l.end);
            // The band for a selected break is a third of a line height wide.
            RECT band{x, y, x + v.lineHeight / 3, y + v.lineHeight};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    if (s.focused)
    {
        POINT at = v.PointOf(s.caret, s.firstLine, s.scrollX);
        // The one-pixel caret is drawn only while focused and, in a multi-line control, only when
        // its row is in view.
        if (!v.multi || (at.y >= v.area.top && at.y < v.area.bottom))
        {
            RECT caret{at.x, at.y, at.x + 1, at.y + v.lineHeight};
            HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
            FillRect(dc, &caret, brush);
            DeleteObject(brush);
        }
    }
    RestoreDC(dc, saved);
    // The bar is drawn after RestoreDC, so the text clip does not cut it off.
    if (HasBar(hwnd))
        DrawScrollBar(dc, ScrollBarRect(v.client), ModelOf(v, s), enabled);
    EndTextPaint(hwnd, &paint);
}

bool IsWordChar(char c)
{
    auto u = static_cast<unsigned char>(c);
    // Bytes at or above 0xC0 also count as word characters.
    return std::isalnum(u) || c == '_' || u >= 0xC0;
}

// Steps over one character; CR LF counts as one.
size_t Next(const std::string& t, size_t i)
{
    if (i >= t.size())
        return t.size();
    return (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? i + 2 : i + 1;
}

size_t Previous(const std::string& t, size_t i)
{
    if (i == 0)
        return 0;
    return (i >= 2 && t[i - 1] == '\n' && t[i - 2] == '\r') ? i - 2 : i - 1;
}

// Skips the non-word characters, then the word, to the left. Example: in "foo  bar", 8 gives 5 and
// 5 gives 0.
size_t WordLeft(const std::string& t, size_t i)
{
    while (i > 0 && !IsWordChar(t[i - 1]))
        --i;
    while (i > 0 && IsWordChar(t[i - 1]))
        --i;
    return i;
}

// Skips the rest of the word, then the gap, but stops at a line break, so Ctrl+Right does not pass
// to the next line over the gap.
size_t WordRight(const std::string& t, size_t i)
{
    while (i < t.size() && IsWordChar(t[i]))
        ++i;
    while (i < t.size() && !IsWordChar(t[i]) && t[i] != '\r' && t[i] != '\n')
        ++i;
    return i;
}

bool Down(int vk)
{
    // The high bit of GetKeyState is set while the key is down.
    return (GetKeyState(vk) & 0x8000) != 0;
}

void Changed(HWND hwnd)
{
    // Repaints, then notifies EN_UPDATE, then EN_CHANGE.
    Repaint(hwnd);
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

// Puts `insert` in place of the selection (cut to the limit and, in a
// single-line control, to its first line). False when nothing changed.
bool ReplaceSelection(HWND hwnd, EditState& s, std::string insert)
{
    std::string text = TextOf(hwnd);
    DWORD style = StyleOf(hwnd);
    size_t lo = std::min(s.Low(), text.size()), hi = std::min(s.High(), text.size());
    if (!(style & ES_MULTILINE))
    {
        size_t stop = insert.find_first_of("\r\n");
        if (stop != std::string::npos)
            insert.resize(stop);
    }
    if (style & (ES_UPPERCASE | ES_LOWERCASE))
        for (char& c : insert)
            c = static_cast<char>((style & ES_UPPERCASE) ? std::toupper(static_cast<unsigned char>(c))
                                                         : std::tolower(static_cast<unsigned char>(c)));
    // Example: limit 10, text of 8 bytes and a 2-byte selection give keep 6 and room 4. Inserting
    // "hello" stores "hell" and sends EN_MAXTEXT after EN_CHANGE.
    size_t keep = text.size() - (hi - lo);
    size_t room = s.limit > keep ? s.limit - keep : 0;
    bool cut = insert.size() > room;
    if (cut)
    {
        insert.resize(room);
        // Never leave half of a line break.
        if (!insert.empty() && insert.back() == '\r')
            insert.pop_back();
    }
    // When nothing is inserted and nothing is selected, the text stays as it was, though a cut
    // still reports EN_MAXTEXT.
    if (insert.empty() && lo == hi)
    {
        if (cut)
            Notify(hwnd, EN_MAXTEXT);
        return false;
    }
    text.replace(lo, hi - lo, insert);
    s.anchor = s.caret = lo + insert.size();
    s.preferredX = -1;
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.modified = true;
    {
        // The View is built after the new text is set so ShowCaret sees the new layout. The scope
        // releases its DC before the notifications go out.
        View v(hwnd);
        ShowCaret(v, s);
    }
    Changed(hwnd);
    if (cut)
        Notify(hwnd, EN_MAXTEXT);
    return true;
}

bool Copy(HWND hwnd, EditState& s)
{
    // A password control never copies. The false result also makes cut do nothing, because callers
    // delete only after a successful copy.
    if (StyleOf(hwnd) & ES_PASSWORD)
        return false;
    std::string text = TextOf(hwnd);
    size_t lo = std::min(s.Low(), text.size()), hi = std::min(s.High(), text.size());
    if (lo == hi)
        return false;
    return SetClipboardText(text.substr(lo, hi - lo));
}

void Paste(HWND hwnd, EditState& s)
{
    if (StyleOf(hwnd) & ES_READONLY)
        return;
    std::string clip = GetClipboardText();
    if (!clip.empty())
        ReplaceSelection(hwnd, s, clip);
}

// Moves the caret (extending the selection with Shift) and shows it.
void MoveTo(HWND hwnd, EditState& s, View& v, size_t to, bool extend, bool keepColumn = false)
{
    // keepColumn is set only by vertical moves, so they keep preferredX.
    s.caret = std::min(to, v.text.size());
    if (!extend)
        s.anchor = s.caret;
    if (!keepColumn)
        s.preferredX = -1;
    ShowCaret(v, s);
    Repaint(hwnd);
}

void ScrollTo(HWND hwnd, EditState& s, int line)
{
    View v(hwnd);
    int before = s.firstLine;
    s.firstLine = line;
    ClampScroll(v, s);
    // EN_VSCROLL is sent only when the clamped first line actually changed.
    if (s.firstLine != before)
    {
        Repaint(hwnd);
        Notify(hwnd, EN_VSCROLL);
    }
}

void KeyDown(HWND hwnd, EditState& s, WPARAM vk)
{
    bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    // Ctrl with Alt also down is not treated as a shortcut.
    if (ctrl && !Down(VK_MENU))
    {
        switch (vk)
        {
        case 'A': {
            View v(hwnd);
            // Ctrl+A anchors at 0 and puts the caret at the end.
            s.anchor = 0;
            MoveTo(hwnd, s, v, v.text.size(), true);
            return;
        }
        case 'C':
        case VK_INSERT:
            Copy(hwnd, s);
            return;
        case 'X':
            if (!readOnly && Copy(hwnd, s))
                ReplaceSelection(hwnd, s, "");
            return;
        case 'V':
            Paste(hwnd, s);
            return;
        default:
            break;
        }
    }
    View v(hwnd);
    const std::string& t = v.text;
    size_t lo = s.Low(), hi = s.High();
    switch (vk)
    {
    case VK_LEFT:
        // With a selection and no Shift, Left collapses to the low end and Right to the high end
        // without stepping.
        if (!shift && lo != hi)
            MoveTo(hwnd, s, v, lo, false);
        else
            MoveTo(hwnd, s, v, ctrl ? WordLeft(t, s.caret) : Previous(t, s.caret), shift);
        return;
    case VK_RIGHT:
        if (!shift && lo != hi)
            MoveTo(hwnd, s, v, hi, false);
        else
            MoveTo(hwnd, s, v, ctrl ? WordRight(t, s.caret) : Next(t, s.caret), shift);
        return;
    case VK_HOME:
        MoveTo(hwnd, s, v, ctrl ? 0 : v.lines[v.LineOf(s.caret)].start, shift);
        return;
    case VK_END: {
        if (ctrl)
        {
            MoveTo(hwnd, s, v, t.size(), shift);
            return;
        }
        size_t line = v.LineOf(s.caret);
        size_t end = v.lines[line].end;
        // On a wrapped line, End stops one position early, since the end position belongs to the
        // next line in LineOf.
        if (line + 1 < v.lines.size() && v.lines[line + 1].start == end && end > v.lines[line].start)
            --end; // a wrapped line: stay on it
        MoveTo(hwnd, s, v, end, shift);
        return;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!v.multi)
        {
            // In a single-line control, Up and Down step like Left and Right, and Page Up and Page
            // Down do nothing.
            if (vk == VK_UP || vk == VK_DOWN)
                MoveTo(hwnd, s, v, vk == VK_UP ? Previous(t, s.caret) : Next(t, s.caret), shift);
            return;
        }
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : v.Visible();
        int line = static_cast<int>(v.LineOf(s.caret)) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
        line = std::clamp(line, 0, static_cast<int>(v.lines.size()) - 1);
        // The column is taken once, at the first vertical move, and reused until some other move
        // resets it.
        if (s.preferredX < 0)
            s.preferredX = v.PointOf(s.caret, s.firstLine, s.scrollX).x;
        if (vk == VK_PRIOR || vk == VK_NEXT)
        {
            // Page Up and Page Down scroll the view by a page as well as moving the caret a page.
            s.firstLine += (vk == VK_PRIOR) ? -step : step;
            ClampScroll(v, s);
        }
        MoveTo(hwnd, s, v, v.IndexInLine(static_cast<size_t>(line), s.preferredX), shift, true);
        return;
    }
    case VK_DELETE:
        if (readOnly)
            return;
        // Shift+Delete with a selection cuts it to the clipboard.
        if (shift && lo != hi)
        {
            if (Copy(hwnd, s))
                ReplaceSelection(hwnd, s, "");
            return;
        }
        if (lo == hi)
        {
            if (lo >= t.size())
                return;
            s.anchor = lo;
            // The selection is widened forward by one step, which takes a CR LF whole, or by one
            // word with Ctrl.
            s.caret = ctrl ? WordRight(t, lo) : Next(t, lo);
        }
        ReplaceSelection(hwnd, s, "");
        return;
    case VK_INSERT:
        // Ctrl+Insert is handled above as copy, so only Shift+Insert reaches this branch, as
        // paste.
        if (shift)
            Paste(hwnd, s);
        return;
    default:
        return;
    }
}

void Character(HWND hwnd, EditState& s, unsigned char c)
{
    DWORD style = StyleOf(hwnd);
    // A printable character typed with Ctrl is dropped, because KeyDown handles it as a shortcut.
    if (c >= ' ' && Down(VK_CONTROL) && !Down(VK_MENU))
        return; // a shortcut, handled as its key
    if (style & ES_READONLY)
        return;
    if (c == '\b')
    {
        if (s.Low() == s.High())
        {
            std::string text = TextOf(hwnd);
            if (s.caret == 0)
                return;
            s.caret = std::min(s.caret, text.size());
            // Backspace without a selection selects the previous step, so a CR LF is deleted
            // whole.
            s.anchor = Previous(text, s.caret);
        }
        ReplaceSelection(hwnd, s, "");
        return;
    }
    if (c == '\r' || c == '\n')
    {
        if (style & ES_MULTILINE)
            ReplaceSelection(hwnd, s, "\r\n");
        return;
    }
    if (c == '\t' && !(style & ES_MULTILINE))
        return;
    // Other control characters are ignored. Tab gets through only in a multi-line control.
    if (c < ' ' && c != '\t')
        return;
    // ES_NUMBER accepts only the digits 0 to 9 and beeps for anything else.
    if ((style & ES_NUMBER) && !std::isdigit(c))
    {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(hwnd, s, std::string(1, static_cast<char>(c)));
}

void SelectWord(HWND hwnd, EditState& s, size_t at)
{
    std::string t = TextOf(hwnd);
    at = std::min(at, t.size());
    size_t from = at, to = at;
    // On a word character, the whole word is selected. Just after a word, the word ending there is
    // selected. Otherwise the run of spaces around the point is selected. Example: "ab  cd" at 3
    // selects 2 to 4.
    if (at < t.size() && IsWordChar(t[at]))
    {
        from = WordLeft(t, at + 1);
        while (to < t.size() && IsWordChar(t[to]))
            ++to;
    }
    else if (at > 0 && IsWordChar(t[at - 1]))
    {
        from = WordLeft(t, at);
    }
    else
    {
        while (from > 0 && t[from - 1] == ' ')
            --from;
        while (to < t.size() && t[to] == ' ')
            ++to;
    }
    s.anchor = from;
    s.caret = to;
    Repaint(hwnd);
}

// A press on the scroll bar; true when it was there.
bool ScrollBarPress(HWND hwnd, EditState& s, int x, int y)
{
    if (!HasBar(hwnd))
        return false;
    View v(hwnd);
    RECT bar = ScrollBarRect(v.client);
    // Any press at or right of the bar's left edge counts as a bar press and is consumed, even
    // when it hits nothing.
    if (x < bar.left)
        return false;
    int thumbTop = 0;
    ScrollModel m = ModelOf(v, s);
    switch (HitScrollBar(bar, m, y, &thumbTop))
    {
    case ScrollHit::LineUp:
        ScrollTo(hwnd, s, s.firstLine - 1);
        break;
    case ScrollHit::LineDown:
        ScrollTo(hwnd, s, s.firstLine + 1);
        break;
    case ScrollHit::PageUp:
        ScrollTo(hwnd, s, s.firstLine - v.Visible());
        break;
    case ScrollHit::PageDown:
        ScrollTo(hwnd, s, s.firstLine + v.Visible());
        break;
    case ScrollHit::Thumb:
        s.thumbDrag = true;
        s.thumbGrab = y - thumbTop;
        // Capture keeps mouse moves coming while the thumb is dragged outside the control.
        SetCapture(hwnd);
        break;
    default:
        break;
    }
    return true;
}

LRESULT GetSel(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam)
{
    auto size = static_cast<size_t>(GetWindowTextLengthA(hwnd));
    auto lo = static_cast<DWORD>(std::min(s.Low(), size)), hi = static_cast<DWORD>(std::min(s.High(), size));
    if (wParam)
        *reinterpret_cast<DWORD*>(wParam) = lo;
    if (lParam)
        *reinterpret_cast<DWORD*>(lParam) = hi;
    // The pointers receive full offsets. The return value packs both into words capped at 0xFFFF,
    // so offset 70000 returns 0xFFFF.
    return MAKELRESULT(static_cast<WORD>(std::min<DWORD>(lo, 0xFFFF)),
                       static_cast<WORD>(std::min<DWORD>(hi, 0xFFFF)));
}

void SetSel(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam)
{
    auto size = static_cast<size_t>(GetWindowTextLengthA(hwnd));
    // Both arguments are read as signed ints, so -1 arrives as negative.
    auto start = static_cast<long long>(static_cast<int>(wParam));
    auto end = static_cast<long long>(static_cast<int>(lParam));
    if (start < 0)
    {
        s.anchor = s.caret = std::min(s.caret, size); // -1: no selection, the caret stays
    }
    else
    {
        s.anchor = std::min(static_cast<size_t>(start), size);
        // A negative end means the end of the text. A start past the end is kept as given, so
        // (5,2) puts the anchor at 5 and the caret at 2.
        s.caret = end < 0 ? size : std::min(static_cast<size_t>(end), size);
    }
    s.preferredX = -1;
    View v(hwnd);
    ShowCaret(v, s);
    Repaint(hwnd);
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // State is per window. Each branch builds its own View when it needs layout.
    auto state = ControlState<EditState>(hwnd);
    EditState& s = *state;
    switch (msg)
    {
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        // The erase is claimed here, and the background is left to WM_PAINT.
        return 1;
    case WM_LBUTTONDOWN: {
        // Focus comes first, so one click both focuses the control and places the caret. Shift
        // extends the selection.
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (ScrollBarPress(hwnd, s, x, y))
            return 0;
        View v(hwnd);
        size_t at = v.IndexAt(x, y, s.firstLine, s.scrollX);
        s.selecting = true;
        SetCapture(hwnd);
        MoveTo(hwnd, s, v, at, (wParam & MK_SHIFT) != 0);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (s.thumbDrag)
        {
            View v(hwnd);
            ScrollTo(hwnd, s, ScrollPosForThumb(ScrollBarRect(v.client), ModelOf(v, s), y - s.thumbGrab));
        }
        else if (s.selecting)
        {
            View v(hwnd);
            size_t at = v.IndexAt(x, y, s.firstLine, s.scrollX);
            if (at != s.caret)
                MoveTo(hwnd, s, v, at, true);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (s.selecting || s.thumbDrag)
        {
            s.selecting = s.thumbDrag = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (ScrollBarPress(hwnd, s, x, y))
            return 0;
        size_t at;
        {
            View v(hwnd);
            at = v.IndexAt(x, y, s.firstLine, s.scrollX);
        }
        SelectWord(hwnd, s, at);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (Multi(hwnd))
            ScrollTo(hwnd, s, s.firstLine - 3 * static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA);
        return 0;
    case WM_SETFOCUS:
        s.focused = true;
        Repaint(hwnd);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        Repaint(hwnd);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, s, wParam);
        return 0;
    case WM_CHAR:
        Character(hwnd, s, static_cast<unsigned char>(wParam));
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        // Text set from outside resets the selection, scrolling and the modified flag, and still
        // reports a change.
        s.anchor = s.caret = 0;
        s.firstLine = s.scrollX = 0;
        s.preferredX = -1;
        s.modified = false;
        Changed(hwnd);
        return r;
    }
    case WM_SIZE:
    case WM_SETFONT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        {
            View v(hwnd);
            // The visible line count or the layout may have changed, so the first line is clamped
            // again.
            ClampScroll(v, s);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_COPY:
        Copy(hwnd, s);
        return 0;
    case WM_CUT:
        if (!(StyleOf(hwnd) & ES_READONLY) && Copy(hwnd, s))
            ReplaceSelection(hwnd, s, "");
        return 0;
    case WM_PASTE:
        Paste(hwnd, s);
        return 0;
    case WM_CLEAR:
        if (!(StyleOf(hwnd) & ES_READONLY) && s.Low() != s.High())
            ReplaceSelection(hwnd, s, "");
        return 0;
    case WM_GETDLGCODE:
        return 0x0081; // wants characters and arrows
    case EM_LIMITTEXT:
        // Only the limit changes; text already longer than it is kept.
        s.limit = wParam ? std::min(static_cast<size_t>(wParam), kNoLimit) : kNoLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s.limit);
    case EM_GETMODIFY:
        return s.modified;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_GETSEL:
        return GetSel(hwnd, s, wParam, lParam);
    case EM_SETSEL:
        SetSel(hwnd, s, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        // A null string deletes the selection.
        ReplaceSelection(hwnd, s, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_SCROLLCARET: {
        View v(hwnd);
        ShowCaret(v, s);
        Repaint(hwnd);
        return TRUE;
    }
    case EM_LINESCROLL:
        if (!Multi(hwnd))
            return FALSE;
        // Only lParam, the line count, is used.
        ScrollTo(hwnd, s, s.firstLine + static_cast<int>(lParam));
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        return Multi(hwnd) ? s.firstLine : 0;
    case EM_GETLINECOUNT: {
        View v(hwnd);
        return static_cast<LRESULT>(v.lines.size());
    }
    case EM_LINEFROMCHAR: {
        View v(hwnd);
        // A negative index means the caret's line.
        size_t at = static_cast<int>(wParam) < 0 ? s.caret : static_cast<size_t>(wParam);
        return static_cast<LRESULT>(v.LineOf(at));
    }
    case EM_LINEINDEX: {
        View v(hwnd);
        size_t line = static_cast<int>(wParam) < 0 ? v.LineOf(s.caret) : static_cast<size_t>(wParam);
        // A line past the last gives -1.
        return line < v.lines.size() ? static_cast<LRESULT>(v.lines[line].start) : -1;
    }
    case EM_LINELENGTH: {
        View v(hwnd);
        size_t at = static_cast<int>(wParam) < 0 ? s.caret : static_cast<size_t>(wParam);
        const Line& l = v.lines[v.LineOf(at)];
        // Length of the line holding the index, without its break.
        return static_cast<LRESULT>(l.end - l.start);
    }
    case EM_GETLINE: {
        if (!lParam)
            return 0;
        View v(hwnd);
        auto line = static_cast<size_t>(wParam);
        if (line >= v.lines.size())
            return 0;
        WORD room;
        // The buffer's first WORD gives its size in bytes. The copied line overwrites it, and no
        // terminator is written.
        std::memcpy(&room, reinterpret_cast<void*>(lParam), sizeof room);
        size_t n = std::min<size_t>(room, v.lines[line].end - v.lines[line].start);
        std::memcpy(reinterpret_cast<char*>(lParam), v.text.data() + v.lines[line].start, n);
        return static_cast<LRESULT>(n);
    }
    case EM_GETRECT: {
        if (lParam)
        {
            View v(hwnd);
            *reinterpret_cast<RECT*>(lParam) = v.area;
        }
        return 0;
    }
    case EM_SETREADONLY: {
        DWORD style = StyleOf(hwnd);
        // Only the style bit changes; the control reads ES_READONLY on each keystroke and edit.
        SetWindowLongPtrA(hwnd, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform::detail
