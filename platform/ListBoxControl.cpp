// The system list box control ("ListBox"): a single-selection list of texts
// that scrolls (its own scroll bar with WS_VSCROLL, the mouse wheel, the
// keyboard), selects by click, drag and keys, and tells its parent
// LBN_SELCHANGE and LBN_DBLCLK (with LBS_NOTIFY) through WM_COMMAND.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/ControlScrollBar.h"
#include "platform/detail/ControlState.h"

namespace platform::detail {

namespace {

// The text is copied in on insert. data starts at 0 and changes only through LB_SETITEMDATA.
struct ListItem
{
    std::string text;
    LPARAM data = 0;
};

struct ListBoxState
{
    std::vector<ListItem> items;
    // -1 means no selection. top is the index of the first item shown.
    int selection = -1;
    int top = 0;
    int itemHeight = 0; // 0: the font's
    bool focused = false;
    // Between a press over the items and the release, WM_MOUSEMOVE moves the selection.
    bool selecting = false; // the button is down over the items
    bool thumbDrag = false;
    // This is the press's offset within the thumb, so the thumb keeps its grab point while
    // dragged.
    int thumbGrab = 0;
};

int FontHeight(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // The height is at least 1, so the division in LayoutOf never divides by zero.
    return std::max<int>(1, tm.tmHeight);
}

// Where things are: the items' area, the scroll bar (when shown) and how
// many items fit.
struct Layout
{
    RECT client{};
    RECT items{};
    RECT bar{};
    bool hasBar = false;
    bool barLive = false; // there is something to scroll
    int itemHeight = 1;
    int visible = 1;
    ScrollModel model;
};

// The layout is computed again on every use, so changes to size, font, style or item count take
// effect at once.
Layout LayoutOf(HWND hwnd, const ListBoxState& s)
{
    Layout l;
    GetClientRect(hwnd, &l.client);
    l.items = l.client;
    l.itemHeight = s.itemHeight > 0 ? s.itemHeight : FontHeight(hwnd);
    // Only whole items count, and at least 1. For example, a client area 100 high with items 16
    // high gives 6.
    l.visible = std::max(1, static_cast<int>((l.client.bottom - l.client.top) / l.itemHeight));
    auto count = static_cast<int>(s.items.size());
    DWORD style = StyleOf(hwnd);
    l.model = ScrollModel{count, l.visible, s.top};
    l.barLive = count > l.visible;
    // The bar needs WS_VSCROLL. Without anything to scroll, it shows only with
    // LBS_DISABLENOSCROLL, and then it is drawn but presses on it do nothing.
    l.hasBar = (style & WS_VSCROLL) && (l.barLive || (style & LBS_DISABLENOSCROLL));
    if (l.hasBar)
    {
        l.bar = ScrollBarRect(l.client);
        l.items.right = l.bar.left;
    }
    return l;
}

int MaxTop(const Layout& l)
{
    return l.model.MaxPos();
}

void Paint(HWND hwnd, ListBoxState& s)
{
    TextPaint paint;
    if (!BeginTextPaint(hwnd, WM_CTLCOLORLISTBOX, &paint))
        return;
    Layout l = LayoutOf(hwnd, s);
    HDC dc = paint.dc;
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    int saved = SaveDC(dc);
    // The clip cuts a partly shown last line at the items' edge. SaveDC and RestoreDC remove the
    // clip again, so the scroll bar can be drawn outside it.
    IntersectClipRect(dc, l.items.left, l.items.top, l.items.right, l.items.bottom);
    int y = l.items.top;
    for (size_t i = static_cast<size_t>(std::max(s.top, 0)); i < s.items.size() && y < l.items.bottom;
         ++i, y += l.itemHeight)
    {
        RECT line{l.items.left, y, l.items.right, y + l.itemHeight};
        bool selected = static_cast<int>(i) == s.selection;
        if (selected)
            FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT tr{line.left + kTextMargin, line.top, line.right, line.bottom};
        DrawTextA(dc, s.items[i].text.c_str(), static_cast<int>(s.items[i].text.size()), &tr,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The focus rectangle shows only on the selected item, so with no selection a focused list
        // shows none.
        if (selected && s.focused)
            DrawFocusRect(dc, &line);
    }
    RestoreDC(dc, saved);
    if (l.hasBar)
        DrawScrollBar(dc, l.bar, l.model, enabled);
    EndTextPaint(hwnd, &paint);
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// With exact, the lengths must also match, which makes this a case-insensitive equality test.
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

// The search starts just after the index given and wraps around. With 5 items and after 3, it
// checks 4, 0, 1, 2 and 3; after -1 starts at 0. With no items, it returns LB_ERR.
int Find(const ListBoxState& s, WPARAM after, const char* prefix, bool exact)
{
    auto count = static_cast<int>(s.items.size());
    int start = static_cast<int>(after) + 1;
    for (int k = 0; k < count; ++k)
    {
        int i = (std::max(start, 0) + k) % count;
        if (StartsNoCase(s.items[static_cast<size_t>(i)].text, prefix, exact))
            return i;
    }
    return static_cast<int>(LB_ERR);
}

void SetTop(HWND hwnd, ListBoxState& s, int top)
{
    Layout l = LayoutOf(hwnd, s);
    // The top is clamped to 0 through the largest top the scroll model allows. It repaints only on
    // a change.
    top = std::clamp(top, 0, MaxTop(l));
    if (top != s.top)
    {
        s.top = top;
        Repaint(hwnd);
    }
}

// Scrolls so that the item shows.
void Reveal(HWND hwnd, ListBoxState& s, int index)
{
    if (index < 0)
        return;
    Layout l = LayoutOf(hwnd, s);
    // For example, with top 2 and 5 visible, index 9 sets top to 5. It does not repaint; callers
    // do.
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + l.visible)
        s.top = index - l.visible + 1;
    s.top = std::clamp(s.top, 0, MaxTop(l));
}

// Selects an item as the user does: shows it and tells the parent.
void UserSelect(HWND hwnd, ListBoxState& s, int index)
{
    // Unlike LB_SETCURSEL, this path sends LBN_SELCHANGE. The clamp lets KeyDown pass indexes past
    // either end.
    auto count = static_cast<int>(s.items.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    Reveal(hwnd, s, index);
    bool changed = index != s.selection;
    s.selection = index;
    Repaint(hwnd);
    if (changed && (StyleOf(hwnd) & LBS_NOTIFY))
        Notify(hwnd, LBN_SELCHANGE);
}

// A press on the scroll bar; true when it was there.
bool BarPress(HWND hwnd, ListBoxState& s, int x, int y)
{
    Layout l = LayoutOf(hwnd, s);
    // Any press at or right of the bar's left edge belongs to the bar. When there is nothing to
    // scroll, it is swallowed.
    if (!l.hasBar || x < l.bar.left)
        return false;
    if (!l.barLive)
        return true;
    int thumbTop = 0;
    switch (HitScrollBar(l.bar, l.model, y, &thumbTop))
    {
    case ScrollHit::LineUp:
        SetTop(hwnd, s, s.top - 1);
        break;
    case ScrollHit::LineDown:
        SetTop(hwnd, s, s.top + 1);
        break;
    case ScrollHit::PageUp:
        SetTop(hwnd, s, s.top - l.visible);
        break;
    case ScrollHit::PageDown:
        SetTop(hwnd, s, s.top + l.visible);
        break;
    case ScrollHit::Thumb:
        s.thumbDrag = true;
        s.thumbGrab = y - thumbTop;
        SetCapture(hwnd);
        break;
    default:
        break;
    }
    return true;
}

int ItemAt(HWND hwnd, const ListBoxState& s, int y)
{
    Layout l = LayoutOf(hwnd, s);
    // A y above the items area gives top - 1, and a y below the last item gives an index at or
    // past count. Callers check or clamp the result.
    return s.top + (y >= l.items.top ? (y - l.items.top) / l.itemHeight : -1);
}

void KeyDown(HWND hwnd, ListBoxState& s, WPARAM vk)
{
    auto count = static_cast<int>(s.items.size());
    if (count == 0)
        return;
    Layout l = LayoutOf(hwnd, s);
    // A page is one item less than fits, and at least 1, so one item overlaps. For example, 6
    // visible gives a page of 5. Arrow and page keys with no selection select the first item.
    int page = std::max(1, l.visible - 1);
    int at = s.selection;
    switch (vk)
    {
    case VK_UP:
        at = at < 0 ? 0 : at - 1;
        break;
    case VK_DOWN:
        at = at < 0 ? 0 : at + 1;
        break;
    case VK_PRIOR:
        at = at < 0 ? 0 : at - page;
        break;
    case VK_NEXT:
        at = at < 0 ? 0 : at + page;
        break;
    case VK_HOME:
        at = 0;
        break;
    case VK_END:
        at = count - 1;
        break;
    default:
        return;
    }
    UserSelect(hwnd, s, at);
}

} // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto state = ControlState<ListBoxState>(hwnd);
    ListBoxState& s = *state;
    // count is taken before the switch, so the insert and delete cases see the count from before
    // their change.
    auto count = static_cast<int>(s.items.size());
    // The index is compared as an int, so WPARAM(-1) is rejected.
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg)
    {
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        ListItem item{lParam ? reinterpret_cast<const char*>(lParam) : "", 0};
        size_t at = s.items.size();
        // LB_INSERTSTRING with -1 or an index past the end appends. LB_ADDSTRING with LBS_SORT
        // uses upper_bound, so equal texts go after the existing ones.
        if (msg == LB_INSERTSTRING && static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) <= count)
            at = wParam;
        else if (msg == LB_ADDSTRING && (StyleOf(hwnd) & LBS_SORT))
            at = static_cast<size_t>(std::upper_bound(s.items.begin(), s.items.end(), item,
                                                      [](const ListItem& a, const ListItem& b) {
                                                          return LessNoCase(a.text, b.text);
                                                      }) -
                                     s.items.begin());
        s.items.insert(s.items.begin() + static_cast<long>(at), item);
        // The selection shifts so that it stays on the same item.
        if (s.selection >= static_cast<int>(at))
            s.selection++;
        Repaint(hwnd);
        return static_cast<LRESULT>(at);
    }
    case LB_DELETESTRING: {
        if (!valid(wParam))
            return LB_ERR;
        s.items.erase(s.items.begin() + static_cast<long>(wParam));
        if (s.selection == static_cast<int>(wParam))
            s.selection = -1;
        else if (s.selection > static_cast<int>(wParam))
            s.selection--;
        Layout l = LayoutOf(hwnd, s);
        // Deleting can lower the largest top, so top is clamped again. The return value is the
        // number of items left.
        s.top = std::clamp(s.top, 0, MaxTop(l));
        Repaint(hwnd);
        return static_cast<LRESULT>(s.items.size());
    }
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
        // The copy includes the terminator, so the caller's buffer must hold LB_GETTEXTLEN + 1
        // bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), s.items[wParam].text.c_str(),
                    s.items[wParam].text.size() + 1);
        return static_cast<LRESULT>(s.items[wParam].text.size());
    case LB_GETTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(s.items[wParam].text.size()) : LB_ERR;
    case LB_SETCURSEL:
        // An invalid index such as -1 clears the selection and answers LB_ERR. No notification is
        // sent.
        s.selection = valid(wParam) ? static_cast<int>(wParam) : -1;
        Reveal(hwnd, s, s.selection);
        Repaint(hwnd);
        return valid(wParam) ? static_cast<LRESULT>(wParam) : LB_ERR;
    case LB_GETCURSEL:
        return s.selection;
    case LB_GETSEL:
        return valid(wParam) ? (static_cast<int>(wParam) == s.selection ? 1 : 0) : LB_ERR;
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
        SetTop(hwnd, s, static_cast<int>(wParam));
        return 0;
    case LB_GETTOPINDEX:
        return s.top;
    case LB_GETITEMHEIGHT:
        return LayoutOf(hwnd, s).itemHeight;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        s.itemHeight = LOWORD(lParam);
        // A new height changes how many items fit, so top is clamped again.
        SetTop(hwnd, s, s.top);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return lParam ? Find(s, wParam, reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT)
                      : LB_ERR;
    case LB_SELECTSTRING: {
        // The match is by prefix, and the selection changes without LBN_SELCHANGE.
        int at = lParam ? Find(s, wParam, reinterpret_cast<const char*>(lParam), false) : -1;
        if (at < 0)
            return LB_ERR;
        s.selection = at;
        Reveal(hwnd, s, at);
        Repaint(hwnd);
        return at;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (BarPress(hwnd, s, x, y))
            return 0;
        int index = ItemAt(hwnd, s, y);
        // A press below the last item leaves the selection as it is.
        if (index < 0 || index >= count)
            return 0;
        s.selecting = true;
        SetCapture(hwnd);
        UserSelect(hwnd, s, index);
        // A double click first selects (with LBN_SELCHANGE if the selection changed), then sends
        // LBN_DBLCLK.
        if (msg == WM_LBUTTONDBLCLK && (StyleOf(hwnd) & LBS_NOTIFY))
            Notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int y = GET_Y_LPARAM(lParam);
        if (s.thumbDrag)
        {
            Layout l = LayoutOf(hwnd, s);
            SetTop(hwnd, s, ScrollPosForThumb(l.bar, l.model, y - s.thumbGrab));
        }
        else if (s.selecting && count > 0)
        {
            // Dragging past either edge selects the nearest item, and UserSelect scrolls it into
            // view.
            int index = std::clamp(ItemAt(hwnd, s, y), 0, count - 1);
            if (index != s.selection)
                UserSelect(hwnd, s, index);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (s.selecting || s.thumbDrag)
        {
            s.selecting = s.thumbDrag = false;
            ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
        // Each WHEEL_DELTA scrolls 3 items, using integer division. A delta of 120 lowers top by
        // 3, and -240 raises it by 6.
        SetTop(hwnd, s, s.top - 3 * static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, s, wParam);
        return 0;
    case WM_CHAR: {
        // A letter selects the next item that starts with it.
        char prefix[2] = {static_cast<char>(wParam), 0};
        if (static_cast<unsigned char>(prefix[0]) > ' ' && count > 0)
        {
            // The search starts after the current selection, so typing the same letter again
            // cycles through the items that start with it.
            int at = Find(s, static_cast<WPARAM>(s.selection), prefix, false);
            if (at >= 0)
                UserSelect(hwnd, s, at);
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (StyleOf(hwnd) & LBS_NOTIFY)
            Notify(hwnd, s.focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_SIZE:
        // After a resize, a different number of items fits, so top is clamped again.
        SetTop(hwnd, s, s.top);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return 0x0081; // wants characters and arrows
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform::detail
