// The toolkit's list box: creation on the user-interface thread, the owner's handling of
// its notifications and colours, the description pane, and the operations by id.
//
// The data list is touched on the user-interface thread only: the operations that change
// it run there, beside the control they change, so the owner's highlight handling never
// meets a list being freed. The stored selection is the one field shared with workers.

#include "toolkit/windows/ListBoxControl.h"

#include "platform/Gdi.h"
#include "platform/User.h"
#include "toolkit/controls/Events.h"
#include "toolkit/controls/Options.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/Request.h"
#include "toolkit/windows/WindowManager.h"

#include <algorithm>

namespace toolkit {

using namespace platform;

ListBoxData::~ListBoxData()
{
    // Destroying the data frees its brush and font, so any path that drops a ListBoxData, a failed
    // creation included, lets them go here.
    ReleaseObjects();
}

void ListBoxData::ReleaseObjects()
{
    if (m_hBackgroundBrush)
        DeleteObject(m_hBackgroundBrush);
    if (m_hFont)
        DeleteObject(m_hFont);
    // Clearing the handles after deletion lets the destructor run after an explicit ReleaseObjects
    // without deleting the same objects a second time.
    m_hBackgroundBrush = nullptr;
    m_hFont = nullptr;
}

void ReadListBoxOptions(const char* options, ListBoxData& listBox)
{
    // Every flag is set or cleared from this string alone, so reading options again replaces all
    // earlier values; the colour option is matched as spelled, "defaultColors".
    listBox.m_bSunken = HasOption(options, "sunken");
    listBox.m_bNoScrollBar = HasOption(options, "noscrollbar");
    listBox.m_bDefaultFont = HasOption(options, "defaultfont");
    listBox.m_bDefaultColours = HasOption(options, "defaultColors");
}

DWORD ListBoxStyle(const ListBoxData& listBox)
{
    // LBS_NOTIFY makes the control send LBN_SELCHANGE and LBN_DBLCLK to its owner, which
    // ListBoxCommand depends on; without LBS_SORT, added strings keep their adding order.
    DWORD style = WS_CHILD | WS_VISIBLE | LBS_NOTIFY;
    // Whoever writes "noscrollbar" means it: the list scrolls by keys and wheel only.
    if (!listBox.m_bNoScrollBar)
        style |= WS_VSCROLL;
    // "sunken" swaps the plain border for the client edge from ListBoxExtendedStyle; for example
    // "sunken noscrollbar" gives only WS_CHILD, WS_VISIBLE and LBS_NOTIFY here.
    if (!listBox.m_bSunken)
        style |= WS_BORDER;
    return style;
}

DWORD ListBoxExtendedStyle(const ListBoxData& listBox)
{
    return listBox.m_bSunken ? WS_EX_CLIENTEDGE : 0;
}

namespace {

// A list box entry of that id, or null.
RegistryEntry* ListBoxEntry(const ObjectRegistry& registry, int id)
{
    RegistryEntry* entry = registry.Lookup(id, ObjectKind::ListBox);
    // An entry of the list box kind without its data counts as absent, so callers can use
    // m_pListBox without checking it again.
    return entry && entry->m_pListBox ? entry : nullptr;
}

HFONT CopyFont(HFONT font)
{
    LOGFONTA description{};
    if (!font || GetObjectA(font, sizeof description, &description) == 0)
        return nullptr;
    // A new font built from the same description gives the list box its own handle, which
    // ReleaseObjects can delete while the system's font stays.
    return CreateFontIndirectA(&description);
}

} // namespace

// ---- Creation ----

int WindowManager::CreateListBox(int windowId, int x, int y, int width, int height, const char* options)
{
    // The list box must go into a user window; any other id, or an unknown one, answers 0.
    RegistryEntry* owner = m_registry.Lookup(windowId, ObjectKind::UserWindow);
    if (!owner || !owner->m_pUserWindow)
        return 0;
    Request request;
    // Width and height are clamped to 0 through kMaxExtent before the request is built; a width of
    // -5 becomes 0.
    FillControlRequest(request, RequestType::ListBox, *owner, x, y, std::clamp(width, 0, kMaxExtent),
                       std::clamp(height, 0, kMaxExtent), options);
    SetLastControl(request.m_iX, request.m_iY, request.m_iWidth, request.m_iHeight);
    return SendCreation(request);
}

void WindowManager::MakeListBox(Request& request)
{
    UserWindow* owner = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    // A request without a user-window parent fails before anything is made.
    if (!owner)
    {
        request.m_bCreationFailed = true;
        return;
    }
    // The entry is built apart and appended only after the control exists, so a failed creation
    // leaves the registry unchanged.
    auto entry = std::make_unique<RegistryEntry>();
    entry->m_pListBox = std::make_unique<ListBoxData>();
    ListBoxData& listBox = *entry->m_pListBox;
    ReadListBoxOptions(request.m_sOptions.c_str(), listBox);
    listBox.m_rgbBackground = owner->m_rgbBackground;
    listBox.m_rgbText = owner->m_rgbText;
    // With "defaultColors" no brush is made, and ListBoxColours answers false before it would hand
    // one out.
    if (!listBox.m_bDefaultColours)
        listBox.m_hBackgroundBrush = CreateSolidBrush(listBox.m_rgbBackground);

    // The fixed control id is what the owner's WM_COMMAND carries in its low word, and what
    // AttachWindow puts in its own WM_COMMAND.
    HWND control = CreateWindowExA(
        ListBoxExtendedStyle(listBox), "ListBox", kListBoxWindowText, ListBoxStyle(listBox), request.m_iX,
        request.m_iY, request.m_iWidth, request.m_iHeight, request.m_hParent,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListBoxControlId)), m_pSystem->Instance(), nullptr);
    if (!control)
    {
        request.m_bCreationFailed = true;
        return; // the brush goes with the data
    }
    if (!listBox.m_bDefaultFont)
    {
        listBox.m_hFont = CopyFont(m_pSystem->ListBoxFont());
        // When the copy fails the control keeps its own font; the font set here stays owned by the
        // data until ReleaseObjects.
        if (listBox.m_hFont)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(listBox.m_hFont), TRUE);
    }

    entry->m_iKind = ObjectKind::ListBox;
    entry->m_iCreationFlags = request.m_iCreationFlags;
    entry->m_hWnd = control;
    entry->m_pOwner = owner;
    entry->m_iX = request.m_iX;
    entry->m_iY = request.m_iY;
    entry->m_iWidth = request.m_iWidth;
    entry->m_iHeight = request.m_iHeight;
    entry->m_sOptions = request.m_sOptions;
    // The registry takes ownership here, and the caller learns the new id through the request.
    RegistryEntry& appended = m_registry.Append(std::move(entry));
    request.m_iNewId = appended.Id();

    platform::SetFocus(control);
    // On a new, empty list this selects nothing; the stored selection starts at -1 so
    // HasListSelection answers 0 until the user acts.
    SendMessageA(control, LB_SETCURSEL, 0, 0);
    appended.m_iListSelection.store(-1, std::memory_order_release);
}

// ---- The owner's side ----

void WindowManager::ListBoxCommand(UserWindow& owner, RegistryEntry& entry, WORD notification)
{
    HWND control = entry.m_hWnd;
    if (notification == LBN_DBLCLK)
    {
        // LB_GETCURSEL answers -1 when no line is selected, so -1 can be stored here.
        const int selection = static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
        Diagnostic("Selected list Item = " + std::to_string(selection));
        entry.m_iListSelection.store(selection, std::memory_order_release);
        entry.m_bListChosen.store(true, std::memory_order_release);
        // The selection and the chosen flag are stored before the event goes out, so a handler of
        // the event reads this double click's values.
        DeliverEvent(kEventListBox, owner.m_hWnd);
        return;
    }
    if (notification != LBN_SELCHANGE)
        return;
    const int selection = static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
    // A highlight stores the selection but not the chosen flag; ListSelection then reads it as
    // well.
    entry.m_iListSelection.store(selection, std::memory_order_release);
    Diagnostic("Highlighted list Item = " + std::to_string(selection));
    if (!entry.m_pListBox)
        return;
    const ListBoxData& listBox = *entry.m_pListBox;
    const int pane = listBox.m_iAttachedWindow.load(std::memory_order_acquire);
    // Nothing happens without an attached pane, without a selection, or past the data list; a
    // selection of 3 with three nodes returns here.
    if (pane == 0 || selection < 0 || selection >= static_cast<int>(listBox.m_dataList.size()))
        return;
    const std::optional<std::string>& text = listBox.m_dataList[static_cast<std::size_t>(selection)];
    if (!text)
        return; // a line without data text leaves the pane as it was
    Clear(*this, pane, -1, -1);
    Print(*this, pane, (*text + "\n").c_str());
    // The pane is held (AttachWindow): only a forced refresh reaches the screen.
    ForceRefresh(pane);
}

bool WindowManager::ListBoxColours(HDC dc, HWND control, LRESULT* brush)
{
    // Any control that is not a list box with its own colours answers false, and the brush is left
    // unset.
    RegistryEntry* entry = m_registry.LookupByHandle(control);
    if (!entry || entry->m_iKind != ObjectKind::ListBox || !entry->m_pListBox ||
        entry->m_pListBox->m_bDefaultColours)
        return false;
    const ListBoxData& listBox = *entry->m_pListBox;
    Diagnostic("@ CTLCOLOR");
    SetTextColor(dc, listBox.m_rgbText);
    SetBkColor(dc, listBox.m_rgbBackground);
    *brush = reinterpret_cast<LRESULT>(listBox.m_hBackgroundBrush);
    return true;
}

// ---- Operations by id ----

int WindowManager::AddString(int id, const char* text, const char* dataText)
{
    RegistryEntry* entry = ListBoxEntry(m_registry, id);
    if (!entry)
        return 0;
    // A null data text leaves the node empty, which ListBoxCommand treats as leaving the pane
    // unchanged.
    std::optional<std::string> data;
    if (dataText)
        data = dataText;
    // The lambda captures text, data and entry by reference, so it relies on RunOnUiThread
    // finishing it before this method returns.
    RunOnUiThread([&] {
        ListBoxData& listBox = *entry->m_pListBox;
        // The count after this add; the first string ever added gives 1.
        const int count = listBox.m_iCount.fetch_add(1, std::memory_order_acq_rel) + 1;
        SendMessageA(entry->m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
        // The node is pushed right after its string, so node i belongs to line i; ListBoxCommand
        // indexes the data list with the control's selection.
        listBox.m_dataList.push_back(std::move(data));
        if (count == 1)
            SendMessageA(entry->m_hWnd, LB_SETCURSEL, 0, 0);
    });
    return 1;
}

int WindowManager::ClearList(int id)
{
    RegistryEntry* entry = ListBoxEntry(m_registry, id);
    if (!entry)
        return 0;
    RunOnUiThread([&] {
        // The control and the data list are emptied together, so line and node indices stay in
        // step.
        SendMessageA(entry->m_hWnd, LB_RESETCONTENT, 0, 0);
        entry->m_pListBox->m_dataList.clear();
        SendMessageA(entry->m_hWnd, LB_SETCURSEL, 0, 0);
    });
    return 1;
}

int WindowManager::ListSelection(int id)
{
    RegistryEntry* entry = ListBoxEntry(m_registry, id);
    // Exchanging with -1 consumes the selection: a second call answers -1 until the user selects
    // again.
    return entry ? entry->m_iListSelection.exchange(-1, std::memory_order_acq_rel) : -1;
}

int WindowManager::HasListSelection(int id) const
{
    RegistryEntry* entry = ListBoxEntry(m_registry, id);
    // Unlike ListSelection, this only looks, so the stored selection stays.
    return entry && entry->m_iListSelection.load(std::memory_order_acquire) >= 0 ? 1 : 0;
}

int WindowManager::SelectListLine(int id, int index)
{
    RegistryEntry* entry = ListBoxEntry(m_registry, id);
    if (!entry)
        return 0;
    // LB_SETCURSEL sends no LBN_SELCHANGE, so neither the stored selection nor an attached pane
    // follows this change.
    SendMessageA(entry->m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return 1;
}

int WindowManager::IsListBox(int id) const
{
    return ListBoxEntry(m_registry, id) ? 1 : 0;
}

int WindowManager::AttachWindow(int listBoxId, int windowId)
{
    RegistryEntry* entry = ListBoxEntry(m_registry, listBoxId);
    // Both the list box and the pane window must exist, or nothing is attached.
    if (!entry || !LookupUserWindow(windowId))
        return 0;
    // The pane draws off screen with refresh held, so ListBoxCommand's Clear and Print show up
    // only at its ForceRefresh.
    SetDrawingMode(windowId, DrawingMode::AlwaysOffScreen);
    HoldRefresh(windowId);
    // The pane id is stored before the WM_COMMAND below, so the owner's handling finds it.
    entry->m_pListBox->m_iAttachedWindow.store(windowId, std::memory_order_release);
    // The pane shows the current line at once.
    if (entry->m_pOwner)
        SendMessageA(entry->m_pOwner->m_hWnd, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(kListBoxControlId), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(entry->m_hWnd));
    return 1;
}

} // namespace toolkit
