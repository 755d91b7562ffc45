#pragma once

// What an application holds for one of its list boxes: the list box's id. Destroying the
// object leaves the list box alone.
//
// List boxes come with the window manager's list box control; until that is built in,
// QV_TOOLKIT_HAS_LIST_BOXES is 0 and the list box calls are left out.

#if __has_include("toolkit/windows/ListBoxControl.h")
#define QV_TOOLKIT_HAS_LIST_BOXES 1
#else
#define QV_TOOLKIT_HAS_LIST_BOXES 0
#endif

namespace toolkit {

class WindowManager;
class WindowObject;

class ListBoxObject
{
public:
    ListBoxObject(WindowManager& manager, int id) : m_manager(manager), m_iId(id) {}

    int Id() const { return m_iId; }
#if QV_TOOLKIT_HAS_LIST_BOXES
    // Makes the window the list box's description pane: it shows the highlighted line's
    // data text from now on.
    int AttachWindow(const WindowObject& window);
#endif

private:
    [[maybe_unused]] WindowManager& m_manager;
    const int m_iId;
};

} // namespace toolkit
