// The system window classes, and the edit and list box controls in their
// first, plain form: they keep and show their text and items and send the
// main notifications. (Caret movement, selection and scrolling come later.)

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/User.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// The edit control's default text limit, as on the host.
constexpr size_t kDefaultEditLimit = 30000;
constexpr int kTextMargin = 2;

struct EditState
{
    size_t limit = kDefaultEditLimit;
    bool modified = false;
};

struct ListItem
{
    std::string text;
    LPARAM data = 0;
};

struct ListBoxState
{
    std::vector<ListItem> items;
    int selection = -1;
    int top = 0;
};

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

std::string TextOf(HWND hwnd)
{
    int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

// Asks the parent for the colours (WM_CTLCOLOREDIT / WM_CTLCOLORLISTBOX).
HBRUSH ParentColours(HWND hwnd, HDC dc, UINT message)
{
    HWND parent = GetParent(hwnd);
    LRESULT brush =
        parent ? SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd))
               : DefWindowProcA(hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_WINDOW);
}

// Painting an edit or a list box: BeginTextPaint selects the control font
// and the window colours, lets the parent choose its own (`colourMessage`,
// WM_CTLCOLOREDIT or WM_CTLCOLORLISTBOX), fills the client area with the
// brush it answers and leaves text backgrounds transparent. False when there
// is nothing to paint.
struct TextPaint
{
    PAINTSTRUCT ps{};
    HDC dc = nullptr;
    RECT client{};
    HGDIOBJ oldFont = nullptr;
};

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
    SetBkMode(p->dc, TRANSPARENT);
    return true;
}

void EndTextPaint(HWND hwnd, TextPaint* p)
{
    SelectObject(p->dc, p->oldFont);
    EndPaint(hwnd, &p->ps);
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

void PaintListBox(HWND hwnd, ListBoxState& s)
{
    TextPaint paint;
    if (!BeginTextPaint(hwnd, WM_CTLCOLORLISTBOX, &paint))
        return;
    HDC dc = paint.dc;
    const RECT& r = paint.client;
    COLORREF text = GetTextColor(dc);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    int y = 0;
    for (size_t i = static_cast<size_t>(std::max(s.top, 0)); i < s.items.size() && y < r.bottom;
         ++i, y += tm.tmHeight)
    {
        RECT line{0, y, r.right, y + tm.tmHeight};
        bool selected = static_cast<int>(i) == s.selection;
        if (selected)
            FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT tr{line.left + kTextMargin, line.top, line.right, line.bottom};
        DrawTextA(dc, s.items[i].text.c_str(), static_cast<int>(s.items[i].text.size()), &tr,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    EndTextPaint(hwnd, &paint);
}

int ItemHeight(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return std::max<int>(1, tm.tmHeight);
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool StartsNoCase(const std::string& s, const char* prefix, bool exact)
{
    size_t n = std::strlen(prefix);
    if (s.size() < n || (exact && s.size() != n))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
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

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto state = ControlState<ListBoxState>(hwnd);
    ListBoxState& s = *state;
    auto count = static_cast<int>(s.items.size());
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg)
    {
    case WM_PAINT:
        PaintListBox(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        ListItem item{lParam ? reinterpret_cast<const char*>(lParam) : "", 0};
        size_t at = s.items.size();
        if (msg == LB_INSERTSTRING && static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) <= count)
            at = wParam;
        else if (msg == LB_ADDSTRING && (StyleOf(hwnd) & LBS_SORT))
            at = static_cast<size_t>(std::upper_bound(s.items.begin(), s.items.end(), item,
                                                      [](const ListItem& a, const ListItem& b) {
                                                          return LessNoCase(a.text, b.text);
                                                      }) -
                                     s.items.begin());
        s.items.insert(s.items.begin() + static_cast<long>(at), item);
        if (s.selection >= static_cast<int>(at))
            s.selection++;
        Repaint(hwnd);
        return static_cast<LRESULT>(at);
    }
    case LB_DELETESTRING:
        if (!valid(wParam))
            return LB_ERR;
        s.items.erase(s.items.begin() + static_cast<long>(wParam));
        if (s.selection == static_cast<int>(wParam))
            s.selection = -1;
        else if (s.selection > static_cast<int>(wParam))
            s.selection--;
        Repaint(hwnd);
        return static_cast<LRESULT>(s.items.size());
    case LB_RESETCONTENT:
        s.items.clear();
        s.selection = -1;
        s.top = 0;
        Repaint(hwnd);
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXT:
        if (!valid(wParam) || !lParam)
            return LB_ERR;
        std::memcpy(reinterpret_cast<char*>(lParam), s.items[wParam].text.c_str(),
                    s.items[wParam].text.size() + 1);
        return static_cast<LRESULT>(s.items[wParam].text.size());
    case LB_GETTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(s.items[wParam].text.size()) : LB_ERR;
    case LB_SETCURSEL:
        s.selection = valid(wParam) ? static_cast<int>(wParam) : -1;
        Repaint(hwnd);
        return valid(wParam) ? static_cast<LRESULT>(wParam) : LB_ERR;
    case LB_GETCURSEL:
        return s.selection;
    case LB_GETITEMDATA:
        return valid(wParam) ? s.items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(wParam))
            return LB_ERR;
        s.items[wParam].data = lParam;
        return 0;
    case LB_SETTOPINDEX:
        if (!valid(wParam))
            return LB_ERR;
        s.top = static_cast<int>(wParam);
        Repaint(hwnd);
        return 0;
    case LB_GETTOPINDEX:
        return s.top;
    case LB_GETITEMHEIGHT:
        return ItemHeight(hwnd);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        if (!lParam)
            return LB_ERR;
        int start = static_cast<int>(wParam) + 1;
        for (int k = 0; k < count; ++k)
        {
            int i = (std::max(start, 0) + k) % count;
            if (StartsNoCase(s.items[static_cast<size_t>(i)].text, reinterpret_cast<const char*>(lParam),
                             msg == LB_FINDSTRINGEXACT))
                return i;
        }
        return LB_ERR;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        int index = s.top + GET_Y_LPARAM(lParam) / ItemHeight(hwnd);
        if (index < 0 || index >= count)
            return 0;
        bool notify = (StyleOf(hwnd) & LBS_NOTIFY) != 0;
        if (index != s.selection)
        {
            s.selection = index;
            Repaint(hwnd);
            if (notify)
                Notify(hwnd, LBN_SELCHANGE);
        }
        if (msg == WM_LBUTTONDBLCLK && notify)
            Notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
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
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(c.background));
        wc.lpszClassName = c.name;
        RegisterClassInternal(&wc, true);
    }
}

} // namespace platform::detail
