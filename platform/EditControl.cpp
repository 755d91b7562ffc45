// The system edit control ("Edit") in its first, plain form: it keeps and
// shows its text and sends the main notifications. (Caret movement,
// selection and scrolling come later.)

#include <algorithm>
#include <string>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// The edit control's default text limit, as on the host.
constexpr size_t kDefaultEditLimit = 30000;

struct EditState
{
    size_t limit = kDefaultEditLimit;
    bool modified = false;
};

std::string TextOf(HWND hwnd)
{
    int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void PaintEdit(HWND hwnd)
{
    TextPaint paint;
    if (!BeginTextPaint(hwnd, WM_CTLCOLOREDIT, &paint))
        return;
    HDC dc = paint.dc;
    const RECT& r = paint.client;
    std::string text = TextOf(hwnd);
    DWORD style = StyleOf(hwnd);
    if (style & ES_PASSWORD)
        text.assign(text.size(), '*');
    RECT tr{r.left + kTextMargin, r.top + kTextMargin, r.right - kTextMargin, r.bottom};
    UINT format = DT_NOPREFIX | ((style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) ? DT_RIGHT : DT_LEFT);
    format |= (style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, format);
    EndTextPaint(hwnd, &paint);
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto state = ControlState<EditState>(hwnd);
    EditState& s = *state;
    switch (msg)
    {
    case WM_PAINT:
        PaintEdit(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_CHAR: {
        if (StyleOf(hwnd) & ES_READONLY)
            return 0;
        std::string text = TextOf(hwnd);
        unsigned char c = static_cast<unsigned char>(wParam);
        if (c == '\b')
        {
            if (text.empty())
                return 0;
            text.pop_back();
        }
        else if (c == '\r')
        {
            if (!(StyleOf(hwnd) & ES_MULTILINE))
                return 0;
            text += "\r\n";
        }
        else if (c >= ' ' || c == '\t')
        {
            if ((StyleOf(hwnd) & ES_NUMBER) && !std::isdigit(c))
                return 0;
            if (text.size() >= s.limit)
            {
                Notify(hwnd, EN_MAXTEXT);
                return 0;
            }
            if (StyleOf(hwnd) & ES_UPPERCASE)
                c = static_cast<unsigned char>(std::toupper(c));
            else if (StyleOf(hwnd) & ES_LOWERCASE)
                c = static_cast<unsigned char>(std::tolower(c));
            text += static_cast<char>(c);
        }
        else
        {
            return 0;
        }
        DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        s.modified = true;
        Repaint(hwnd);
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        s.modified = false;
        Repaint(hwnd);
        Notify(hwnd, EN_CHANGE);
        return r;
    }
    case WM_GETDLGCODE:
        return 0x0081; // wants characters and arrows
    case EM_LIMITTEXT:
        s.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETMODIFY:
        return s.modified;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_GETSEL: {
        DWORD end = static_cast<DWORD>(GetWindowTextLengthA(hwnd));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = end;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        return MAKELRESULT(static_cast<WORD>(end), static_cast<WORD>(end));
    }
    case EM_SETSEL:
    case EM_SCROLLCARET:
        return 0;
    case EM_REPLACESEL: {
        // With the caret always at the end, replacing the selection appends.
        std::string text = TextOf(hwnd);
        if (lParam)
            text += reinterpret_cast<const char*>(lParam);
        DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Repaint(hwnd);
        Notify(hwnd, EN_CHANGE);
        return 0;
    }
    case EM_GETLINECOUNT: {
        std::string text = TextOf(hwnd);
        return 1 + std::count(text.begin(), text.end(), '\n');
    }
    case EM_SETREADONLY: {
        DWORD style = StyleOf(hwnd);
        SetWindowLongPtrA(hwnd, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform::detail
