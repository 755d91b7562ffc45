#pragma once

// A text window: a scrolling console of lines. Printing appends translated markup to a
// fixed ring of lines (the oldest are overwritten when it is full) and only marks the
// window changed; the user-interface thread repaints changed text windows on a shared
// 30 ms timer. It can copy everything printed into a log file and read a line typed by
// the user.
//
// The ring is guarded by a lock held only while lines are changed or copied for painting;
// appends come from worker threads, painting happens on the user-interface thread.

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"
#include "toolkit/windows/TextWindowLog.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class UserWindow;
class WindowManager;

// One line of the ring: translated text and its terminating zero.
struct TextLine
{
    static constexpr int kMaxBytes = 1199;
    char m_acText[kMaxBytes + 1] = {};
    int m_iAttribute = -1; // given by the print call; nothing reads it
    int m_iLength = 0;
};

// What the vertical scroll bar should show after the lines changed.
struct TextScrollState
{
    bool m_bShow = false;
    int m_iMaximum = 0; // the range is 0 … maximum, the position the maximum (the view follows)
    int m_iPage = 0;
};

// Which lines a paint draws and where the first one starts.
struct TextPaintPlan
{
    int m_iFirst = 0; // the first line shown, counted from the oldest held
    int m_iSlot = 0;  // its record in the ring
    int m_iCount = 0; // lines to draw
    int m_iTop = 0;   // y of the first drawn line (negative when the top line is cut)
};

// The plan for `total` lines (completed ones, and the current one when not empty) whose
// newest sits at ring slot `newestSlot`; the first line shown is the scroll position when
// the scroll bar shows, else the last page.
TextPaintPlan PlanTextPaint(int total, int newestSlot, int capacity, int clientHeight, int lineHeight,
                            bool scrollShown, int scrollPosition);

class TextWindow
{
public:
    static constexpr int kDefaultCapacity = 500;

    TextWindow(UserWindow* parent, int capacity);
    ~TextWindow();
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    // Appends translated text (control sequences kept whole; each newline ends a line);
    // `source` is the markup as printed, written to the log when one is open. A translated
    // text of 1,199 bytes or more stores nothing. A line that would pass 1,199 bytes is
    // ended there and continues on the next line, so nothing printed is lost.
    void Append(std::string_view source, std::string_view translated, int attribute = -1);
    // Frees the ring and makes n empty lines; 0 (nothing changed) when n < 1.
    int SetCapacity(int n);
    // Empties the ring (stored lines 0, write index 0).
    void Clear();

    // Reads one typed line: the keys come from `nextKey` (which waits for one); shows
    // "_" as the cursor. Backspace removes the last typed character, Escape gives up
    // (the line as it was, and ""), Enter answers the typed text.
    const std::string& ReadLine(const std::function<int()>& nextKey);

    int OpenLog(const char* path, const char* title,
                const TextWindowLog::Clock& clock = TextWindowLog::LocalNow);
    int CloseLog();
    bool LogOpen() const;

    // ---- Reading the ring (any thread; each call takes the lock) ----
    int Capacity() const;
    int StoredLines() const;
    int WriteIndex() const;
    // The text of a line: `back` 0 is the current line, 1 the newest completed one, …
    std::string LineText(int back) const;
    TextScrollState ScrollState(int linesPerPage) const;
    // Copies the lines a plan draws (the lock is not held while they are drawn).
    TextPaintPlan CopyForPaint(int clientHeight, int lineHeight, bool scrollShown, int scrollPosition,
                               std::vector<TextLine>& lines) const;

    // Set by every change, taken (cleared) by the refresh timer.
    bool TakeChanged() { return m_bChanged.exchange(false, std::memory_order_acq_rel); }
    void MarkChanged() { m_bChanged.store(true, std::memory_order_release); }
    bool Changed() const { return m_bChanged.load(std::memory_order_acquire); }

    // ---- Painting (user-interface thread; TextWindowPaint.cpp) ----
    // Line height from the normal font, lines per page from the client height.
    void RecomputeMetrics(platform::HDC dc, int clientHeight);
    // Draws the shown lines into `work` (a picture of the client's size) and copies it to
    // `target` when that is another surface.
    void Paint(platform::HDC work, platform::HDC target, int width, int height);
    // Shows the scroll bar with the view on the newest line when the lines pass a page.
    void UpdateScrollBar();

    // ---- Window state (user-interface thread) ----
    platform::HWND m_hWnd = nullptr;
    platform::HWND m_hScrollBar = nullptr; // a vertical scroll bar control at the right edge
    int m_iScrollBarWidth = 0;
    UserWindow* m_pParent = nullptr;
    platform::HFONT m_hNormal = nullptr, m_hItalic = nullptr, m_hBold = nullptr, m_hBoldItalic = nullptr;
    ColourRef m_rgbText = 0xFFFFFF;
    ColourRef m_rgbBackground = 0;
    platform::HBRUSH m_hBackgroundBrush = nullptr;
    int m_iLineHeight = 1;
    int m_iLinesPerPage = 0;
    int m_iScrollMaximum = 0;
    bool m_bScrollAllowed = true;
    bool m_bScrollShown = false;
    bool m_bTransparent = false;
    int m_iBackgroundOpacity = 0;     // A of "transparent=A/B"
    int m_iTextOpacity = 255;         // B
    platform::HDC m_hSaved = nullptr; // the parent's background under the window
    platform::HBITMAP m_hSavedBitmap = nullptr;
    platform::HGDIOBJ m_hOldSavedBitmap = nullptr;
    std::atomic<bool> m_bPainting{false};
    std::atomic<bool> m_bCreated{false};
    std::atomic<int> m_iPaints{0}; // paints done, for diagnostics and tests

private:
    void NewLineLocked(int attribute);
    void AppendByteLocked(const char* bytes, std::size_t count, int attribute);
    TextLine& CurrentLocked() { return m_lines[static_cast<std::size_t>(m_iWriteIndex)]; }

    mutable std::mutex m_lock;
    std::vector<TextLine> m_lines;
    int m_iWriteIndex = 0;
    int m_iStoredLines = 0;
    std::atomic<bool> m_bChanged{false};
    TextWindowLog m_log;
    mutable std::mutex m_logLock;
    std::string m_sReadResult;
    std::vector<TextLine> m_paintLines; // user-interface thread
};

} // namespace toolkit
