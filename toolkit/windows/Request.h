#pragma once

#include "platform/Types.h"
#include "toolkit/windows/Protocol.h"
#include "toolkit/windows/ScrollBarOptions.h"
#include "toolkit/windows/WindowOptions.h"

#include <memory>
#include <string>

namespace toolkit {

class UserWindow;
struct RegistryEntry;

// What one thread asks the user-interface thread to create. The asking thread fills
// it, sends its address with the request message and reads the answer back once the
// send returns; it lives on the asking thread's stack, so two threads that create at
// the same time never share one.
struct Request
{
    RequestType m_iType = RequestType::None;
    int m_iSubtype = 0;
    int m_iCreationFlags = 0;
    int m_iX = 0, m_iY = 0, m_iWidth = 0, m_iHeight = 0;
    std::string m_sTitle;
    std::string m_sOptions;
    std::string m_sName;

    // The window that owns (popup) or holds (child) the new one, and its entry when
    // that is a user window rather than the hidden main window.
    platform::HWND m_hParent = nullptr;
    RegistryEntry* m_pParentEntry = nullptr;

    WindowOptions m_windowOptions;
    ScrollBarOptions m_scrollBarOptions;

    // Written back by the user-interface thread.
    bool m_bCreationFailed = false;
    int m_iNewId = 0;
    UserWindow* m_pNewWindow = nullptr;

    // The window being made, between CreateWindowEx and its creation message, which
    // moves it into its registry entry. Freed with the request if creation fails.
    std::unique_ptr<UserWindow> m_pPendingWindow;

    Request();
    ~Request();
};

} // namespace toolkit
