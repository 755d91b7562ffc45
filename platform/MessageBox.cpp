// The message box: a modal dialog of the class "#32770" with an icon, a
// text and one to three push buttons, run by its own message loop on the
// calling thread.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// The class name under which RegisterDialogClass registers DialogProc and MessageBoxA creates the
// box.
constexpr char kDialogClass[] = "#32770";

// Layout of the classic message box, in pixels.
constexpr int kMargin = 11;        // between the frame and the content
constexpr int kIconSize = 32;      // the icon's square
constexpr int kIconTextGap = 12;   // between the icon and the text
constexpr int kTextButtonGap = 16; // between the content and the buttons
// All buttons have the same size; a row of n buttons is n*75+(n-1)*6 wide, so three buttons take
// 237 pixels.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// Long lines wrap at this width (or at two thirds of a small screen), so a
// long text makes a taller box rather than one wider than the screen.
constexpr int kMaxTextWidth = 400;
// Room the caption's text needs besides itself: margins and the close button.
constexpr int kCaptionExtra = 48;

// Chosen by IconOf from the MB_ICONMASK bits. None leaves out the icon's column, and the text
// starts at the margin.
enum class IconKind
{
    None,
    Error,
    Warning,
    Information,
    Question,
};

// `id` is both the button's control ID and the answer that MessageBoxA returns. A '&' in `label`
// marks the key underlined on the button.
struct BoxButton
{
    int id;
    const char* label;
};

// Lives on MessageBoxA's stack. Its address reaches DialogProc through lpCreateParams and
// GWLP_USERDATA, and End's `done`/`answer` stop the message loop. buttonWindows runs parallel to
// buttons: Layout sizes it and MessageBoxA fills it. iconRect and textRect are in client
// coordinates.
struct BoxState
{
    UINT type = 0;
    std::string text;
    IconKind icon = IconKind::None;
    std::vector<BoxButton> buttons;
    std::vector<HWND> buttonWindows;
    int defaultIndex = 0;
    int escapeAnswer = IDOK;
    bool canClose = true; // the caption's close button answers Escape's answer
    RECT iconRect{};
    RECT textRect{};
    bool done = false;
    int answer = 0;
};

// Only the four listed icon values are recognised; any other value in the mask gives no icon.
IconKind IconOf(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return IconKind::Error;
    case MB_ICONEXCLAMATION:
        return IconKind::Warning;
    case MB_ICONASTERISK:
        return IconKind::Information;
    case MB_ICONQUESTION:
        return IconKind::Question;
    default:
        return IconKind::None;
    }
}

// Any button type not listed, MB_OK included, gets a single OK button.
void ChooseButtons(BoxState& s)
{
    switch (s.type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        s.buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        s.escapeAnswer = IDCANCEL;
        break;
    case MB_YESNOCANCEL:
        s.buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        s.escapeAnswer = IDCANCEL;
        break;
    case MB_YESNO:
        s.buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
        s.escapeAnswer = IDNO;
        s.canClose = false; // as on the host: Yes/No boxes have no close button
        break;
    default:
        s.buttons = {{IDOK, "OK"}};
        s.escapeAnswer = IDOK;
        break;
    }
    // The MB_DEFBUTTONn bits give a zero-based index: MB_DEFBUTTON2 (0x100) gives 1. An index past
    // the last button, such as MB_DEFBUTTON3 on an OK/Cancel box, falls back to the first button.
    int wanted = static_cast<int>((s.type & MB_DEFMASK) >> 8);
    s.defaultIndex = wanted < static_cast<int>(s.buttons.size()) ? wanted : 0;
}

// ---- The icons: drawn shapes, antialiased ----

void SetRgb(cairo_t* cr, int r, int g, int b)
{
    // Scales 0–255 channel values to cairo's 0–1 range.
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

// A disc centred in the 32-pixel icon square, with a radius of 14.5 so its 1-pixel outline stays
// inside. The outline uses each channel halved, a darker shade of the fill.
void Circle(cairo_t* cr, int r, int g, int b)
{
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    SetRgb(cr, r, g, b);
    cairo_fill_preserve(cr);
    SetRgb(cr, r / 2, g / 2, b / 2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Round caps make short strokes end in rounded tips, which the '!' and 'i' rely on.
void Stroke(cairo_t* cr, double x1, double y1, double x2, double y2, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void Dot(cairo_t* cr, double x, double y, double radius)
{
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
}

// All coordinates are in the 32-pixel icon space; DrawIcon translates the origin before calling
// this.
void DrawIconShape(cairo_t* cr, IconKind kind)
{
    switch (kind)
    {
    case IconKind::Error: // red circle, white X
        Circle(cr, 0xE0, 0x10, 0x10);
        SetRgb(cr, 0xFF, 0xFF, 0xFF);
        Stroke(cr, 10.5, 10.5, 21.5, 21.5, 3.5);
        Stroke(cr, 21.5, 10.5, 10.5, 21.5, 3.5);
        break;
    case IconKind::Warning: // yellow triangle, black '!'
        cairo_move_to(cr, 16, 1.5);
        cairo_line_to(cr, 30.5, 29.5);
        cairo_line_to(cr, 1.5, 29.5);
        cairo_close_path(cr);
        SetRgb(cr, 0xFF, 0xE8, 0x00);
        cairo_fill_preserve(cr);
        SetRgb(cr, 0x60, 0x50, 0x00);
        cairo_set_line_width(cr, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        SetRgb(cr, 0, 0, 0);
        Stroke(cr, 16, 10, 16, 19.5, 3.5);
        Dot(cr, 16, 24.5, 2.2);
        break;
    case IconKind::Information: // blue circle, white 'i'
        Circle(cr, 0x10, 0x40, 0xE0);
        SetRgb(cr, 0xFF, 0xFF, 0xFF);
        Dot(cr, 16, 8.5, 2.4);
        Stroke(cr, 16, 14, 16, 24, 4);
        break;
    case IconKind::Question: { // blue circle, white '?'
        Circle(cr, 0x10, 0x40, 0xE0);
        SetRgb(cr, 0xFF, 0xFF, 0xFF);
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The hook runs from the arc's left side over the top to 45 degrees below its right side,
        // then down the stem to the centre line.
        cairo_arc(cr, 16, 12, 5, M_PI, 2.25 * M_PI);
        cairo_line_to(cr, 16, 17.5);
        cairo_line_to(cr, 16, 19);
        cairo_stroke(cr);
        Dot(cr, 16, 24.5, 2.2);
        break;
    }
    case IconKind::None:
        break;
    }
}

// Draws the icon with its top-left corner at (x, y) of the DC.
void DrawIcon(HDC hdc, int x, int y, IconKind kind)
{
    // GdiLock is held for the whole drawing. Nothing is drawn if the DC is unknown, has no target,
    // or its clip is empty.
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    Target t;
    if (!dc || !TargetOf(*dc, &t) || IsEmpty(t.clip))
        return;
    Surface& s = *t.surface;
    s.BeginDirect();
    cairo_t* cr = cairo_create(s.cairo());
    // The DC's clip becomes a cairo clip, and its origin (ox, oy) a translation, so (x, y) are DC
    // coordinates as for other GDI calls.
    cairo_rectangle(cr, t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top);
    cairo_clip(cr);
    cairo_translate(cr, t.ox + x, t.oy + y);
    DrawIconShape(cr, kind);
    cairo_destroy(cr);
    // The flush completes cairo's drawing on the surface before it is marked dirty.
    cairo_surface_flush(s.cairo());
    s.dirty = true;
}

// ---- The dialog ----

BoxState* StateOf(HWND hwnd)
{
    // Null before WM_NCCREATE stores the pointer and after MessageBoxA clears it again.
    return reinterpret_cast<BoxState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Only the first answer counts; later clicks, closes or keys are ignored.
void End(HWND hwnd, int answer)
{
    BoxState* s = StateOf(hwnd);
    if (!s || s->done)
        return;
    s->done = true;
    s->answer = answer;
}

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    // The state pointer is stored at the first message that carries it, so every later message can
    // reach the state.
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (!dc)
            return 0;
        // If the state has been cleared, only the class background shows.
        if (BoxState* s = StateOf(hwnd))
        {
            if (s->icon != IconKind::None)
                DrawIcon(dc, s->iconRect.left, s->iconRect.top, s->icon);
            HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            RECT r = s->textRect;
            DrawTextA(dc, s->text.c_str(), static_cast<int>(s->text.size()), &r,
                      DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // Button IDs are the answer codes, so the low word is the answer itself.
        if (HIWORD(wParam) == BN_CLICKED)
            End(hwnd, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        // Yes/No boxes ignore WM_CLOSE altogether, including Alt+F4.
        if (BoxState* s = StateOf(hwnd); s && s->canClose)
            End(hwnd, s->escapeAnswer);
        return 0;
    case WM_DESTROY:
        // Destroyed from outside (its owner went away): the loop ends.
        if (BoxState* s = StateOf(hwnd); s && !s->done)
            End(hwnd, s->escapeAnswer);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void RegisterDialogClass()
{
    static std::once_flag once;
    // Runs once per process, even if several threads show boxes at once. COLOR_BTNFACE+1 is the
    // system-colour brush convention for class backgrounds.
    std::call_once(once, [] {
        EnsureSystemClasses();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
        wc.lpfnWndProc = DialogProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kDialogClass;
        RegisterClassInternal(&wc, true);
    });
}

// -1 when the focus is not on one of this box's buttons.
int FocusedButton(const BoxState& s)
{
    HWND focus = GetFocus();
    for (size_t i = 0; i < s.buttonWindows.size(); ++i)
        if (s.buttonWindows[i] == focus)
            return static_cast<int>(i);
    return -1;
}

// Moves the focus, and the default button's frame with it, as dialogs do.
void FocusButton(BoxState& s, int index)
{
    int count = static_cast<int>(s.buttonWindows.size());
    // Wraps both ways: with three buttons, -1 gives 2 and 3 gives 0.
    index = (index % count + count) % count;
    // Restyling every button moves the default frame to the focused one; TRUE redraws them.
    for (int i = 0; i < count; ++i)
        SendMessageA(s.buttonWindows[static_cast<size_t>(i)], BM_SETSTYLE,
                     i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    SetFocus(s.buttonWindows[static_cast<size_t>(index)]);
}

// The dialog keys of the box; true when the message was one of them.
bool DialogKey(HWND dialog, BoxState& s, const MSG& msg)
{
    // Keys sent to other windows pass through to normal dispatch.
    if (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd))
        return false;
    // Stray Enter, Escape and Tab characters are swallowed so the buttons never see them as text.
    if (msg.message == WM_CHAR && (msg.wParam == '\r' || msg.wParam == 27 || msg.wParam == '\t'))
        return true;
    if (msg.message != WM_KEYDOWN)
        return false;
    int focused = FocusedButton(s);
    switch (msg.wParam)
    {
    case VK_RETURN: {
        // Enter clicks the focused button, or else the default one. As with the standard button,
        // BM_CLICK reaches DialogProc as BN_CLICKED.
        int index = focused >= 0 ? focused : s.defaultIndex;
        SendMessageA(s.buttonWindows[static_cast<size_t>(index)], BM_CLICK, 0, 0);
        return true;
    }
    case VK_ESCAPE:
        End(dialog, s.escapeAnswer);
        return true;
    case VK_TAB:
        FocusButton(s,
                    (focused < 0 ? s.defaultIndex : focused) + ((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1));
        return true;
    case VK_LEFT:
    case VK_UP:
        FocusButton(s, (focused < 0 ? s.defaultIndex : focused) - 1);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        FocusButton(s, (focused < 0 ? s.defaultIndex : focused) + 1);
        return true;
    default:
        // 'Y' and 'N' answer at once when the box has that button; their virtual-key codes equal
        // the uppercase letters. Other keys go on to normal dispatch.
        for (const BoxButton& b : s.buttons)
            if ((b.id == IDYES && msg.wParam == 'Y') || (b.id == IDNO && msg.wParam == 'N'))
            {
                End(dialog, b.id);
                return true;
            }
        return false;
    }
}

// Sizes the box's parts; answers the client size.
SIZE Layout(BoxState& s, const char* caption, int screenWidth)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The wrap width is two thirds of the screen, capped at 400, but never below 100. A 480-pixel
    // screen gives 320, and a 120-pixel screen gives 100.
    int maxText = std::max(100, std::min(kMaxTextWidth, screenWidth * 2 / 3));
    RECT text{0, 0, maxText, 0};
    // DT_CALCRECT draws nothing; it keeps the width limit and sets right and bottom to the wrapped
    // text's extent.
    DrawTextA(dc, s.text.c_str(), static_cast<int>(s.text.size()), &text,
              DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT);
    SIZE captionSize{};
    GetTextExtentPoint32A(dc, caption, static_cast<int>(strnlen(caption, 1024)), &captionSize);
    SelectObject(dc, old);
    DeleteDC(dc);

    int textWidth = text.right - text.left, textHeight = text.bottom - text.top;
    bool icon = s.icon != IconKind::None;
    int textLeft = kMargin + (icon ? kIconSize + kIconTextGap : 0);
    int textTop = kMargin;
    // Text shorter than the icon is centred against it: a 14-pixel line starts at 11 + (32-14)/2 =
    // 20.
    if (icon && textHeight < kIconSize)
        textTop += (kIconSize - textHeight) / 2;
    s.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    s.textRect = RECT{textLeft, textTop, textLeft + textWidth, textTop + textHeight};
    int contentBottom = std::max(icon ? s.iconRect.bottom : 0, s.textRect.bottom);

    int count = static_cast<int>(s.buttons.size());
    int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // A long caption widens the box only up to the widest text; beyond that
    // it is cut, as on the host.
    int captionWidth = std::min(static_cast<int>(captionSize.cx) + kCaptionExtra,
                                kMargin + kIconSize + kIconTextGap + maxText + kMargin);
    // The width is the widest of text, button row and caption. With two buttons the row alone
    // needs 156 + 22 = 178.
    int width = std::max({s.textRect.right + kMargin, buttonsWidth + 2 * kMargin, captionWidth});
    int buttonsTop = contentBottom + kTextButtonGap;
    // Sized here so that MessageBoxA can store each button window by its position.
    s.buttonWindows.resize(static_cast<size_t>(count));
    return SIZE{width, buttonsTop + kButtonHeight + kMargin};
}

} // namespace

// Builds the state and layout, creates the box and its buttons, and disables the owner. It then
// runs a loop until End sets an answer, the box is destroyed, or WM_QUIT arrives, and finally
// restores the owner. Returns the answer's ID, or 0 if the box cannot be created.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    RegisterDialogClass();
    BoxState s;
    s.type = type;
    s.text = text ? text : "";
    s.icon = IconOf(type);
    ChooseButtons(s);
    const char* title = caption ? caption : "Error";

    // The windows the box disables: the owner and its top-level window.
    HWND top = nullptr;
    HWND previousFocus = nullptr;
    std::vector<HWND> disabled;
    // The owner and its top-level window may be the same window, and the find keeps it from being
    // listed twice. Windows already disabled are left out, so they stay disabled afterwards.
    if (owner && IsWindow(owner))
    {
        {
            std::lock_guard lock(UserLock());
            top = TopLevelOfLocked(owner);
        }
        HWND focus = GetFocus();
        // The focus is remembered only if it lies inside the owner's top-level window.
        if (focus && (focus == top || IsChild(top, focus)))
            previousFocus = focus;
        for (HWND w : {owner, top})
            if (std::find(disabled.begin(), disabled.end(), w) == disabled.end() && IsWindowEnabled(w))
                disabled.push_back(w);
    }

    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SIZE client = Layout(s, title, screenWidth);
    // Yes/No boxes get no WS_SYSMENU, so their caption has no close button.
    DWORD style = WS_POPUP | WS_CAPTION | WS_DLGFRAME | (s.canClose ? WS_SYSMENU : 0);
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT around{0, 0, screenWidth, screenHeight};
    // The box centres on the visible top-level owner, otherwise on the screen. The clamps keep it
    // on screen, and a box larger than the screen is pinned to 0.
    if (top && IsWindowVisible(top))
        GetWindowRect(top, &around);
    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    x = std::clamp(x, 0, std::max(0, screenWidth - width));
    y = std::clamp(y, 0, std::max(0, screenHeight - height));

    // Passing &s as the create parameter is what lets WM_NCCREATE store the state.
    HWND dialog =
        CreateWindowExA(exStyle, kDialogClass, title, style, x, y, width, height, top, nullptr, nullptr, &s);
    if (!dialog)
        return 0;
    int count = static_cast<int>(s.buttons.size());
    int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // The row is centred in the client area, one button height and margin up from the bottom.
    int bx = (client.cx - buttonsWidth) / 2;
    int by = client.cy - kMargin - kButtonHeight;
    for (int i = 0; i < count; ++i)
    {
        const BoxButton& b = s.buttons[static_cast<size_t>(i)];
        DWORD buttonStyle =
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == s.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowExA(
            0, "Button", b.label, buttonStyle, bx + i * (kButtonWidth + kButtonGap), by, kButtonWidth,
            kButtonHeight, dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(b.id)), nullptr, nullptr);
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        s.buttonWindows[static_cast<size_t>(i)] = button;
    }

    // Owners are disabled only after creation has succeeded, so the early return above leaves them
    // enabled.
    for (HWND w : disabled)
        EnableWindow(w, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(s.buttonWindows[static_cast<size_t>(s.defaultIndex)]);

    bool quit = false;
    int quitCode = 0;
    MSG msg;
    while (!s.done && IsWindow(dialog))
    {
        // On WM_QUIT, the exit code is kept and the box ends with its Escape answer. The quit is
        // posted again after cleanup so the caller's loop ends too.
        if (!GetMessageA(&msg, nullptr, 0, 0))
        {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            End(dialog, s.escapeAnswer);
            break;
        }
        // Dialog keys are handled before TranslateMessage, so they produce no WM_CHAR.
        if (DialogKey(dialog, s, msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Falls back to the Escape answer if the window vanished without End having run.
    int answer = s.done ? s.answer : s.escapeAnswer;

    // The owner comes back before the box goes, so that activation returns to it.
    for (HWND w : disabled)
        EnableWindow(w, TRUE);
    if (IsWindow(dialog))
    {
        // Clearing the user data first means WM_DESTROY and any later message find no state, since
        // `s` goes out of scope on return.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
        DestroyWindow(dialog);
    }
    if (top && IsWindow(top))
    {
        // Activation, and the focus taken by the box, go back to the owner's top-level window.
        SetActiveWindow(top);
        if (previousFocus && IsWindow(previousFocus))
            SetFocus(previousFocus);
    }
    if (quit)
        PostQuitMessage(quitCode);
    return answer;
}

} // namespace platform
