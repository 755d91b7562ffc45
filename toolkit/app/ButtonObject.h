#pragma once

// What an application holds for one of its buttons: the button's id. Destroying the
// object leaves the button alone.

namespace toolkit {

class WindowManager;

class ButtonObject
{
public:
    ButtonObject(WindowManager& manager, int id) : m_manager(manager), m_iId(id) {}

    int Id() const { return m_iId; }
    // Whether the button was pressed since the last look; the flag is cleared.
    int WasPressed();

private:
    WindowManager& m_manager;
    const int m_iId;
};

} // namespace toolkit
