#pragma once

// Text windows by window id: a user window made with the option "textonly" carries a
// TextWindow. Each operation answers 0 (null for texts) when the id does not name a live
// text window. Any thread, unless it says otherwise.

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"
#include "toolkit/windows/TextWindowLog.h"

namespace toolkit {

class TextWindow;
class UserWindow;
class WindowManager;
struct WindowOptions;

// The shared refresh timer: on the main window, every 30 ms, repaints changed text windows.
inline constexpr unsigned kTextRefreshTimer = 13363;
inline constexpr unsigned kTextRefreshMilliseconds = 30;

// The text window of that id, or null.
TextWindow* FindTextWindow(WindowManager& manager, int id);

// Prints markup into the text window (the print path for text windows): appended to the
// ring and the log; painted by the next refresh tick.
int TextWindowAppend(WindowManager& manager, int id, const char* markup);
// Reads a typed line (worker threads; waits for keys). The text stays valid until the
// next ReadLine of that window; null for a bad id.
const char* TextWindowReadLine(WindowManager& manager, int id);
int TextWindowOpenLog(WindowManager& manager, int id, const char* path,
                      const TextWindowLog::Clock& clock = TextWindowLog::LocalNow);
int TextWindowCloseLog(WindowManager& manager, int id);
int TextWindowSetCapacity(WindowManager& manager, int id, int lines);
int TextWindowSetBackground(WindowManager& manager, int id, ColourRef colour);
// Makes the four fonts again from the user window's current font (after Set font).
int TextWindowRebuildFonts(WindowManager& manager, int id);
int TextWindowShow(WindowManager& manager, int id, int command);
// Empties the ring and closes the window.
int TextWindowClose(WindowManager& manager, int id);
// How many text windows were ever made in this process.
int TextWindowsCreated();

// ---- User-interface thread (TextWindowProcedure.cpp) ----
// The window class of text windows, registered when first needed.
const char* RegisterTextWindowClass(WindowManager& manager);
// Called once a "textonly" user window is registered: makes its text window.
void AttachTextWindow(WindowManager& manager, UserWindow& window, const WindowOptions& options);
// Deletes the four fonts and makes them from `from` (normal, italic, weight 900, both).
void RebuildTextFonts(TextWindow& text, platform::HFONT from);
// Paints the text window now with the window's own surfaces.
void PaintTextWindowNow(UserWindow& window);
// One tick of the refresh timer: paints every changed text window. Answers how many.
int RefreshTextWindows(WindowManager& manager);

} // namespace toolkit
