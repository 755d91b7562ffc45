/*
 * Ties a list box to a window by passing both ids to the window manager.
 */
#include "toolkit/app/ListBoxObject.h"

#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/WindowManager.h"

namespace toolkit {

int ListBoxObject::AttachWindow(const WindowObject& window)
{
    return m_manager.AttachWindow(m_iId, window.Id());
}

} // namespace toolkit
