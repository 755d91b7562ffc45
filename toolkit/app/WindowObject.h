#pragma once

// What an application holds for one of its windows: the window's id and a buffer for
// formatted printing. Every call forwards to the window system's operation for that id
// and answers what it answers (0, or null, for a window that is gone). Destroying the
// object leaves the window alone.

#include "platform/Types.h"
#include "toolkit/app/ListBoxObject.h"
#include "toolkit/controls/ColourList.h"
#include "toolkit/windows/UserWindow.h"
#include "toolkit/windows/WindowManager.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace toolkit {

class ButtonObject;

class WindowObject
{
public:
    // Formatted printing formats into this many bytes, the terminating zero included;
    // a longer text is cut there.
    static constexpr std::size_t kFormatBufferSize = 102'240;

    WindowObject(WindowManager& manager, int id);
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    // The object for a window just made: null for id 0; otherwise the window's drawing
    // follows its focus (drawing mode 0).
    static std::unique_ptr<WindowObject> Adopt(WindowManager& manager, int id);

    int Id() const { return m_iId; }
    WindowManager& Manager() const { return m_manager; }

    // ---- Windows and controls in this window ----
    std::unique_ptr<WindowObject> CreateChildWindow(int x, int y, int width, int height, const char* title,
                                                    const char* options);
    // Negative sizes ask for the caption's size plus that much.
    std::unique_ptr<ButtonObject> AddButton(int x, int y, int width, int height, const char* caption,
                                            const char* options);
    std::unique_ptr<ListBoxObject> AddListBox(int x, int y, int width, int height, const char* options);
    int LastControlRight() const;
    int LastControlBottom() const;
    int LastControlWidth() const;

    // ---- Text ----
    int Print(const char* text);
    // Formats with the printf conventions into the object's buffer, then prints it. Calls
    // from several threads take turns.
    int PrintFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int SetFont(const char* specification);
    int ShadowText(int x, int y, const char* text);

    // ---- Events, the mouse and the user-interface thread ----
    int WaitForEvents(const char* list);
    int WasClicked();
    // The last mouse position in client coordinates (each clears the moved flag).
    int MouseX();
    int MouseY();
    int MessageBox(const char* text, const char* caption, platform::UINT type);
    // Calls function(this window object, data) on the user-interface thread, through
    // window 1, while the caller waits. Answers 0.
    int RunOnUserInterfaceThread(WindowManager::UiFunction function, void* data);

    // ---- Handles ----
    platform::HWND WindowHandle() const;
    platform::HDC DrawingContext() const;

    // ---- Drawing ----
    int Clear(int colour, int colour2);
    int SetTextColour(ColourRef colour);
    int SetBackgroundColour(ColourRef colour);
    int SetTextBackgroundMode(int opaque);
    int SetPenPosition(int x, int y);
    int DrawRectangle(int x, int y, int width, int height, ColourRef fill, int outline);
    int AlwaysOffScreen();
    int HoldRefresh();
    int ForceRefresh();

    // ---- The window itself ----
    int Show();
    int Hide();
    int BringToFront();
    int Close();
    int SetCloseCallback(CloseCallback function, void* argument);

private:
    WindowManager& m_manager;
    const int m_iId;
    std::mutex m_formatLock;
    std::unique_ptr<char[]> m_pFormatBuffer; // under m_formatLock
};

} // namespace toolkit
