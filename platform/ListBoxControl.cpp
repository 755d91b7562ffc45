// The system list box control ("ListBox") in its first, plain form: it keeps
// and shows its items, selects by click and sends the main notifications.
// (Scrolling comes later.)

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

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

} // namespace platform::detail
