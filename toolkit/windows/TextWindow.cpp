/*
 * Holds printed text in a ring of fixed-size lines. m_iWriteIndex is the line being written and
 * m_iStoredLines counts the completed lines, up to the ring's capacity. Append splits translated
 * markup into lines under m_lock and keeps each control sequence in one line. Painting copies the
 * visible lines under that lock, using PlanTextPaint. ReadLine edits the current line between key
 * presses with a '_' cursor. The log has its own lock.
 */
#include "toolkit/windows/TextWindow.h"

#include "platform/Gdi.h"
#include "toolkit/windows/Markup.h"

#include <algorithm>
#include <cstring>

namespace toolkit {

namespace {

constexpr int kBackspace = 8;
constexpr int kReturn = 13;
constexpr int kEscape = 27;

// Maps a value of either sign into 0 … capacity − 1. Example: Wrap(-1, 5) is 4.
int Wrap(int value, int capacity)
{
    return ((value % capacity) + capacity) % capacity;
}

} // namespace

// endSlot is the slot just after the newest line. Example: total 10, client height 100, line
// height 30, not scrolled. This gives visible 3 and remainder 10, so first is 7, then 6 with top
// -20, and the count is 4.
TextPaintPlan PlanTextPaint(int total, int endSlot, int capacity, int clientHeight, int lineHeight,
                            bool scrollShown, int scrollPosition)
{
    TextPaintPlan plan;
    if (total <= 0 || capacity <= 0 || lineHeight <= 0 || clientHeight <= 0)
        return plan;
    const int visible = clientHeight / lineHeight;
    int first = scrollShown ? scrollPosition : std::max(0, total - visible);
    // A scroll position past the end shows the newest line at the top. total − 1 is at least 0
    // here.
    first = std::clamp(first, 0, total - 1);
    const int remainder = clientHeight % lineHeight;
    // The newest line sits on the bottom edge: the line above the page is partly shown.
    if (first > 0 && first == total - visible && remainder != 0)
    {
        --first;
        plan.m_iTop = remainder - lineHeight;
    }
    plan.m_iFirst = first;
    plan.m_iSlot = Wrap(endSlot + first - total, capacity);
    // One extra line so that a partly shown line at the bottom is drawn too.
    plan.m_iCount = std::min(total - first, visible + 1);
    return plan;
}

TextWindow::TextWindow(UserWindow* parent, int capacity) : m_pParent(parent)
{
    // A capacity below 1 becomes 1, so the modulo on capacity never divides by zero.
    m_lines.resize(static_cast<std::size_t>(std::max(capacity, 1)));
}

TextWindow::~TextWindow()
{
    for (platform::HFONT font : {m_hNormal, m_hItalic, m_hBold, m_hBoldItalic})
        if (font)
            platform::DeleteObject(font);
    if (m_hBackgroundBrush)
        platform::DeleteObject(m_hBackgroundBrush);
    if (m_hSaved)
    {
        platform::SelectObject(m_hSaved, m_hOldSavedBitmap);
        platform::DeleteDC(m_hSaved);
    }
    if (m_hSavedBitmap)
        platform::DeleteObject(m_hSavedBitmap);
}

// Once the ring is full, advancing the write index reuses the slot of the oldest line, which is
// cleared here.
void TextWindow::NewLineLocked(int attribute)
{
    TextLine& line = CurrentLocked();
    line.m_acText[line.m_iLength] = '\0';
    const int capacity = static_cast<int>(m_lines.size());
    m_iStoredLines = std::min(m_iStoredLines + 1, capacity);
    m_iWriteIndex = (m_iWriteIndex + 1) % capacity;
    TextLine& next = CurrentLocked();
    next.m_iLength = 0;
    next.m_acText[0] = '\0';
    next.m_iAttribute = attribute;
}

void TextWindow::AppendByteLocked(const char* bytes, std::size_t count, int attribute)
{
    // A piece that would overflow the line starts a new one, so a control sequence is never split
    // across two lines.
    if (CurrentLocked().m_iLength + static_cast<int>(count) > TextLine::kMaxBytes)
        NewLineLocked(attribute);
    TextLine& line = CurrentLocked();
    std::memcpy(line.m_acText + line.m_iLength, bytes, count);
    line.m_iLength += static_cast<int>(count);
}

void TextWindow::Append(std::string_view source, std::string_view translated, int attribute)
{
    {
        // The source is logged first, and the log lock is released before m_lock is taken, so the
        // two locks are never held together.
        std::lock_guard logGuard(m_logLock);
        m_log.Write(source);
    }
    std::lock_guard guard(m_lock);
    CurrentLocked().m_iAttribute = attribute;
    // The attribute still applies, but a translation of kMaxBytes or more is not shown at all; the
    // log still receives its source.
    if (translated.size() >= static_cast<std::size_t>(TextLine::kMaxBytes))
        return;
    const std::size_t length = translated.size();
    std::size_t at = 0;
    while (at < length)
    {
        const char c = translated[at];
        if (c == kMarkupMarker)
        {
            // A foreground switch is taken whole: the marker, its code and three colour bytes. An
            // unknown code, or a marker as the last byte, is clamped to 1, so the marker is copied
            // alone and the loop still advances. The upper bound keeps a cut-off sequence inside
            // the text.
            std::size_t sequence =
                at + 1 < length ? MarkupSequenceLength(static_cast<std::uint8_t>(translated[at + 1])) : 0;
            sequence = std::clamp<std::size_t>(sequence, 1, length - at);
            AppendByteLocked(translated.data() + at, sequence, attribute);
            at += sequence;
        }
        else if (c == '\n')
        {
            NewLineLocked(attribute);
            ++at;
        }
        else
        {
            // Zero bytes are skipped, so they cannot end the line early.
            if (c != '\0')
                AppendByteLocked(&c, 1, attribute);
            ++at;
        }
    }
    TextLine& line = CurrentLocked();
    line.m_acText[line.m_iLength] = '\0';
    MarkChanged();
}

int TextWindow::SetCapacity(int n)
{
    // A capacity below 1 answers 0 and keeps the text. Any other capacity discards all stored
    // lines.
    if (n < 1)
        return 0;
    std::lock_guard guard(m_lock);
    std::vector<TextLine> lines(static_cast<std::size_t>(n));
    // The old lines are freed when the local vector goes out of scope, while the lock is still
    // held.
    m_lines.swap(lines);
    m_iWriteIndex = 0;
    m_iStoredLines = 0;
    MarkChanged();
    return 1;
}

void TextWindow::Clear()
{
    std::lock_guard guard(m_lock);
    m_iWriteIndex = 0;
    m_iStoredLines = 0;
    // Only slot 0 is emptied. Other slots are cleared as NewLineLocked reaches them.
    m_lines[0].m_iLength = 0;
    m_lines[0].m_acText[0] = '\0';
    MarkChanged();
}

const std::string& TextWindow::ReadLine(const std::function<int()>& nextKey)
{
    m_sReadResult.clear();
    int start = 0;
    {
        std::lock_guard guard(m_lock);
        // A full line moves on first, so the cursor fits.
        if (CurrentLocked().m_iLength >= TextLine::kMaxBytes)
            NewLineLocked(CurrentLocked().m_iAttribute);
        TextLine& line = CurrentLocked();
        start = line.m_iLength;
        line.m_acText[line.m_iLength++] = '_';
        line.m_acText[line.m_iLength] = '\0';
    }
    for (;;)
    {
        MarkChanged();
        // The key is awaited without the lock, so prints may add to the text meanwhile.
        const int key = nextKey();
        std::lock_guard guard(m_lock);
        TextLine& line = CurrentLocked();
        // The cursor is the last byte; a print meanwhile may have moved the line on.
        if (line.m_iLength <= start || line.m_acText[line.m_iLength - 1] != '_')
            start = std::max(0, line.m_iLength - 1);
        const int cursor = std::max(line.m_iLength - 1, 0);
        if (key == kReturn)
        {
            // The result is the bytes between start and the cursor. Shortening the line removes
            // the cursor.
            m_sReadResult.assign(line.m_acText + start, static_cast<std::size_t>(cursor - start));
            line.m_iLength = cursor;
        }
        else if (key == kEscape || key <= 0)
            line.m_iLength = start;
        else if (key == kBackspace)
        {
            if (cursor > start)
            {
                // The cursor moves back over the last typed byte. At start, nothing changes.
                line.m_acText[cursor - 1] = '_';
                line.m_iLength = cursor;
            }
            line.m_acText[line.m_iLength] = '\0';
            continue;
        }
        else
        {
            // Keys of 256 or above are ignored, and typing stops once the line holds kMaxBytes.
            if (key < 256 && line.m_iLength < TextLine::kMaxBytes)
            {
                line.m_acText[cursor] = static_cast<char>(key);
                line.m_acText[cursor + 1] = '_';
                ++line.m_iLength;
            }
            line.m_acText[line.m_iLength] = '\0';
            continue;
        }
        line.m_acText[line.m_iLength] = '\0';
        MarkChanged();
        // The answer refers to a member, so it holds only until the next ReadLine.
        return m_sReadResult;
    }
}

int TextWindow::OpenLog(const char* path, const char* title, const TextWindowLog::Clock& clock)
{
    std::lock_guard guard(m_logLock);
    return m_log.Open(path, title, clock);
}

int TextWindow::CloseLog()
{
    std::lock_guard guard(m_logLock);
    return m_log.Close();
}

bool TextWindow::LogOpen() const
{
    std::lock_guard guard(m_logLock);
    return m_log.IsOpen();
}

int TextWindow::Capacity() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_lines.size());
}

int TextWindow::StoredLines() const
{
    std::lock_guard guard(m_lock);
    return m_iStoredLines;
}

int TextWindow::WriteIndex() const
{
    std::lock_guard guard(m_lock);
    return m_iWriteIndex;
}

std::string TextWindow::LineText(int back) const
{
    std::lock_guard guard(m_lock);
    // back 0 is the current line and 1 the last completed one. Example: capacity 5, write index 1
    // and back 3 read slot 3.
    if (back < 0 || back > m_iStoredLines || back >= static_cast<int>(m_lines.size()))
        return {};
    const TextLine& line =
        m_lines[static_cast<std::size_t>(Wrap(m_iWriteIndex - back, static_cast<int>(m_lines.size())))];
    return std::string(line.m_acText, static_cast<std::size_t>(line.m_iLength));
}

TextScrollState TextWindow::ScrollState(int linesPerPage) const
{
    std::lock_guard guard(m_lock);
    const bool current = m_lines[static_cast<std::size_t>(m_iWriteIndex)].m_iLength > 0;
    // The current line counts only when it holds text, and the total never exceeds the capacity.
    const int total = std::min(m_iStoredLines + (current ? 1 : 0), static_cast<int>(m_lines.size()));
    TextScrollState state;
    state.m_iMaximum = std::max(total - 1, 0);
    state.m_iPage = linesPerPage;
    // The bar shows only when the lines do not fit one page. Example: a page of 20 needs 21 lines.
    state.m_bShow = linesPerPage > 0 && total - 1 >= linesPerPage;
    return state;
}

TextPaintPlan TextWindow::CopyForPaint(int clientHeight, int lineHeight, bool scrollShown, int scrollPosition,
                                       std::vector<TextLine>& lines) const
{
    // The lines are copied under the lock so that painting can draw them after the lock is
    // released.
    std::lock_guard guard(m_lock);
    const int capacity = static_cast<int>(m_lines.size());
    const bool current = m_lines[static_cast<std::size_t>(m_iWriteIndex)].m_iLength > 0;
    const int total = std::min(m_iStoredLines + (current ? 1 : 0), capacity);
    const TextPaintPlan plan = PlanTextPaint(total, m_iWriteIndex + (current ? 1 : 0), capacity, clientHeight,
                                             lineHeight, scrollShown, scrollPosition);
    lines.resize(static_cast<std::size_t>(plan.m_iCount));
    for (int i = 0; i < plan.m_iCount; ++i)
        lines[static_cast<std::size_t>(i)] = m_lines[static_cast<std::size_t>((plan.m_iSlot + i) % capacity)];
    return plan;
}

} // namespace toolkit
