// The toolkit's edit box: creation on the user-interface thread, the subclass procedure
// that logs every message and runs the character filter, and the operations by id.

#include "toolkit/windows/EditBoxControl.h"

#include "platform/User.h"
#include "toolkit/controls/Options.h"
#include "toolkit/windows/MessageNames.h"
#include "toolkit/windows/Request.h"
#include "toolkit/windows/WindowManager.h"

#include <algorithm>
#include <limits>
#include <new>

namespace toolkit {

using namespace platform;

void ReadEditBoxOptions(const char* options, EditBoxData& editBox)
{
    editBox.m_bHide = HasHideOption(options);
    editBox.m_bMultiLine = HasOption(options, "multiline");
    editBox.m_bStartGroup = HasOption(options, "startgroup");
    editBox.m_bEndGroup = HasOption(options, "endgroup");
}

namespace {

// An edit box entry of that id, or null.
RegistryEntry* EditBoxEntry(const ObjectRegistry& registry, int id)
{
    RegistryEntry* entry = registry.Lookup(id, ObjectKind::EditBox);
    return entry && entry->m_pEditBox ? entry : nullptr;
}

} // namespace

// ---- Creation ----

int WindowManager::CreateEditBox(int windowId, int x, int y, int width, int height, const char* options)
{
    // Only a user window can own an edit box: an unknown id, or an entry of any other kind,
    // answers 0 and nothing is created.
    RegistryEntry* owner = m_registry.Lookup(windowId, ObjectKind::UserWindow);
    if (!owner || !owner->m_pUserWindow)
        return 0;
    Request request;
    // Width and height are clamped to the range 0 to kMaxExtent, so a width of -5 becomes 0. The
    // position is passed through unchanged.
    FillControlRequest(request, RequestType::EditBox, *owner, x, y, std::clamp(width, 0, kMaxExtent),
                       std::clamp(height, 0, kMaxExtent), options);
    request.m_sName = ControlName(options).value_or("");
    // A zero id skips the lookup below and is returned as the failure answer.
    const int id = SendCreation(request);
    if (RegistryEntry* entry = id ? Lookup(id) : nullptr)
        SetForegroundWindow(entry->m_hWnd);
    return id;
}

void WindowManager::MakeEditBox(Request& request)
{
    // The parent entry must still hold its user window. Otherwise the request is only marked
    // failed and nothing is built.
    UserWindow* owner = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    if (!owner)
    {
        request.m_bCreationFailed = true;
        return;
    }
    // The entry and its edit box data are built first, so that the options can decide the window
    // style before the control exists.
    auto entry = std::make_unique<RegistryEntry>();
    entry->m_pEditBox = std::make_unique<EditBoxData>();
    EditBoxData& editBox = *entry->m_pEditBox;
    ReadEditBoxOptions(request.m_sOptions.c_str(), editBox);

    // Auto vertical scroll and tab stop are always set. A box with the hide option is created
    // without WS_VISIBLE and stays hidden until ShowEditBox.
    DWORD style = WS_CHILD | ES_AUTOVSCROLL | WS_TABSTOP;
    if (editBox.m_bMultiLine)
        style |= ES_MULTILINE;
    if (!editBox.m_bHide)
        style |= WS_VISIBLE;
    if (editBox.m_bStartGroup)
        style |= WS_GROUP;
    HWND control = CreateWindowExA(WS_EX_CLIENTEDGE, WindowSystem::kEditBoxClass, "", style, request.m_iX,
                                   request.m_iY, request.m_iWidth, request.m_iHeight, request.m_hParent,
                                   nullptr, m_pSystem->Instance(), nullptr);
    // When creation fails, the unique_ptr frees the unfinished entry, so nothing is registered.
    if (!control)
    {
        request.m_bCreationFailed = true;
        return;
    }
    editBox.m_hOwnerWindow = request.m_hParent;
    SetLastControl(request.m_iX, request.m_iY, request.m_iWidth, request.m_iHeight);

    entry->m_iKind = ObjectKind::EditBox;
    entry->m_iCreationFlags = request.m_iCreationFlags;
    entry->m_sName = request.m_sName;
    entry->m_hWnd = control;
    entry->m_pOwner = owner;
    entry->m_iX = request.m_iX;
    entry->m_iY = request.m_iY;
    entry->m_iWidth = request.m_iWidth;
    entry->m_iHeight = request.m_iHeight;
    entry->m_bHidden = editBox.m_bHide;
    entry->m_sOptions = request.m_sOptions;
    // Append takes ownership of the entry, and the new id travels back to the caller in the
    // request.
    request.m_iNewId = m_registry.Append(std::move(entry)).Id();
}

// ---- The subclass procedure ----

LRESULT WindowManager::EditBoxMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The log line comes before any filtering, so it covers every message, including characters
    // the filter swallows.
    if (DiagnosticsWanted())
        Diagnostic("{magenta}{italic}EditBox Message{/}{/} = " + MessageNameOf(message));
    if (message == WM_CHAR)
    {
        RegistryEntry* entry = m_registry.LookupByHandle(hwnd);
        if (entry && entry->m_iKind == ObjectKind::EditBox && entry->m_pEditBox)
        {
            EditBoxData& editBox = *entry->m_pEditBox;
            if (CharacterFilter filter = editBox.m_pFilter.load(std::memory_order_acquire))
            {
                // The filter gets the addresses of this call's own wParam and lParam, so any
                // change it makes reaches the base procedure below. A non-zero answer returns 1
                // without calling the base procedure, and the control never sees the character.
                if (filter(editBox.m_pFilterContext.load(std::memory_order_acquire), &wParam, &lParam,
                           editBox.m_pFilterExtra.load(std::memory_order_acquire)) != 0)
                    return 1;
            }
        }
    }
    // Without a stored base procedure of the system edit class, the message falls back to the
    // default window procedure.
    const WNDPROC base = m_pSystem->BaseEditProcedure();
    return base ? CallWindowProcA(base, hwnd, message, wParam, lParam)
                : DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- Operations by id ----

int WindowManager::SetCharacterFilter(int id, CharacterFilter filter, void* context, void* extra)
{
    RegistryEntry* entry = EditBoxEntry(m_registry, id);
    if (!entry)
        return 0;
    EditBoxData& editBox = *entry->m_pEditBox;
    // The filter goes last: the user-interface thread never calls it with the old context.
    editBox.m_pFilter.store(nullptr, std::memory_order_release);
    editBox.m_pFilterContext.store(context, std::memory_order_release);
    editBox.m_pFilterExtra.store(extra, std::memory_order_release);
    editBox.m_pFilter.store(filter, std::memory_order_release);
    return 1;
}

int WindowManager::ShowEditBox(int id)
{
    RegistryEntry* entry = EditBoxEntry(m_registry, id);
    if (!entry)
        return 0;
    // Showing is the only operation here that goes through the user-interface thread. Setting and
    // reading text call the control from the caller's thread.
    RunOnUiThread([&] { platform::ShowWindow(entry->m_hWnd, SW_SHOW); });
    return 1;
}

int WindowManager::ClearEditBox(int id)
{
    return SetEditText(id, "");
}

int WindowManager::SetEditText(int id, const char* text)
{
    RegistryEntry* entry = EditBoxEntry(m_registry, id);
    if (!entry)
        return 0;
    // A null text clears the box, just like ClearEditBox.
    SetWindowTextA(entry->m_hWnd, text ? text : "");
    return 1;
}

int WindowManager::EditTextLength(int id)
{
    RegistryEntry* entry = EditBoxEntry(m_registry, id);
    // An unknown id answers 0, the same as an empty box.
    return entry ? GetWindowTextLengthA(entry->m_hWnd) : 0;
}

char* WindowManager::GetEditText(int id, char* buffer, int size)
{
    RegistryEntry* entry = EditBoxEntry(m_registry, id);
    if (!entry)
        return nullptr;
    // With a caller buffer, room is size plus one: a size of 10 gives 11. A negative size gives 1,
    // which leaves room for the zero only. The largest int is kept as it is, so that adding one
    // cannot overflow.
    if (buffer)
    {
        // The buffer holds size characters and the zero.
        const int room = size < 0 ? 1 : (size == std::numeric_limits<int>::max() ? size : size + 1);
        // The zero is written first, so the buffer holds an empty string even when nothing is
        // copied.
        buffer[0] = '\0';
        GetWindowTextA(entry->m_hWnd, buffer, room);
        return buffer;
    }
    EditBoxData& editBox = *entry->m_pEditBox;
    // The previous buffer is freed before the new one is made, so a pointer from an earlier call
    // becomes invalid here.
    editBox.m_pTextBuffer.reset();
    const int length = GetWindowTextLengthA(entry->m_hWnd);
    // If the allocation fails, the answer is null and no buffer is kept.
    editBox.m_pTextBuffer.reset(new (std::nothrow) char[static_cast<std::size_t>(length) + 1]);
    if (!editBox.m_pTextBuffer)
        return nullptr;
    editBox.m_pTextBuffer[0] = '\0';
    // If the text grows between the length query and the copy, GetWindowTextA truncates it to fit
    // length plus one.
    GetWindowTextA(entry->m_hWnd, editBox.m_pTextBuffer.get(), length + 1);
    return editBox.m_pTextBuffer.get();
}

} // namespace toolkit
