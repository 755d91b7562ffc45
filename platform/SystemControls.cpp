// The system window classes, and the painting that the edit and list box
// controls share.

#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/User.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// Asks the parent for the colours (WM_CTLCOLOREDIT / WM_CTLCOLORLISTBOX).
HBRUSH ParentColours(HWND hwnd, HDC dc, UINT message)
{
    // A control without a parent asks the default window procedure instead.
    HWND parent = GetParent(hwnd);
    LRESULT brush =
        parent ? SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd))
               : DefWindowProcA(hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    // A zero reply from the parent or the default procedure falls back to the window-colour brush.
    return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_WINDOW);
}

} // namespace

// The default colours go on the DC before the parent is asked, so a WM_CTLCOLOR handler can
// override them. When this returns false nothing was begun, and EndTextPaint must not be called.
bool BeginTextPaint(HWND hwnd, UINT colourMessage, TextPaint* p)
{
    p->dc = BeginPaint(hwnd, &p->ps);
    if (!p->dc)
        return false;
    GetClientRect(hwnd, &p->client);
    p->oldFont = SelectObject(p->dc, ControlFont(hwnd));
    SetTextColor(p->dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(p->dc, GetSysColor(COLOR_WINDOW));
    HBRUSH brush = ParentColours(hwnd, p->dc, colourMessage);
    FillRect(p->dc, &p->client, brush);
    // The background is already filled, so text drawn afterwards leaves it as it is.
    SetBkMode(p->dc, TRANSPARENT);
    return true;
}

void EndTextPaint(HWND hwnd, TextPaint* p)
{
    // The font is put back before EndPaint releases the DC.
    SelectObject(p->dc, p->oldFont);
    EndPaint(hwnd, &p->ps);
}

void RegisterSystemClasses()
{
    struct SystemClass
    {
        const char* name;
        WNDPROC proc;
        UINT style;
        int background; // system colour + 1, 0 for none
    };
    const SystemClass classes[] = {
        {"Button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, 0},
        {"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0},
        {"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, 0},
    };
    for (const SystemClass& c : classes)
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        // Every class is registered with CS_GLOBALCLASS added to its own style.
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // A value of 0 casts to a null brush, so these classes have no class background for the
        // system to erase.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(c.background));
        wc.lpszClassName = c.name;
        RegisterClassInternal(&wc, true);
    }
}

} // namespace platform::detail
