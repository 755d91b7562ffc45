/*
 * Wraps one window id and forwards each call to the window manager or the drawing helpers for that
 * id. New windows come through Adopt, which rejects id 0 and sets the drawing mode before
 * wrapping. Child windows go through the application's MakeWindow, so the process-wide
 * first-window rule applies to them too. Formatted printing alone keeps state: a per-object buffer
 * guarded by a mutex.
 */
#include "toolkit/app/WindowObject.h"

#include "toolkit/app/ButtonObject.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/RegistryEntry.h"

#include <cstdarg>
#include <cstdio>

namespace toolkit {

WindowObject::WindowObject(WindowManager& manager, int id)
    : m_manager(manager), m_iId(id), m_pFormatBuffer(std::make_unique<char[]>(kFormatBufferSize))
{}

std::unique_ptr<WindowObject> WindowObject::Adopt(WindowManager& manager, int id)
{
    // Id 0 is the window manager's failure answer, so no object is made and the caller sees null.
    if (id == 0)
        return nullptr;
    // The mode is set before the object exists, so every window object starts with drawing that
    // follows focus.
    manager.SetDrawingMode(id, DrawingMode::FollowFocus);
    return std::make_unique<WindowObject>(manager, id);
}

std::unique_ptr<WindowObject> WindowObject::CreateChildWindow(int x, int y, int width, int height,
                                                              const char* title, const char* options)
{
    // Goes through MakeWindow rather than the manager directly: while the process has no frame
    // window yet, this call makes the frame, or waits for it, instead of a child of this window.
    return ToolkitApplication::MakeWindow(m_manager, m_iId, x, y, width, height, title, options);
}

std::unique_ptr<ButtonObject> WindowObject::AddButton(int x, int y, int width, int height,
                                                      const char* caption, const char* options)
{
    const int id = m_manager.CreateButton(m_iId, x, y, width, height, caption, options);
    return id != 0 ? std::make_unique<ButtonObject>(m_manager, id) : nullptr;
}

std::unique_ptr<ListBoxObject> WindowObject::AddListBox(int x, int y, int width, int height,
                                                        const char* options)
{
    const int id = m_manager.CreateListBox(m_iId, x, y, width, height, options);
    return id != 0 ? std::make_unique<ListBoxObject>(m_manager, id) : nullptr;
}

int WindowObject::PrintFormatted(const char* format, ...)
{
    // A null format prints as a null text, leaving the outcome to Print; the buffer and lock are
    // not touched.
    if (!format)
        return Print(nullptr);
    // The lock covers formatting and printing both, since Print reads the shared buffer.
    std::lock_guard lock(m_formatLock);
    va_list arguments;
    va_start(arguments, format);
    // Bounded by the buffer: a longer text is cut, never written past it.
    const int length = std::vsnprintf(m_pFormatBuffer.get(), kFormatBufferSize, format, arguments);
    va_end(arguments);
    // vsnprintf answers negative on an encoding error, leaving the buffer contents unspecified, so
    // an empty text is printed instead.
    if (length < 0)
        m_pFormatBuffer[0] = '\0';
    return Print(m_pFormatBuffer.get());
}

int WindowObject::RunOnUserInterfaceThread(WindowManager::UiFunction function, void* data)
{
    // Always goes through window 1, whatever this object's id, passing this object as the
    // function's first argument.
    return m_manager.RunOnUserInterfaceThread(ToolkitApplication::kFirstWindowId, function, this, data);
}

platform::HWND WindowObject::WindowHandle() const
{
    // Only a user-window entry counts; an id that names another kind of object, or nothing, gives
    // null.
    const RegistryEntry* entry = m_manager.Registry().Lookup(m_iId, ObjectKind::UserWindow);
    return entry ? entry->m_hWnd : nullptr;
}

int WindowObject::MouseX()
{
    int x = 0;
    // The other coordinate's pointer is null; x stays 0 if the manager does not fill it.
    m_manager.MousePosition(m_iId, &x, nullptr);
    return x;
}

int WindowObject::MouseY()
{
    int y = 0;
    m_manager.MousePosition(m_iId, nullptr, &y);
    return y;
}

// The calls that only forward.
int WindowObject::LastControlRight() const
{
    return m_manager.LastControlRight();
}

int WindowObject::LastControlBottom() const
{
    return m_manager.LastControlBottom();
}

int WindowObject::LastControlWidth() const
{
    return m_manager.LastControlWidth();
}

int WindowObject::Print(const char* text)
{
    return toolkit::Print(m_manager, m_iId, text);
}

int WindowObject::SetFont(const char* specification)
{
    return toolkit::SetFont(m_manager, m_iId, specification);
}

int WindowObject::ShadowText(int x, int y, const char* text)
{
    return toolkit::ShadowText(m_manager, m_iId, x, y, text);
}

int WindowObject::WaitForEvents(const char* list)
{
    return m_manager.WaitForEvents(m_iId, list);
}

int WindowObject::WasClicked()
{
    return m_manager.WasClicked(m_iId);
}

int WindowObject::MessageBox(const char* text, const char* caption, platform::UINT type)
{
    return m_manager.MessageBox(m_iId, text, caption, type);
}

platform::HDC WindowObject::DrawingContext() const
{
    return m_manager.DrawingContext(m_iId);
}

int WindowObject::Clear(int colour, int colour2)
{
    return toolkit::Clear(m_manager, m_iId, colour, colour2);
}

int WindowObject::SetTextColour(ColourRef colour)
{
    // The third argument picks which colour is set: 0 here for the text, 1 below for the
    // background.
    return SetColour(m_manager, m_iId, 0, colour);
}

int WindowObject::SetBackgroundColour(ColourRef colour)
{
    return SetColour(m_manager, m_iId, 1, colour);
}

int WindowObject::SetTextBackgroundMode(int opaque)
{
    return toolkit::SetTextBackgroundMode(m_manager, m_iId, opaque);
}

int WindowObject::SetPenPosition(int x, int y)
{
    return toolkit::SetPenPosition(m_manager, m_iId, x, y);
}

int WindowObject::DrawRectangle(int x, int y, int width, int height, ColourRef fill, int outline)
{
    return toolkit::DrawRectangle(m_manager, m_iId, x, y, width, height, fill, outline);
}

int WindowObject::AlwaysOffScreen()
{
    return m_manager.SetDrawingMode(m_iId, DrawingMode::AlwaysOffScreen);
}

int WindowObject::HoldRefresh()
{
    return m_manager.HoldRefresh(m_iId);
}

int WindowObject::ForceRefresh()
{
    return m_manager.ForceRefresh(m_iId);
}

int WindowObject::Show()
{
    return m_manager.ShowWindow(m_iId);
}

int WindowObject::Hide()
{
    return m_manager.HideWindow(m_iId);
}

int WindowObject::BringToFront()
{
    return m_manager.BringToFront(m_iId);
}

int WindowObject::Close()
{
    return m_manager.CloseWindow(m_iId);
}

int WindowObject::SetCloseCallback(CloseCallback function, void* argument)
{
    return toolkit::SetCloseCallback(m_manager, m_iId, function, argument);
}

} // namespace toolkit
