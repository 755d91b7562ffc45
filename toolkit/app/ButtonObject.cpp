/*
 * Answers a button object's press query by handing its id to the window manager.
 */
#include "toolkit/app/ButtonObject.h"

#include "toolkit/windows/WindowManager.h"

namespace toolkit {

int ButtonObject::WasPressed()
{
    return m_manager.WasPressed(m_iId);
}

} // namespace toolkit
