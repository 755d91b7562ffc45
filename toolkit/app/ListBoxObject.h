#pragma once

// What an application holds for one of its list boxes: the list box's id. Destroying the
// object leaves the list box alone.

namespace toolkit {

class WindowManager;
class WindowObject;

class ListBoxObject
{
public:
    ListBoxObject(WindowManager& manager, int id) : m_manager(manager), m_iId(id) {}

    int Id() const { return m_iId; }
    // Makes the window the list box's description pane: it shows the highlighted line's
    // data text from now on.
    int AttachWindow(const WindowObject& window);

private:
    WindowManager& m_manager;
    const int m_iId;
};

} // namespace toolkit
