// The system push button ("Button"), in the classic look. Check boxes and
// radio buttons keep their check state; they draw as push buttons for now.

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// Per-window state, reached through ControlState on every message. pressed alone drives the sunken
// drawing. tracking marks a press that the mouse capture owns. check is what BM_GETCHECK reports.
struct ButtonState
{
    bool pressed = false;  // the mouse or space bar holds it down
    // While tracking, pressed follows the pointer in and out of the client area. Without tracking,
    // pressed comes from the space bar or BM_SETSTATE.
    bool tracking = false; // mouse captured by a press
    bool focused = false;
    LRESULT check = BST_UNCHECKED;
    // Lets Paint tell the owner whether the pushed state changed since the owner last drew.
    bool drawnSelected = false; // the selected state the owner last drew
};

// Owner-drawn buttons get a WM_DRAWITEM sent to the parent and are not drawn here. Other buttons
// get the classic face: fill, a frame when default or focused, a flat shadow frame when pressed or
// checked (else a raised edge), centred text, and a focus rectangle.
void Paint(HWND hwnd, ButtonState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = StyleOf(hwnd);
    if ((style & BS_TYPEMASK) == BS_OWNERDRAW)
    {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_BUTTON;
        di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        // A change of the pushed state reaches the owner as a selection drawing.
        di.itemAction = s.pressed != s.drawnSelected ? ODA_SELECT : ODA_DRAWENTIRE;
        s.drawnSelected = s.pressed;
        di.itemState = (s.pressed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) |
                       ((style & WS_DISABLED) ? ODS_DISABLED : 0);
        di.hwndItem = hwnd;
        di.hDC = dc;
        di.rcItem = r;
        // Without a parent nothing is drawn, but EndPaint still runs.
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        EndPaint(hwnd, &ps);
        return;
    }
    bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT face = r;
    if (isDefault || s.focused)
    {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Shrinks the face by one pixel so the edge lies inside the frame: {0,0,80,24} becomes
        // {1,1,79,23}.
        face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    // A checked check box or radio button shows the same flat frame as a held push button.
    if (s.pressed || s.check == BST_CHECKED)
    {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    else
    {
        RECT edge = face;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    char text[512];
    int n = GetWindowTextA(hwnd, text, sizeof text);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    SetBkMode(dc, TRANSPARENT);
    RECT tr = face;
    // Shifts the text one pixel right and down so it looks pushed in.
    if (s.pressed)
        tr = RECT{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
    if (style & WS_DISABLED)
    {
        // Disabled text is embossed: a highlight copy one pixel down and right, then gray text
        // drawn over it at tr.
        RECT shadow{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text, n, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    else
    {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextA(dc, text, n, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    if (s.focused)
    {
        RECT focus{face.left + 3, face.top + 3, face.right - 3, face.bottom - 3};
        DrawFocusRect(dc, &focus);
    }
    EndPaint(hwnd, &ps);
}

// Auto check boxes toggle and auto radio buttons become checked; only this button's state changes.
// BN_CLICKED is sent for every button type.
void Click(HWND hwnd, ButtonState& s)
{
    DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX)
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (type == BS_AUTORADIOBUTTON)
        s.check = BST_CHECKED;
    Notify(hwnd, BN_CLICKED);
}

} // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto state = ControlState<ButtonState>(hwnd);
    ButtonState& s = *state;
    switch (msg)
    {
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    // Returning 1 skips erasing; Paint fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    // Only owner-drawn or BS_NOTIFY buttons report double clicks. For the others the second click
    // falls through and acts as a new press.
    case WM_LBUTTONDBLCLK:
        if ((StyleOf(hwnd) & BS_TYPEMASK) == BS_OWNERDRAW || (StyleOf(hwnd) & BS_NOTIFY))
        {
            Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // Capture lets the release reach this button even outside it. SetFocus brings the
        // WM_SETFOCUS repaint.
        SetCapture(hwnd);
        s.tracking = true;
        s.pressed = true;
        SetFocus(hwnd);
        Repaint(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (s.tracking)
        {
            RECT r;
            GetClientRect(hwnd, &r);
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (inside != s.pressed)
            {
                s.pressed = inside;
                Repaint(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.tracking)
        {
            // A click happens only if the pointer was inside at release, because WM_MOUSEMOVE
            // cleared pressed when it left.
            bool clicked = s.pressed;
            // tracking is cleared before ReleaseCapture, so a WM_CAPTURECHANGED arriving from the
            // release finds nothing to undo.
            s.tracking = false;
            s.pressed = false;
            ReleaseCapture();
            Repaint(hwnd);
            if (clicked)
                Click(hwnd, s);
        }
        return 0;
    // Capture taken elsewhere cancels the press without a click.
    case WM_CAPTURECHANGED:
        if (s.tracking)
        {
            s.tracking = false;
            s.pressed = false;
            Repaint(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        // The !pressed test ignores auto-repeated key downs.
        if (wParam == VK_SPACE && !s.pressed)
        {
            s.pressed = true;
            Repaint(hwnd);
        }
        return 0;
    case WM_KEYUP:
        // While the mouse owns the press, a space release does nothing; the mouse release decides
        // instead.
        if (wParam == VK_SPACE && s.pressed && !s.tracking)
        {
            s.pressed = false;
            Repaint(hwnd);
            Click(hwnd, s);
        }
        return 0;
    case WM_SETFOCUS:
        s.focused = true;
        Repaint(hwnd);
        if (StyleOf(hwnd) & BS_NOTIFY)
            Notify(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        // Losing focus cancels a keyboard press without clicking; a mouse press survives until its
        // release.
        if (s.pressed && !s.tracking)
            s.pressed = false;
        Repaint(hwnd);
        if (StyleOf(hwnd) & BS_NOTIFY)
            Notify(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        Repaint(hwnd);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        Repaint(hwnd);
        return r;
    }
    case WM_GETDLGCODE:
        return 0;
    case BM_GETCHECK:
        return s.check;
    case BM_SETCHECK:
        // wParam is stored as given; any value but BST_CHECKED draws unchecked.
        s.check = static_cast<LRESULT>(wParam);
        Repaint(hwnd);
        return 0;
    case BM_GETSTATE:
        // Example: checked, pressed and focused gives BST_CHECKED | BST_PUSHED | BST_FOCUS.
        return s.check | (s.pressed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // This press has no tracking, so a space release or a loss of focus ends it like a
        // keyboard press.
        s.pressed = wParam != 0;
        Repaint(hwnd);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = StyleOf(hwnd);
        // Only the low word is replaced: style 0x50010001 with wParam 0x000B becomes 0x5001000B.
        SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            Repaint(hwnd);
        return 0;
    }
    case BM_CLICK:
        // Clicks directly, with no pressed drawing and no check of the disabled style.
        Click(hwnd, s);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform::detail
