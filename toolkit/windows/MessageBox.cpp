// The message box through the platform's dialog. Kept apart from the other event code
// so that a program links the dialog only when it shows message boxes.

#include "platform/User.h"
#include "toolkit/windows/WindowManager.h"

namespace toolkit {

int WindowManager::MessageBox(int id, const char* text, const char* caption, platform::UINT type)
{
    return MessageBoxWith(&platform::MessageBoxA, id, text, caption, type);
}

} // namespace toolkit
