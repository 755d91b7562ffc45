// Creating windows, images and scroll bars: the asking thread's side fills a request
// and sends it; the user-interface thread's side makes the object and registers it.

#include "toolkit/windows/WindowManager.h"

#include "platform/Gdi.h"
#include "platform/User.h"
#include "toolkit/windows/Request.h"
#include "toolkit/windows/TextWindowOperations.h"
#include "toolkit/windows/WindowStyle.h"

#include <algorithm>

namespace toolkit {

using namespace platform;

namespace {

// Limits a size to 0 through kMaxExtent, so -10 becomes 0. Only the hidden main window's size
// passes through here.
int ClampExtent(int extent)
{
    return std::clamp(extent, 0, WindowManager::kMaxExtent);
}

} // namespace

int WindowManager::OpenFrame(int x, int y, int width, int height, const char* title, const char* text)
{
    // Only one frame per manager: returns 0 once a main window exists. The main window is made
    // first because requests are carried out on it, and a window created with parent id 0 is
    // placed under it.
    if (MainWindow())
        return 0;
    // The hidden main window carries out the requests; it is never shown.
    const DWORD style = WS_POPUPWINDOW | WS_DLGFRAME | WS_THICKFRAME | WS_CLIPCHILDREN;
    // The size is clamped, but x and y pass through unchanged. The parent is the application
    // window.
    HWND main = CreateWindowExA(0, WindowSystem::kRequestWindowClass, title ? title : "", style, x, y,
                                ClampExtent(width), ClampExtent(height), m_pSystem->ApplicationWindow(),
                                nullptr, m_pSystem->Instance(), nullptr);
    if (!main)
        return 0;

    // The caller's text is appended to fixed options. For example, "hidden" gives "initial border
    // title,hidden".
    const std::string options = std::string("initial border title,") + (text ? text : "");
    const int id = CreateWindow(0, x, y, width, height, title, options.c_str());
    if (id == 0)
        return 0;
    m_pMainUserWindow.store(LookupUserWindow(id), std::memory_order_release);
    m_iCurrentWindow.store(id, std::memory_order_release);
    // From now on the window system draws on its main window.
    m_hMainDrawingTarget.store(m_hMainScreen, std::memory_order_release);
    m_bMainOffScreen.store(false, std::memory_order_release);
    return id;
}

// Returns 0 when the current window id names no user window. Otherwise that window becomes the
// parent.
int WindowManager::CreateChildOfCurrent(int x, int y, int width, int height, const char* title,
                                        const char* options)
{
    const int current = CurrentWindow();
    if (!LookupUserWindow(current))
        return 0;
    return CreateWindow(current, x, y, width, height, title, options);
}

// Parent id 0 means the main window is the parent, and an unknown id returns 0. Sizes over
// kMaxExtent are refused, while negative sizes become 0, unlike CreateImage, which refuses both.
int WindowManager::CreateWindow(int parentId, int x, int y, int width, int height, const char* title,
                                const char* options)
{
    RegistryEntry* parent = nullptr;
    if (parentId != 0)
    {
        parent = m_registry.Lookup(parentId, ObjectKind::UserWindow);
        if (!parent)
            return 0;
    }
    if (width > kMaxExtent || height > kMaxExtent)
        return 0;

    Request request;
    request.m_windowOptions = WindowOptions::Parse(options);
    request.m_hParent = parent ? parent->m_hWnd : MainWindow();
    request.m_pParentEntry = parent;
    request.m_iType = RequestType::UserWindow;
    request.m_iSubtype = 0;
    request.m_iX = x;
    request.m_iY = y;
    request.m_iWidth = std::max(width, 0);
    request.m_iHeight = std::max(height, 0);
    request.m_sTitle = title ? title : "";
    request.m_sOptions = options ? options : "";

    // The window system's own drawing stays off the screen while windows come and go.
    KillMainFocus();
    // The request is passed by address, so the m_bCreationFailed, m_pNewWindow and m_iNewId read
    // afterwards are the values CarryOut filled in.
    if (!SendRequest(RequestSelector::Create, reinterpret_cast<LPARAM>(&request)) ||
        request.m_bCreationFailed)
    {
        if (!request.m_windowOptions.m_bHidden)
            SetMainFocus();
        return 0;
    }

    // The registry entry owns this window. The options are copied into locals because the lambda
    // captures by reference.
    UserWindow* window = request.m_pNewWindow;
    const bool hidden = request.m_windowOptions.m_bHidden;
    const bool titleBar = request.m_windowOptions.m_bTitleBar;
    RunOnUiThread([&] {
        if (!hidden)
            platform::ShowWindow(window->m_hWnd, SW_SHOW);
        // Sends WM_PAINT directly instead of invalidating, so the first paint happens inside this
        // call.
        SendMessageA(window->m_hWnd, WM_PAINT, 0, 0);
        if (!hidden && titleBar)
            SetWindowPos(window->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Its move message came while it was still hidden, when every window counts as
        // covered: now that it shows, it starts in focus mode unless it really is covered.
        if (!hidden)
            SetFocus(*window);
    });
    return request.m_iNewId;
}

int WindowManager::CreateImage(int width, int height)
{
    // Refuses any zero, negative or oversized dimension.
    if (width <= 0 || height <= 0 || width > kMaxExtent || height > kMaxExtent)
        return 0;
    Request request;
    request.m_iType = RequestType::Image;
    request.m_iSubtype = kSubtypeImage;
    request.m_iWidth = width;
    request.m_iHeight = height;
    // The first live ordinary user window becomes the model, so the image's surface matches its
    // screen DC. When there is none, MakeImage gets a null model.
    for (RegistryEntry* entry = m_registry.First(); entry; entry = ObjectRegistry::Next(*entry))
    {
        if (entry->IsAlive() && entry->m_iKind == ObjectKind::UserWindow &&
            entry->m_iSubtype == kSubtypeOrdinaryWindow)
        {
            request.m_pParentEntry = entry;
            break;
        }
    }
    if (!SendRequest(RequestSelector::Create, reinterpret_cast<LPARAM>(&request)) ||
        request.m_bCreationFailed)
        return 0;
    return request.m_iNewId;
}

// Shared setup for control requests. It takes sizes and positions as given, so callers clamp them
// first, as CreateScrollBar does.
void WindowManager::FillControlRequest(Request& request, RequestType type, RegistryEntry& owner, int x, int y,
                                       int width, int height, const char* options)
{
    request.m_iType = type;
    request.m_iCreationFlags = kControlCreationFlags;
    request.m_iX = x;
    request.m_iY = y;
    request.m_iWidth = width;
    request.m_iHeight = height;
    request.m_sOptions = options ? options : "";
    request.m_hParent = owner.m_hWnd;
    request.m_pParentEntry = &owner;
}

int WindowManager::SendCreation(Request& request)
{
    if (!SendRequest(RequestSelector::Create, reinterpret_cast<LPARAM>(&request)) ||
        request.m_bCreationFailed)
        return 0;
    return request.m_iNewId;
}

// The owner must be a user window, and the options must parse as valid or a diagnostic is issued
// and 0 returned. Width and height are clamped to 0 through kMaxExtent; x and y are not.
int WindowManager::CreateScrollBar(int windowId, int x, int y, int width, int height, const char* options)
{
    RegistryEntry* owner = m_registry.Lookup(windowId, ObjectKind::UserWindow);
    if (!owner)
        return 0;
    Request request;
    request.m_scrollBarOptions = ScrollBarOptions::Parse(options);
    if (!request.m_scrollBarOptions.m_bValid)
    {
        Diagnostic(kNeedOrientationMessage);
        return 0;
    }
    FillControlRequest(request, RequestType::ScrollBar, *owner, x, y, std::clamp(width, 0, kMaxExtent),
                       std::clamp(height, 0, kMaxExtent), options);
    return SendCreation(request);
}

void WindowManager::CarryOut(Request& request)
{
    // Each maker reports failure through m_bCreationFailed. None, or any value not listed, falls
    // through to failure below.
    switch (request.m_iType)
    {
    case RequestType::UserWindow:
        MakeUserWindow(request);
        return;
    case RequestType::Image:
        MakeImage(request);
        return;
    case RequestType::ScrollBar:
        MakeScrollBar(request);
        return;
    case RequestType::Button:
        MakeButton(request);
        return;
    case RequestType::ListBox:
        MakeListBox(request);
        return;
    case RequestType::EditBox:
        MakeEditBox(request);
        return;
    case RequestType::None:
        break;
    }
    // A request type this window manager does not make yet.
    request.m_bCreationFailed = true;
}

void WindowManager::MakeUserWindow(Request& request)
{
    // Made before CreateWindowExA because the request is passed as the creation parameter.
    // AdoptUserWindow then moves this window into a registry entry and sets m_pNewWindow.
    request.m_pPendingWindow = std::make_unique<UserWindow>(*this, request.m_hParent);
    POINT parentClient{};
    UserWindow* parentWindow = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    if (parentWindow)
        parentClient = parentWindow->m_ptClient;
    const WindowStyle style = ComputeWindowStyle(request.m_windowOptions, request.m_iX, request.m_iY,
                                                 parentWindow != nullptr, parentClient);

    // The creation message moves the pending window into its registry entry.
    // A "textonly" window is a text window: its own class and procedure.
    const char* windowClass =
        request.m_windowOptions.m_bTextOnly ? RegisterTextWindowClass(*this) : WindowSystem::kUserWindowClass;
    HWND window = CreateWindowExA(style.m_dwExStyle, windowClass, request.m_sTitle.c_str(), style.m_dwStyle,
                                  style.m_iX, style.m_iY, request.m_iWidth, request.m_iHeight,
                                  request.m_hParent, nullptr, m_pSystem->Instance(), &request);
    // A null m_pNewWindow means the window was never adopted, so it is destroyed and creation
    // fails. If adoption did happen, the reset is a no-op because the pending pointer was already
    // moved.
    if (!window || !request.m_pNewWindow)
    {
        if (window)
            DestroyWindow(window);
        request.m_pPendingWindow.reset();
        request.m_bCreationFailed = true;
    }
}

void WindowManager::SetUpFont(UserWindow& window)
{
    FontList& fonts = m_pSystem->Fonts();
    if (fonts.IsEmpty())
        fonts.Prepend(MakeDefaultFontEntry());
    FontListEntry* first = fonts.First();
    window.m_pFontEntry = first;
    // Uses the first entry's bold font if it has one, otherwise the regular one. Because
    // m_pFontEntry is set, ReleaseSurfaces leaves the font to the entry.
    window.m_hFont = first->m_hBold ? first->m_hBold : first->m_hRegular;
}

// The asdialog colours are set before CreateSurfaces, which builds the background brush and text
// colour from them. The surfaces take the real client size, which may be smaller than the
// requested size once borders are counted.
void WindowManager::AdoptUserWindow(HWND hwnd, Request& request)
{
    std::unique_ptr<UserWindow> owned = std::move(request.m_pPendingWindow);
    UserWindow& window = *owned;
    window.m_hWnd = hwnd;
    window.m_sTitle = request.m_sTitle;
    if (request.m_windowOptions.m_bAsDialog)
    {
        window.m_rgbBackground = GetSysColor(COLOR_BTNFACE);
        window.m_rgbText = GetSysColor(COLOR_BTNTEXT);
    }
    SetUpFont(window);
    RECT client{};
    GetClientRect(hwnd, &client);
    window.CreateSurfaces(client.right - client.left, client.bottom - client.top, false);
    POINT origin{};
    ClientToScreen(hwnd, &origin);
    // Stores the screen position of the client origin. AttachTextWindow and MakeUserWindow read it
    // for a parent's offset.
    window.m_ptClient = origin;

    auto entry = std::make_unique<RegistryEntry>();
    entry->m_iKind = ObjectKind::UserWindow;
    entry->m_iSubtype = kSubtypeOrdinaryWindow;
    entry->m_hWnd = hwnd;
    entry->m_pOwner = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    entry->m_iX = request.m_iX;
    entry->m_iY = request.m_iY;
    entry->m_iWidth = request.m_iWidth;
    entry->m_iHeight = request.m_iHeight;
    entry->m_bHidden = request.m_windowOptions.m_bHidden;
    entry->m_sTitle = request.m_sTitle;
    entry->m_sOptions = request.m_sOptions;
    // Ownership moves to the entry. The reference `window` stays valid because only the pointer
    // moves, and m_userWindows keeps a non-owning pointer to it.
    entry->m_pUserWindow = std::move(owned);
    RegistryEntry& appended = m_registry.Append(std::move(entry));
    window.m_pEntry = &appended;
    m_userWindows.push_back(&window);
    // MakeUserWindow checks this pointer to know that adoption took place.
    request.m_pNewWindow = &window;
    request.m_iNewId = appended.Id();
    // The text window is attached last, because AttachTextWindow needs m_pEntry for the parent's
    // picture and to set the subtype.
    if (request.m_windowOptions.m_bTextOnly)
        AttachTextWindow(*this, window, request.m_windowOptions);
}

void WindowManager::MakeImage(Request& request)
{
    auto image = std::make_unique<UserWindow>(*this, nullptr);
    // The font is set up first so CreateSurfaces can select it and measure the line height.
    SetUpFont(*image);
    UserWindow* model = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    image->CreateSurfaces(request.m_iWidth, request.m_iHeight, true, model ? model->m_hScreen : nullptr);
    // A missing bitmap means failure. The image is then destroyed as it leaves scope, and its
    // destructor releases whatever surfaces were made.
    if (!image->m_hOffScreenBitmap)
    {
        request.m_bCreationFailed = true;
        return;
    }
    auto entry = std::make_unique<RegistryEntry>();
    entry->m_iKind = ObjectKind::Image;
    entry->m_iSubtype = kSubtypeImage;
    entry->m_iWidth = request.m_iWidth;
    entry->m_iHeight = request.m_iHeight;
    UserWindow& window = *image;
    entry->m_pUserWindow = std::move(image);
    RegistryEntry& appended = m_registry.Append(std::move(entry));
    window.m_pEntry = &appended;
    request.m_pNewWindow = &window;
    request.m_iNewId = appended.Id();
}

void WindowManager::MakeScrollBar(Request& request)
{
    const ScrollBarOptions& options = request.m_scrollBarOptions;
    RECT client{};
    GetClientRect(request.m_hParent, &client);
    // The thickness is the system width of a vertical bar or height of a horizontal one.
    // PlaceScrollBar turns it, the request and the parent's client size into the final rectangle.
    const int thickness = GetSystemMetrics(options.m_bVertical ? SM_CXVSCROLL : SM_CYHSCROLL);
    const ScrollBarPlace place =
        PlaceScrollBar(options, request.m_iX, request.m_iY, request.m_iWidth, request.m_iHeight,
                       client.right - client.left, client.bottom - client.top, thickness);

    DWORD style = WS_CHILD | WS_VISIBLE | (options.m_bVertical ? SBS_VERT : SBS_HORZ);
    if (options.m_bAlignFar)
        style |= options.m_bVertical ? SBS_RIGHTALIGN : SBS_BOTTOMALIGN;
    HWND bar = CreateWindowExA(0, "ScrollBar", "", style, place.m_iX, place.m_iY, place.m_iWidth,
                               place.m_iHeight, request.m_hParent, nullptr, m_pSystem->Instance(), nullptr);
    if (!bar)
    {
        request.m_bCreationFailed = true;
        return;
    }
    // The range is set without redrawing, and the position call then redraws once.
    SetScrollRange(bar, SB_CTL, kScrollBarMinimum, kScrollBarMaximum, FALSE);
    SetScrollPos(bar, SB_CTL, kScrollBarStart, TRUE);
    if (options.m_bDisabled)
        EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);

    auto entry = std::make_unique<RegistryEntry>();
    entry->m_iKind = ObjectKind::ScrollBar;
    entry->m_iCreationFlags = request.m_iCreationFlags;
    entry->m_hWnd = bar;
    entry->m_pOwner = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    // The entry records the placed rectangle, not the requested one.
    entry->m_iX = place.m_iX;
    entry->m_iY = place.m_iY;
    entry->m_iWidth = place.m_iWidth;
    entry->m_iHeight = place.m_iHeight;
    entry->m_sOptions = request.m_sOptions;
    RegistryEntry& appended = m_registry.Append(std::move(entry));
    request.m_iNewId = appended.Id();
    Diagnostic("Window id = " + std::to_string(appended.Id()));
}

} // namespace toolkit
