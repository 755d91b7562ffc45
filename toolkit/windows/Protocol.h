#pragma once

// The window protocol of the toolkit in one place: the private message that carries
// requests to the user-interface thread, what its wParam selects, the request types
// that say what to create, and the kinds of objects the registry names.

#include "platform/Types.h"

namespace toolkit {

// Sent (never posted) to the hidden main window; the user-interface thread runs the
// request while the sender waits. The first user message plus 22.
inline constexpr platform::UINT kRequestMessage = 0x0400 + 22;
static_assert(kRequestMessage == 0x0416);

// What the request message's wParam asks for.
enum class RequestSelector : platform::WPARAM
{
    Create = 0,         // lParam: the Request to carry out
    DestroyControl = 1, // lParam: the RegistryEntry of the control
    Unused = 2,
    RunOnUiThread = 3, // lParam: window entry (events and waits)
    SuspendWaiter = 4, // lParam: window entry (events and waits)
};

// What a create request makes.
enum class RequestType : int
{
    None = 0,
    ScrollBar = 1,
    Button = 2,
    UserWindow = 4,
    Image = 5,
    ListBox = 7,
    EditBox = 8,
};

// The kind of a registry entry; an operation that wants one kind answers 0 for others.
enum class ObjectKind : int
{
    None = 0,
    ScrollBar = 1,
    Button = 2,
    Menu = 3,
    UserWindow = 4,
    Image = 5,
    ListBox = 7,
    EditBox = 8,
};

// Subtypes of user windows and images.
inline constexpr int kSubtypeOrdinaryWindow = 4;
inline constexpr int kSubtypeImage = 5;
inline constexpr int kSubtypeTextWindow = 6;

// Creation flags every control entry carries.
inline constexpr int kControlCreationFlags = 4096;

// The command id of every menu item the toolkit adds.
inline constexpr platform::UINT kMenuItemCommand = 4096;

// Class names of the toolkit's own windows.
inline constexpr const char* kMainWindowClass = "ce_VerEdiWin";
inline constexpr const char* kUserWindowClass = "ce_UserWin";
inline constexpr const char* kTextWindowClass = "ce_TesseraTextWin";

} // namespace toolkit
