// The toolkit's push button: creation on the user-interface thread, themed and
// old-style drawing, the three ways a press is reported, hover and leave through the
// button's subclass procedure, and the operations by id.

#include "toolkit/windows/ButtonControl.h"

#include "platform/Gdi.h"
#include "platform/Theme.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/controls/Options.h"
#include "toolkit/windows/MessageNames.h"
#include "toolkit/windows/Request.h"
#include "toolkit/windows/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace toolkit {

using namespace platform;

// The font is the copy CopyFont made in MakeButton, so the button deletes it without touching the
// owner's font.
ButtonData::~ButtonData()
{
    if (m_hFont)
        DeleteObject(m_hFont);
}

// Later tests override earlier ones: hot needs the hot-light flag without focus, pressed needs
// selected and focus together, and disabled wins over all. For example, ODS_HOTLIGHT | ODS_FOCUS
// gives PBS_NORMAL, and adding ODS_SELECTED gives PBS_PRESSED.
int ButtonThemeState(UINT drawState, bool disabled)
{
    int state = PBS_NORMAL;
    if (drawState & ODS_HOTLIGHT)
        state = PBS_HOT;
    // A focused button shows the hot look only while pressed.
    if (drawState & ODS_FOCUS)
        state = PBS_NORMAL;
    if ((drawState & ODS_SELECTED) && (drawState & ODS_FOCUS))
        state = PBS_PRESSED;
    if (disabled)
        state = PBS_DISABLED;
    return state;
}

// The face alpha applies unless the button is hot or pressed. Then the hot alpha replaces it when
// that alpha is non-zero and the button is not disabled, and always while pressed. Only the low
// byte is kept, so 300 becomes 44.
int ButtonBlendOpacity(UINT drawState, int themeState, int faceAlpha, int hotAlpha)
{
    int alpha = faceAlpha;
    if ((drawState & ODS_HOTLIGHT) || themeState == PBS_PRESSED)
    {
        // While pressed the hot alpha holds even when it is 0.
        if ((hotAlpha != 0 && themeState != PBS_DISABLED) || themeState == PBS_PRESSED)
            alpha = hotAlpha;
    }
    return alpha & 0xFF;
}

// Each flag is a plain substring test, so "depressed" also marks the button recessed. Buttons are
// owner-drawn and themed unless "system" or "oldstyle" appears. With no face alpha the value is
// −1, which turns blending off in DrawButton; a missing hot alpha is 0.
void ReadButtonOptions(const char* options, ButtonData& button)
{
    button.m_bRecessed = HasOption(options, "recessed") || HasOption(options, "depressed");
    button.m_bOwnerDrawn = !HasOption(options, "system");
    button.m_bHide = HasOption(options, "hide");
    const TransparentOption transparent = ParseTransparentOption(options);
    button.m_bTransparent = transparent.m_bPresent;
    button.m_iFaceAlpha = transparent.m_iFaceAlpha.value_or(-1);
    button.m_iHotAlpha = transparent.m_iHotAlpha.value_or(0);
    button.m_bThemed = !HasOption(options, "oldstyle");
    button.m_bDisabled = HasOption(options, "disabled");
}

namespace {

// A button entry of that id, or null.
RegistryEntry* ButtonEntry(const ObjectRegistry& registry, int id)
{
    // The m_pButton test also rejects an entry of this kind that has no button data, so callers
    // may dereference it.
    RegistryEntry* entry = registry.Lookup(id, ObjectKind::Button);
    return entry && entry->m_pButton ? entry : nullptr;
}

// Builds a new font from the description of the given one, so the button owns a font it can
// delete. A null or unreadable font gives null.
HFONT CopyFont(HFONT font)
{
    LOGFONTA description{};
    if (!font || GetObjectA(font, sizeof description, &description) == 0)
        return nullptr;
    return CreateFontIndirectA(&description);
}

// The function and user data read at the time of the press, passed to the callback thread on the
// heap.
struct CallbackRun
{
    ButtonCallback m_pFunction;
    void* m_pUserData;
};

DWORD CallbackThread(LPVOID parameter)
{
    // The run is copied before the block is deleted, because the thread owns that block from here
    // on.
    const CallbackRun run = *static_cast<CallbackRun*>(parameter);
    delete static_cast<CallbackRun*>(parameter);
    run.m_pFunction(run.m_pUserData);
    return 0;
}

// Runs the button's callback, if any: on a thread of its own with "AsThread", else here.
void RunCallback(ButtonData& button)
{
    const ButtonCallback function = button.m_pCallback.load(std::memory_order_acquire);
    if (!function)
        return;
    void* userData = button.m_pUserData.load(std::memory_order_acquire);
    if (button.m_bAsThread.load(std::memory_order_acquire))
    {
        auto* run = new CallbackRun{function, userData};
        // If no thread starts, the run is freed here. The handle is closed at once because nothing
        // waits on the thread.
        if (HANDLE thread = CreateThread(nullptr, kButtonCallbackStack, &CallbackThread, run, 0, nullptr))
            CloseHandle(thread);
        else
            delete run;
        return;
    }
    // Without "AsThread" the callback runs on the caller's thread, before the press is reported
    // any further.
    function(userData);
}

// The caption as UTF-16 with the ANSI code page of this system: byte for byte.
std::wstring WideCaption(const std::string& caption)
{
    std::wstring wide;
    wide.reserve(caption.size());
    // Each byte is widened as an unsigned char, so byte 0xE9 becomes U+00E9. No code-page
    // conversion is done.
    for (unsigned char c : caption)
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

// Measures the caption with the button's font in the context and centres it.
void CentreCaption(HDC dc, ButtonData& button, int width, int height, SIZE* measured = nullptr)
{
    HGDIOBJ old = button.m_hFont ? SelectObject(dc, button.m_hFont) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, button.m_sCaption.c_str(), static_cast<int>(button.m_sCaption.size()), &size);
    if (old)
        SelectObject(dc, old);
    // For example, a 100 × 30 button with a 60 × 16 caption puts the text at (20, 7). With a size
    // of 0 × 0 the offsets come out negative, and only the measured size is of use.
    button.m_iTextX = (width - size.cx) / 2;
    button.m_iTextY = (height - size.cy) / 2;
    if (measured)
        *measured = size;
}

// The list must not be empty. The pen is left selected, and the caller restores the old one.
void Polyline3(HDC dc, HPEN pen, std::initializer_list<POINT> points)
{
    SelectObject(dc, pen);
    auto point = points.begin();
    MoveToEx(dc, point->x, point->y, nullptr);
    for (++point; point != points.end(); ++point)
        LineTo(dc, point->x, point->y);
}

} // namespace

// ---- Creation ----

int WindowManager::CreateButton(int windowId, int x, int y, int width, int height, const char* caption,
                                const char* options)
{
    RegistryEntry* owner = m_registry.Lookup(windowId, ObjectKind::UserWindow);
    // Sizes above kMaxExtent are refused. Negative sizes are clamped to −kMaxExtent and later
    // serve as margins around the caption.
    if (!owner || !owner->m_pUserWindow || width > kMaxExtent || height > kMaxExtent)
        return 0;
    Request request;
    FillControlRequest(request, RequestType::Button, *owner, x, y, std::max(width, -kMaxExtent),
                       std::max(height, -kMaxExtent), options);
    request.m_sTitle = caption ? caption : "";
    // With no name option, or a name longer than kMaxControlNameLength, the name is empty.
    request.m_sName = ControlName(options).value_or("");
    return SendCreation(request);
}

void WindowManager::MakeButton(Request& request)
{
    // The owner must still be a user window; otherwise the request is marked failed and nothing is
    // registered.
    UserWindow* owner = request.m_pParentEntry ? request.m_pParentEntry->m_pUserWindow.get() : nullptr;
    if (!owner)
    {
        request.m_bCreationFailed = true;
        return;
    }
    auto entry = std::make_unique<RegistryEntry>();
    entry->m_pButton = std::make_unique<ButtonData>();
    ButtonData& button = *entry->m_pButton;
    const char* options = request.m_sOptions.c_str();
    ReadButtonOptions(options, button);
    button.m_sCaption = request.m_sTitle;
    int width = request.m_iWidth, height = request.m_iHeight;
    // A negative size is a margin rather than a size: −20 means measure the caption and add 20,
    // which the zero-size path below handles.
    if (width < 0)
    {
        button.m_iExtraWidth = -width;
        width = 0;
    }
    if (height < 0)
    {
        button.m_iExtraHeight = -height;
        height = 0;
    }

    // Unless "system" is given, the button is owner-drawn, so its face is painted through
    // WM_DRAWITEM.
    DWORD style = WS_CHILD | BS_FLAT;
    if (button.m_bOwnerDrawn)
        style |= BS_OWNERDRAW;
    // The control is created without WS_VISIBLE. It is shown at the end, unless hidden, once its
    // size and caption are settled.
    HWND control = CreateWindowExA(0, WindowSystem::kButtonClass, button.m_sCaption.c_str(), style,
                                   request.m_iX, request.m_iY, width, height, request.m_hParent, nullptr,
                                   m_pSystem->Instance(), nullptr);
    if (!control)
    {
        request.m_bCreationFailed = true;
        return;
    }
    // Asks for WM_MOUSELEAVE so ButtonMessage can redraw the normal look when the pointer leaves.
    // m_bTracking records whether the request succeeded.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, control, 0};
    button.m_bTracking = TrackMouseEvent(&track) != FALSE;

    const ThemeBinding& theme = m_pSystem->Theme();
    // A themed button whose theme cannot be opened falls back to the old look for good.
    if (button.m_bThemed)
    {
        if (theme.IsBound() && theme.m_pOpenThemeData)
            button.m_hTheme = theme.m_pOpenThemeData(control, L"Button");
        if (!button.m_hTheme)
            button.m_bThemed = false;
    }
    // The face and text colours start as the system button colours; SetControlFaceColour and
    // SetControlTextColour change them later.
    entry->m_rgbControlFace.store(GetSysColor(COLOR_BTNFACE));
    entry->m_rgbControlText.store(GetSysColor(COLOR_BTNTEXT));
    button.m_hRepaintWindow = control;
    button.m_hParentWindow = request.m_hParent;

    // The caption's font is the owner's, also when both sizes are given.
    HDC dc = GetDC(control);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    button.m_hFont = CopyFont(owner->m_hFont);
    // For example, a 60 × 16 caption with a frame adding 2 each way, a widest character of 10 and
    // no margins gives 60 + 2 + 10 = 72 wide and 16 + 2 + 5 = 23 high.
    if (width == 0 || height == 0)
    {
        SIZE caption{};
        CentreCaption(dc, button, 0, 0, &caption);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, WS_CHILD | WS_VISIBLE | WS_BORDER, FALSE, 0);
        if (width == 0)
            width = caption.cx + (frame.right - frame.left) + metrics.tmMaxCharWidth + button.m_iExtraWidth;
        if (height == 0)
            height =
                caption.cy + (frame.bottom - frame.top) + metrics.tmMaxCharWidth / 2 + button.m_iExtraHeight;
        // The cap is applied after the margin is added, so a large margin cannot push the size
        // past kMaxExtent.
        width = std::min(width, kMaxExtent);
        height = std::min(height, kMaxExtent);
        // The offsets are recomputed from the final size, because CentreCaption was given 0 × 0.
        button.m_iTextX = (width - caption.cx) / 2;
        button.m_iTextY = (height - caption.cy) / 2;
        // A transparent button keeps a copy of what lies beneath it in the owner. The copy comes
        // from the drawing target if there is one, else from the off-screen picture. DrawButton
        // and WM_ERASEBKGND paint it back behind the face.
        if (button.m_bTransparent)
        {
            // The snapshot is an image of its own, made through a request of its own.
            if (const int snapshot = CreateImage(width, height))
            {
                RegistryEntry* imageEntry = Lookup(snapshot);
                UserWindow* image = imageEntry ? imageEntry->m_pUserWindow.get() : nullptr;
                HDC from = owner->m_hDrawingTarget.load(std::memory_order_acquire);
                if (!from)
                    from = owner->m_hOffScreen;
                if (image && from)
                    BitBlt(image->m_hOffScreen, 0, 0, width, height, from, request.m_iX, request.m_iY,
                           SRCCOPY);
                button.m_iSnapshot = snapshot;
            }
        }
        // The control was created with a zero extent on this path, so it is resized to the
        // computed size here.
        SetWindowPos(control, nullptr, request.m_iX, request.m_iY, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextA(control, button.m_sCaption.c_str());
    }
    else
    {
        CentreCaption(dc, button, width, height);
    }
    ReleaseDC(control, dc);

    SetLastControl(request.m_iX, request.m_iY, width, height);
    // The press flag starts clear, so WasPressed answers 0 until the first press.
    button.m_iPressed.store(0, std::memory_order_release);
    entry->m_iKind = ObjectKind::Button;
    entry->m_iCreationFlags = request.m_iCreationFlags;
    entry->m_sName = request.m_sName;
    entry->m_hWnd = control;
    entry->m_pOwner = owner;
    entry->m_iX = request.m_iX;
    entry->m_iY = request.m_iY;
    entry->m_iWidth = width;
    entry->m_iHeight = height;
    entry->m_bHidden = button.m_bHide;
    entry->m_sTitle = button.m_sCaption;
    entry->m_sOptions = request.m_sOptions;
    // The entry is filled in completely before Append gives it its id. The id goes back to the
    // requester in the request.
    RegistryEntry& appended = m_registry.Append(std::move(entry));
    request.m_iNewId = appended.Id();

    if (!button.m_bHide)
        platform::ShowWindow(control, SW_SHOW);
    if (IsClipped(*owner))
        KillFocus(*owner);
}

void WindowManager::SetLastControl(int x, int y, int width, int height)
{
    m_iLastControlRight.store(x + width, std::memory_order_release);
    m_iLastControlBottom.store(y + height, std::memory_order_release);
    m_iLastControlWidth.store(width, std::memory_order_release);
    m_iLastControlHeight.store(height, std::memory_order_release);
}

// ---- Drawing ----

void WindowManager::ButtonPressed(RegistryEntry& entry, bool raiseEvent)
{
    // Sets the flag that WasPressed reads and clears, runs the callback, then raises kEventButton
    // on the owner's window when asked.
    ButtonData& button = *entry.m_pButton;
    button.m_iPressed.store(1, std::memory_order_release);
    Diagnostic(kButtonHitMessage);
    RunCallback(button);
    if (raiseEvent && entry.m_pOwner)
        DeliverEvent(kEventButton, entry.m_pOwner->m_hWnd, &entry);
}

// Paints an owner-drawn button either through the theme or as the classic flat 3D frame, and also
// detects a press from the select action. Returning false tells the caller that the item is not
// one of these buttons.
bool WindowManager::DrawButton(UserWindow& owner, const DRAWITEMSTRUCT& item)
{
    if (item.CtlType != ODT_BUTTON)
        return false;
    RegistryEntry* entry = m_registry.LookupByHandle(item.hwndItem);
    if (!entry || entry->m_iKind != ObjectKind::Button || !entry->m_pButton)
        return false;
    ButtonData& button = *entry->m_pButton;
    HDC target = item.hDC;
    const int width = entry->m_iWidth, height = entry->m_iHeight;
    const RECT rect{0, 0, width - 1, height - 1};
    const ThemeBinding& theme = m_pSystem->Theme();

    if (button.m_bThemed && button.m_hTheme && theme.IsBound())
    {
        const int state = ButtonThemeState(item.itemState, button.m_bDisabled);
        const bool blend = button.m_iFaceAlpha >= 0;
        HDC face = nullptr, result = nullptr;
        HBITMAP faceBitmap = nullptr, resultBitmap = nullptr;
        HGDIOBJ oldFace = nullptr, oldResult = nullptr;
        HDC dc = target;
        // Blending draws the theme face over one copy of the snapshot, alpha-blends that onto a
        // second copy, and copies the result to the target, so the face is see-through at the
        // chosen opacity.
        if (blend)
        {
            faceBitmap = CreateCompatibleBitmap(target, width - 1, height - 1);
            resultBitmap = CreateCompatibleBitmap(target, width - 1, height - 1);
            face = CreateCompatibleDC(target);
            result = CreateCompatibleDC(target);
            oldFace = SelectObject(face, faceBitmap);
            oldResult = SelectObject(result, resultBitmap);
            RegistryEntry* snapshot = button.m_iSnapshot ? Lookup(button.m_iSnapshot) : nullptr;
            if (snapshot && snapshot->IsAlive() && snapshot->m_pUserWindow)
            {
                HDC picture = snapshot->m_pUserWindow->m_hOffScreen;
                BitBlt(face, 0, 0, width - 1, height - 1, picture, 0, 0, SRCCOPY);
                BitBlt(result, 0, 0, width - 1, height - 1, picture, 0, 0, SRCCOPY);
            }
            dc = face;
        }
        theme.m_pDrawThemeBackground(button.m_hTheme, dc, BP_PUSHBUTTON, state, &rect, &rect);
        const std::wstring caption = WideCaption(button.m_sCaption);
        HGDIOBJ oldFont = button.m_hFont ? SelectObject(dc, button.m_hFont) : nullptr;
        theme.m_pDrawThemeText(button.m_hTheme, dc, BP_PUSHBUTTON, state, caption.c_str(),
                               static_cast<int>(caption.size()),
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS, 0, &rect);
        if (oldFont)
            SelectObject(dc, oldFont);
        if (blend)
        {
            const int opacity =
                ButtonBlendOpacity(item.itemState, state, button.m_iFaceAlpha, button.m_iHotAlpha);
            // Constant alpha only: the last field being 0 ignores any per-pixel alpha of the face.
            const BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), 0};
            AlphaBlend(result, 0, 0, width - 1, height - 1, face, 0, 0, width - 1, height - 1, function);
            BitBlt(target, 0, 0, width - 1, height - 1, result, 0, 0, SRCCOPY);
            // The bitmaps are deselected before they are deleted, because GDI does not delete an
            // object that is still selected into a context.
            SelectObject(face, oldFace);
            SelectObject(result, oldResult);
            DeleteObject(faceBitmap);
            DeleteObject(resultBitmap);
            DeleteDC(face);
            DeleteDC(result);
        }
        // A press counts only on the select action, while selected and focused, and not when
        // disabled. The hover and leave redraws from ButtonMessage use ODA_FOCUS, so they never
        // press.
        if (item.itemAction == ODA_SELECT && !button.m_bDisabled && (item.itemState & ODS_SELECTED) &&
            (item.itemState & ODS_FOCUS))
            ButtonPressed(*entry, true);
        return true;
    }

    // The old flat 3D look.
    HGDIOBJ oldFont = button.m_hFont ? SelectObject(target, button.m_hFont) : nullptr;
    const COLORREF faceColour = entry->m_rgbControlFace.load(std::memory_order_acquire);
    SetBkColor(target, faceColour);
    SetTextColor(target, entry->m_rgbControlText.load(std::memory_order_acquire));
    // The first draw leaves the face as the control painted it; every later draw fills it with the
    // face colour.
    if (button.m_bFacePainted)
    {
        HBRUSH brush = CreateSolidBrush(faceColour);
        RECT all{0, 0, width, height};
        FillRect(target, &all, brush);
        DeleteObject(brush);
    }
    button.m_bFacePainted = true;

    const int w = width, h = height;
    HGDIOBJ oldPen = SelectObject(target, m_pSystem->HighlightPen());
    int offset = 0;
    // When pressed, the frame is inverted, with highlight at the bottom right and dark at the top
    // left, and the caption moves one pixel down and right.
    if ((item.itemState & ODS_SELECTED) && !button.m_bDisabled)
    {
        offset = 1;
        Polyline3(target, m_pSystem->HighlightPen(), {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
        Polyline3(target, m_pSystem->DarkShadowPen(), {{0, h - 2}, {0, 0}, {w - 2, 0}});
        Polyline3(target, m_pSystem->ShadowPen(), {{1, h - 3}, {1, 1}, {w - 3, 1}});
        // The callback runs only on the select action. kEventButton is raised on every draw in the
        // pressed state when the button has an owner.
        if (item.itemAction == ODA_SELECT && !button.m_bHide && !button.m_bDisabled)
        {
            button.m_iPressed.store(1, std::memory_order_release);
            RunCallback(button);
        }
        if (entry->m_pOwner)
            DeliverEvent(kEventButton, owner.m_hWnd, entry);
    }
    else
    {
        Polyline3(target, m_pSystem->HighlightPen(), {{0, 0}, {w - 1, 0}, {w - 1, h - 1}});
        Polyline3(target, m_pSystem->HighlightPen(), {{0, 0}, {0, h - 1}});
        Polyline3(target, m_pSystem->DarkShadowPen(), {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}});
        Polyline3(target, m_pSystem->ShadowPen(), {{1, h - 2}, {w - 2, h - 2}, {w - 2, 1}});
    }
    // Recessed text is drawn white, one pixel further in, and then black one pixel up and left
    // over it.
    if (button.m_bRecessed && !button.m_bDisabled)
    {
        SetTextColor(target, 0xFFFFFF);
        SetBkMode(target, TRANSPARENT);
        offset += 1;
    }
    if (button.m_bDisabled)
        SetTextColor(target, 0xC0C0C0);
    const int length = static_cast<int>(button.m_sCaption.size());
    TextOutA(target, button.m_iTextX + offset, button.m_iTextY + offset, button.m_sCaption.c_str(), length);
    if (button.m_bRecessed)
    {
        SetTextColor(target, 0x000000);
        TextOutA(target, button.m_iTextX + offset - 1, button.m_iTextY + offset - 1,
                 button.m_sCaption.c_str(), length);
    }
    SelectObject(target, oldPen);
    if (oldFont)
        SelectObject(target, oldFont);
    return true;
}

// ---- The subclass procedure ----

LRESULT WindowManager::ButtonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handle that is not registered as a button goes straight to the system button procedure.
    RegistryEntry* entry = m_registry.LookupByHandle(hwnd);
    if (entry && (entry->m_iKind != ObjectKind::Button || !entry->m_pButton))
        entry = nullptr;
    if (DiagnosticsWanted())
    {
        std::string who = "Not Yet Defined";
        if (entry && !entry->m_sName.empty())
            who = "\"" + entry->m_sName + "\"";
        else if (entry)
            who = "[Text={g}\"" + entry->m_pButton->m_sCaption + "{/}\"]";
        Diagnostic("{magenta}{italic}Button {yellow}" + who +
                   "{/} Window Message{/}{/} =" + MessageNameOf(message));
    }
    const WNDPROC base = m_pSystem->BaseButtonProcedure();
    // Falls back on the default procedure when the system button class was not found at start-up.
    auto passOn = [&] {
        return base ? CallWindowProcA(base, hwnd, message, wParam, lParam)
                    : DefWindowProcA(hwnd, message, wParam, lParam);
    };
    if (!entry)
        return passOn();
    ButtonData& button = *entry->m_pButton;
    // Sends the parent a WM_DRAWITEM with ODA_FOCUS, so the button is repainted in the given state
    // through the owner-draw path without counting a press.
    auto drawAs = [&](UINT state) {
        HDC dc = GetDC(hwnd);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_FOCUS;
        item.itemState = state;
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, entry->m_iWidth, entry->m_iHeight};
        SendMessageA(button.m_hParentWindow, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        ReleaseDC(hwnd, dc);
    };
    switch (message)
    {
    // Leave tracking has ended, so it must be requested again on the next WM_SETCURSOR.
    case WM_MOUSELEAVE:
        button.m_bTracking = false;
        if (button.m_bOwnerDrawn)
            drawAs(ODS_DEFAULT);
        return 0;
    // WM_SETCURSOR arrives while the pointer is over the button, so the button is drawn hot and
    // leave tracking is armed again. The message still goes on so that the cursor gets set.
    case WM_SETCURSOR:
        if (button.m_bOwnerDrawn)
            drawAs(ODS_HOTLIGHT);
        if (!button.m_bTracking)
        {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
            button.m_bTracking = TrackMouseEvent(&track) != FALSE;
        }
        return passOn();
    case WM_ERASEBKGND:
        // Themed buttons paint their own background: the snapshot when transparent, otherwise the
        // owner's background colour. Returning 1 tells the system the background is erased.
        if (button.m_bThemed && button.m_hTheme)
        {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RegistryEntry* snapshot = button.m_iSnapshot ? Lookup(button.m_iSnapshot) : nullptr;
            if (button.m_bTransparent && snapshot && snapshot->IsAlive() && snapshot->m_pUserWindow)
            {
                BitBlt(dc, 0, 0, entry->m_iWidth, entry->m_iHeight, snapshot->m_pUserWindow->m_hOffScreen, 0,
                       0, SRCCOPY);
            }
            else if (!button.m_bTransparent && entry->m_pOwner)
            {
                const COLORREF colour = entry->m_pOwner->m_rgbBackground;
                HBRUSH brush = CreateSolidBrush(colour);
                HPEN pen = CreatePen(PS_SOLID, 1, colour);
                HGDIOBJ oldBrush = SelectObject(dc, brush);
                HGDIOBJ oldPen = SelectObject(dc, pen);
                Rectangle(dc, 0, 0, entry->m_iWidth, entry->m_iHeight);
                SelectObject(dc, oldBrush);
                SelectObject(dc, oldPen);
                DeleteObject(brush);
                DeleteObject(pen);
            }
            return 1;
        }
        return passOn();
    default:
        return passOn();
    }
}

// ---- Operations by id ----

int WindowManager::SetButtonCaption(int id, const char* text)
{
    RegistryEntry* entry = ButtonEntry(m_registry, id);
    // Captions of kMaxButtonCaption bytes or more are refused. The new caption is recentred with a
    // context of the parent window, on the user-interface thread.
    if (!entry || !text || std::strlen(text) >= kMaxButtonCaption)
        return 0;
    const std::string caption = text;
    RunOnUiThread([&] {
        ButtonData& button = *entry->m_pButton;
        button.m_sCaption = caption;
        HWND owner = button.m_hParentWindow;
        HDC dc = GetDC(owner);
        CentreCaption(dc, button, entry->m_iWidth, entry->m_iHeight);
        ReleaseDC(owner, dc);
        if (button.m_bOwnerDrawn)
            SetWindowTextA(entry->m_hWnd, caption.c_str());
        InvalidateRect(entry->m_hWnd, nullptr, FALSE);
    });
    return 1;
}

const char* WindowManager::ButtonCaption(int id) const
{
    RegistryEntry* entry = ButtonEntry(m_registry, id);
    // The pointer stays valid only until the caption is next changed.
    return entry ? entry->m_pButton->m_sCaption.c_str() : nullptr;
}

int WindowManager::SetButtonCallback(int id, ButtonCallback function, void* userData, const char* options)
{
    if (RegistryEntry* entry = ButtonEntry(m_registry, id))
    {
        ButtonData& button = *entry->m_pButton;
        // The function is cleared first and stored last with release, so a RunCallback that sees
        // the new function also sees the user data and flags stored before it.
        button.m_pCallback.store(nullptr, std::memory_order_release);
        button.m_pUserData.store(userData, std::memory_order_release);
        button.m_bAsThread.store(HasOption(options, "AsThread"), std::memory_order_release);
        button.m_bAsClass.store(HasOption(options, "AsClass"), std::memory_order_release);
        button.m_pCallback.store(function, std::memory_order_release);
    }
    return 0;
}

int WindowManager::PressButton(int id)
{
    RegistryEntry* entry = ButtonEntry(m_registry, id);
    if (!entry)
        return 0;
    // Acts as a press without drawing or raising kEventButton: only the flag is set and the
    // callback run.
    entry->m_pButton->m_iPressed.store(1, std::memory_order_release);
    RunCallback(*entry->m_pButton);
    return 1;
}

int WindowManager::WasPressed(int id)
{
    RegistryEntry* entry = ButtonEntry(m_registry, id);
    // Reads and clears in one step, so each press is reported to one caller only, and several
    // presses before a read count as one.
    return entry ? entry->m_pButton->m_iPressed.exchange(0, std::memory_order_acq_rel) : 0;
}

int WindowManager::ClearPressed(int id)
{
    if (RegistryEntry* entry = ButtonEntry(m_registry, id))
        entry->m_pButton->m_iPressed.store(0, std::memory_order_release);
    return 0;
}

int WindowManager::RepaintButton(int id)
{
    RegistryEntry* entry = ButtonEntry(m_registry, id);
    if (!entry)
        return 0;
    // Passing TRUE erases the background, so a themed button repaints its snapshot or owner colour
    // through WM_ERASEBKGND.
    InvalidateRect(entry->m_hWnd, nullptr, TRUE);
    return 1;
}

int WindowManager::SetControlTextColour(int id, ColourRef colour)
{
    // Any live object is accepted here, not only buttons. The new colour is used on the next draw.
    RegistryEntry* entry = m_registry.Lookup(id);
    if (!entry || !entry->IsAlive())
        return 0;
    entry->m_rgbControlText.store(colour, std::memory_order_release);
    if (entry->m_hWnd)
        InvalidateRect(entry->m_hWnd, nullptr, FALSE);
    return 1;
}

int WindowManager::SetControlFaceColour(int id, ColourRef colour)
{
    RegistryEntry* entry = m_registry.Lookup(id);
    if (!entry || !entry->IsAlive())
        return 0;
    entry->m_rgbControlFace.store(colour, std::memory_order_release);
    if (entry->m_hWnd)
        InvalidateRect(entry->m_hWnd, nullptr, FALSE);
    return 1;
}

} // namespace toolkit
