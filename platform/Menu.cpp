// Menus: menu bars of top-level windows in the classic look.

#include <algorithm>
#include <cstring>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/HandleTable.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Built on first use and looked up by every menu function below; each HMENU is a key of this
// table, and a menu lives as long as its entry or any shared_ptr taken from it.
HandleTable<Menu>& Menus()
{
    static auto* table = new HandleTable<Menu>(0x6000'0000u); // never destroyed
    return *table;
}
// Blank space on each side of a menu bar item's text.
constexpr int kItemPadding = 6;
// Longest menu item text kept.
constexpr size_t kMaxItemText = 256;

// An unknown or already destroyed handle gives an empty pointer. A pointer obtained here keeps the
// Menu alive even if DestroyMenu removes it from the table meanwhile.
std::shared_ptr<Menu> FindMenu(HMENU menu)
{
    return Menus().find(reinterpret_cast<uintptr_t>(menu));
}

// The returned HMENU is the table key itself. `popup` only records whether CreatePopupMenu or
// CreateMenu made it.
HMENU NewMenu(bool popup)
{
    auto m = std::make_shared<Menu>();
    m->popup = popup;
    return reinterpret_cast<HMENU>(Menus().add(m));
}

// Copies the items under UserLock so that layout and painting run without holding the lock. An
// unknown handle yields no items, so the bar paints blank and hit tests miss.
std::vector<MenuItem> ItemsOf(HMENU menu)
{
    auto m = FindMenu(menu);
    if (!m)
        return {};
    std::lock_guard lock(UserLock());
    return m->items;
}

// A new font is made on each call; callers select it out and DeleteObject it, as LayoutItems and
// PaintMenuBar do. The negative height asks for an 11-pixel character height.
HFONT MenuFont()
{
    return CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
}

// Drops mnemonic ampersands: "&File" gives "File", "A&&B" gives "A&B" (the first '&' skips to the
// second, which is kept), and a trailing lone '&' is dropped.
std::string Displayed(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

// The boxes of the items of a bar, left to right.
std::vector<RECT> LayoutItems(const std::vector<MenuItem>& items, const RECT& bar)
{
    std::vector<RECT> boxes;
    // A memory DC is used only to measure text in the same font used for painting, so the boxes
    // fit the drawn text.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MenuFont();
    HGDIOBJ old = SelectObject(dc, font);
    int x = bar.left;
    for (const MenuItem& item : items)
    {
        SIZE size{0, 0};
        std::string text = Displayed(item.text);
        if (!(item.flags & MF_SEPARATOR))
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // For example, text 30 pixels wide gives a 42-pixel box; a separator always takes 6. Each
        // box spans the bar's full height, and boxes abut with no gaps.
        int width = (item.flags & MF_SEPARATOR) ? kItemPadding : size.cx + 2 * kItemPadding;
        boxes.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return boxes;
}

} // namespace

namespace detail {

// `hot` is the index of the item drawn with a sunken frame; -1 or any other index that matches no
// item highlights nothing.
void PaintMenuBar(HDC dc, HMENU menu, const RECT& bar, int hot)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    // The whole bar is filled first, so separators and the space after the last item show the menu
    // colour.
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    std::vector<RECT> boxes = LayoutItems(items, bar);
    HFONT font = MenuFont();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].flags & MF_SEPARATOR)
            continue;
        RECT box = boxes[i];
        if (static_cast<int>(i) == hot)
        {
            RECT edge = box;
            DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
        }
        bool grey = (items[i].flags & (MF_GRAYED | MF_DISABLED)) != 0;
        SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        // The raw text is drawn without DT_NOPREFIX, so DrawText turns '&' into an underline. This
        // matches the width LayoutItems measured from Displayed.
        DrawTextA(dc, items[i].text.c_str(), static_cast<int>(items[i].text.size()), &box,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// `p` is in the same coordinates as `bar`. The boxes are half-open, so a point on a shared border
// belongs to the right-hand item. Separators are never returned, while greyed items are.
int MenuItemAt(HMENU menu, const RECT& bar, POINT p)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    std::vector<RECT> boxes = LayoutItems(items, bar);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (p.x >= boxes[i].left && p.x < boxes[i].right && p.y >= boxes[i].top && p.y < boxes[i].bottom &&
            !(items[i].flags & MF_SEPARATOR))
            return static_cast<int>(i);
    return -1;
}

// The whole row is laid out again, because an item's left edge depends on the widths of all items
// before it.
bool MenuItemBox(HMENU menu, const RECT& bar, int index, RECT* box)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    *box = LayoutItems(items, bar)[static_cast<size_t>(index)];
    return true;
}

UINT_PTR MenuItemId(HMENU menu, int index)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return 0;
    return items[static_cast<size_t>(index)].id;
}

} // namespace detail

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

// With MF_POPUP, `idNewItem` is the submenu handle, which DestroyMenu later destroys together with
// this menu. Text is cut at 256 bytes, and separators or null text keep an empty string.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR text)
{
    auto m = FindMenu(menu);
    if (!m)
        return FALSE;
    MenuItem item;
    item.flags = flags;
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idNewItem);
    else
        item.id = idNewItem;
    if (text && !(flags & MF_SEPARATOR))
        item.text.assign(text, strnlen(text, kMaxItemText));
    std::lock_guard lock(UserLock());
    m->items.push_back(item);
    return TRUE;
}

// A null menu removes the bar; child windows cannot have one. The LockedWindow scope ends before
// SetWindowPos, and SWP_FRAMECHANGED makes the frame be recomputed for the new bar.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    if (menu && !FindMenu(menu))
        return FALSE;
    {
        LockedWindow w(hwnd);
        if (!w || (w->style & WS_CHILD))
            return FALSE;
        w->menu = menu;
    }
    return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HMENU GetMenu(HWND hwnd)
{
    LockedWindow w(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// The handle leaves the table first, so lookups fail from here on. Submenus are collected under
// the lock and destroyed after it is released. A submenu already destroyed just returns FALSE.
BOOL DestroyMenu(HMENU menu)
{
    auto m = Menus().remove(reinterpret_cast<uintptr_t>(menu));
    if (!m)
        return FALSE;
    std::vector<HMENU> popups;
    {
        std::lock_guard lock(UserLock());
        for (const MenuItem& item : m->items)
            if (item.popup)
                popups.push_back(item.popup);
        for (auto& [raw, w] : AllWindows())
            if (w->menu == menu && !(w->style & WS_CHILD))
                w->menu = nullptr;
    }
    for (HMENU p : popups)
        DestroyMenu(p);
    return TRUE;
}

// The non-client area is repainted first; the presenter is then told about the top-level window,
// under UserLock.
BOOL DrawMenuBar(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    PaintNonClient(hwnd);
    std::lock_guard lock(UserLock());
    NotifyPresenter(TopLevelOfLocked(hwnd));
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    auto m = FindMenu(menu);
    if (!m)
        return -1;
    std::lock_guard lock(UserLock());
    return static_cast<int>(m->items.size());
}

// Out-of-range positions and popup items give (UINT)-1.
UINT GetMenuItemID(HMENU menu, int pos)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    if (pos < 0 || pos >= static_cast<int>(items.size()) || items[static_cast<size_t>(pos)].popup)
        return static_cast<UINT>(-1);
    return static_cast<UINT>(items[static_cast<size_t>(pos)].id);
}

// By position, popup items are found too. By command, the last non-popup item with that id wins.
// Copies at most size-1 bytes: for example, "Open" with size 3 copies "Op" and returns 2. With no
// buffer, it returns the full length, ampersands included.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    std::vector<MenuItem> items = ItemsOf(menu);
    const MenuItem* found = nullptr;
    if (flags & MF_BYPOSITION)
    {
        if (item < items.size())
            found = &items[item];
    }
    else
    {
        for (const MenuItem& i : items)
            if (i.id == item && !i.popup)
                found = &i;
    }
    if (!found)
        return 0;
    if (buffer && size > 0)
    {
        size_t n = std::min(found->text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, found->text.data(), n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    return static_cast<int>(found->text.size());
}

// The bar must belong to `hwnd` and show `menu`. Item boxes are offset by the window's rectangle,
// so the result is in screen coordinates.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT pos, RECT* rect)
{
    RECT bar;
    HMENU own;
    RECT window;
    {
        std::lock_guard lock(UserLock());
        if (!MenuBarOf(hwnd, &bar, &own) || own != menu)
            return FALSE;
    }
    if (!rect || !GetWindowRect(hwnd, &window))
        return FALSE;
    RECT box;
    if (!MenuItemBox(menu, bar, static_cast<int>(pos), &box))
        return FALSE;
    *rect =
        RECT{box.left + window.left, box.top + window.top, box.right + window.left, box.bottom + window.top};
    return TRUE;
}

} // namespace platform
