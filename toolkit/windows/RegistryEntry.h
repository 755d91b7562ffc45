#pragma once

#include "platform/Types.h"
#include "toolkit/windows/Protocol.h"

#include <atomic>
#include <memory>
#include <string>

namespace toolkit {

class UserWindow;
struct ButtonData;
struct EditBoxData;
struct ListBoxData;

// What the registry knows about one object it has named. Entries are linked in
// creation order and never unlinked: removing an object only clears its alive flag,
// so ids are never reused and a lookup from any thread never meets freed memory.
struct RegistryEntry
{
    std::atomic<RegistryEntry*> m_pNext{nullptr};
    RegistryEntry* m_pPrevious = nullptr;

    std::string m_sName; // controls: the "name=" option, else empty
    std::atomic<bool> m_bAlive{false};
    int m_iIndex = 0; // 0-based; the id is m_iIndex + 1
    int m_iSubtype = 0;
    ObjectKind m_iKind = ObjectKind::None;
    int m_iCreationFlags = 0;
    UserWindow* m_pOwner = nullptr; // the user window a control or child belongs to
    platform::HWND m_hWnd = nullptr;
    int m_iX = 0, m_iY = 0, m_iWidth = 0, m_iHeight = 0;
    bool m_bHidden = false;
    std::string m_sTitle;
    std::string m_sOptions;

    // The object itself, by kind. User windows and images are owned by the entry and
    // outlive their Win32 window, so that a stale lookup reads a dead object, not freed
    // memory; they are freed with the registry.
    std::unique_ptr<UserWindow> m_pUserWindow;
    platform::HMENU m_hMenu = nullptr;

    // List boxes: the line last highlighted or double-clicked, and whether one was
    // double-clicked (chosen). Written by the window procedure, read by workers.
    std::atomic<int> m_iListSelection{-1};
    std::atomic<bool> m_bListChosen{false};

    // Buttons: their own data. Any entry: the text and face colours that buttons draw
    // with (Set text colour, Set face colour).
    std::unique_ptr<ButtonData> m_pButton;
    std::atomic<platform::COLORREF> m_rgbControlText{0};
    std::atomic<platform::COLORREF> m_rgbControlFace{0};

    // Edit boxes and list boxes: their own data.
    std::unique_ptr<EditBoxData> m_pEditBox;
    std::unique_ptr<ListBoxData> m_pListBox;

    int Id() const { return m_iIndex + 1; }
    bool IsAlive() const { return m_bAlive.load(std::memory_order_acquire); }

    RegistryEntry();
    ~RegistryEntry();
};

} // namespace toolkit
