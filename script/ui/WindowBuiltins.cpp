// Windows: making them, the current window, sizes, places, showing, hiding,
// closing and focus. Text written into a window by id is here too.
#include "script/ui/UiSupport.h"

#include "platform/User.h"

namespace scriptui::detail {

namespace {

// Stores the client size of a window through two @Integer arguments.
void StoreSize(UiHost& ui, vm::BuiltinCall& c, int id, uint32_t widthAt, uint32_t heightAt)
{
    // ClientSize returning 0 is taken as failure. Nothing is stored, so the script's two @Integer
    // variables keep what they held, and R0 stays as the caller left it.
    int width = 0, height = 0;
    if (toolkit::ClientSize(Manager(ui), id, &width, &height) == 0)
        return;
    // Each store goes through the pointer check. An address outside the program's areas and this
    // thread's stack ends the run with a memory fault instead of being written.
    c.StoreWordAt(widthAt, uint32_t(width));
    c.StoreWordAt(heightAt, uint32_t(height));
}

int ClientWidth(UiHost& ui, int id)
{
    int width = 0;
    // The status of ClientSize is not looked at here. The answer is whatever width holds
    // afterwards, starting from 0, and the height is not asked for.
    toolkit::ClientSize(Manager(ui), id, &width, nullptr);
    return width;
}

int ClientHeight(UiHost& ui, int id)
{
    int height = 0;
    // As in ClientWidth, but here the width is the part not asked for.
    toolkit::ClientSize(Manager(ui), id, nullptr, &height);
    return height;
}

// The window's place (its parent's client coordinates), read on the
// user-interface thread that keeps it.
int Position(UiHost& ui, int id, bool vertical)
{
    // An id that names no user window answers 0, which a script cannot tell apart from a window
    // placed at 0.
    toolkit::UserWindow* window = FindUserWindow(ui, id, false);
    if (!window)
        return 0;
    int at = 0;
    toolkit::RegistryEntry* entry = Manager(ui).Lookup(id);
    // The place is read from the registry entry's stored fields, not from the platform. So it is
    // only as current as the last successful MoveTo.
    Manager(ui).RunOnUiThread([&] { at = vertical ? entry->m_iY : entry->m_iX; });
    return at;
}

// Moves a window; `relative` adds the numbers to its place.
int MoveTo(UiHost& ui, int id, int x, int y, bool relative)
{
    toolkit::UserWindow* window = FindUserWindow(ui, id, false);
    if (!window)
        return 0;
    toolkit::RegistryEntry* entry = Manager(ui).Lookup(id);
    Manager(ui).RunOnUiThread([&] {
        // A relative move adds to the stored place and passes the sum through Coord. For example,
        // an entry at x 100 with x = -30 moves to 70.
        const int newX = relative ? Coord(entry->m_iX + x) : x;
        const int newY = relative ? Coord(entry->m_iY + y) : y;
        // SWP_NOSIZE and SWP_NOZORDER make the call ignore the 0, 0 size and keep the stacking
        // order, so only the place changes.
        if (platform::SetWindowPos(window->m_hWnd, nullptr, newX, newY, 0, 0,
                                   platform::SWP_NOSIZE | platform::SWP_NOZORDER))
        {
            // The stored place changes only when the move succeeded. This keeps GetPosX and
            // GetPosY in step with the window on screen.
            entry->m_iX = newX;
            entry->m_iY = newY;
        }
    });
    // 1 means the window was found; it does not report whether SetWindowPos succeeded.
    return 1;
}

int Maximize(UiHost& ui, int id)
{
    toolkit::UserWindow* window = FindUserWindow(ui, id, false);
    if (!window)
        return 0;
    Manager(ui).RunOnUiThread([&] { platform::ShowWindow(window->m_hWnd, platform::SW_MAXIMIZE); });
    return 1;
}

// The parent of windows that CreateWindow makes: the host window while it lives.
int ParentForNewWindows(UiHost& ui)
{
    // Gives 0, meaning no parent, when there is no host window or the manager no longer has it
    // registered.
    return ui.hostWindow != 0 && Manager(ui).LookupUserWindow(ui.hostWindow) ? ui.hostWindow : 0;
}

void WriteTo(UiHost& ui, vm::BuiltinCall& c, int id, const std::string& text)
{
    // Only a non-zero Print counts as a written line and returns 1. Otherwise R0 keeps the
    // caller's value.
    if (toolkit::Print(Manager(ui), id, text.c_str()) != 0)
    {
        c.host.outputLines++;
        c.ReturnInt(1);
    }
}

} // namespace

void RegisterWindowBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    Add(r, ui, -3005, "GetWindowSize", {W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        StoreSize(ui, c, CurrentWindow(ui), a.Word(0), a.Word(1));
    });
    Add(r, ui, -3018, "MaximizeWindow", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Maximize(ui, CurrentWindow(ui))); });
    Add(r, ui, -3055, "CreateWindow", {W, W, W, W, S, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string title = a.Text(4), options = a.Text(5);
        // The host's path is taken when there is no manager, or when nothing is current yet and
        // the host supplied openWindow. Only the size arguments and the two texts reach
        // openWindow; the place arguments are not used.
        if (!ui.manager || (!ExistingCurrentWindow(ui) && ui.openWindow))
        {
            // The host's first window: the script's size, title and options.
            const int id =
                ui.openWindow ? ui.openWindow(Coord(a.Int(2)), Coord(a.Int(3)), title, options) : 0;
            // Without a manager there is nothing to make current. The id is 0 when the host has no
            // openWindow.
            if (id != 0 && ui.manager)
                Manager(ui).SetCurrentWindow(id);
            c.ReturnInt(id);
            return;
        }
        // Later windows are made by the manager, under the host window while it is still
        // registered, and become the current window.
        const int id =
            Manager(ui).CreateWindow(ParentForNewWindows(ui), Coord(a.Int(0)), Coord(a.Int(1)),
                                     Coord(a.Int(2)), Coord(a.Int(3)), title.c_str(), options.c_str());
        if (id != 0)
            Manager(ui).SetCurrentWindow(id);
        c.ReturnInt(id);
    });
    Add(r, ui, -3056, "Window.CreateWindow", {W, W, W, W, W, S, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const int parent = a.Int(0);
        // Parent 0 makes a window with no parent. A non-zero parent that is not a user window
        // returns without setting a result. Unlike CreateWindow, the new window does not become
        // current.
        if (parent != 0 && !FindUserWindow(ui, parent, false))
            return;
        const std::string title = a.Text(5), options = a.Text(6);
        c.ReturnInt(Manager(ui).CreateWindow(parent, Coord(a.Int(1)), Coord(a.Int(2)), Coord(a.Int(3)),
                                             Coord(a.Int(4)), title.c_str(), options.c_str()));
    });
    Add(r, ui, -3057, "Window.Write", {W, S},
        [&ui](vm::BuiltinCall& c, const Args& a) { WriteTo(ui, c, a.Int(0), a.Text(1)); });
    Add(r, ui, -3058, "Window.Writeln", {W, S},
        [&ui](vm::BuiltinCall& c, const Args& a) { WriteTo(ui, c, a.Int(0), a.Text(1) + "\n"); });
    Add(r, ui, -3066, "Window.GetWindowSize", {W, W, W},
        [&ui](vm::BuiltinCall& c, const Args& a) { StoreSize(ui, c, a.Int(0), a.Word(1), a.Word(2)); });
    Add(r, ui, -3075, "SetCurrentWindow", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const int id = a.Int(0);
        // An unknown id answers 0 and leaves the current window as it was.
        c.ReturnInt(FindUserWindow(ui, id, false) ? Manager(ui).SetCurrentWindow(id) : 0);
    });
    Add(r, ui, -3076, "ResetCurrentWindow", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Manager(ui).SelectFirstWindow()); });
    Add(r, ui, -3080, "SetFocus", {},
        [&ui](vm::BuiltinCall&, const Args&) { Manager(ui).BringToFront(CurrentWindow(ui)); });
    Add(r, ui, -3081, "Window.SetFocus", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        // An unknown id does nothing. Neither focus built-in sets a result.
        if (FindUserWindow(ui, a.Int(0), false))
            Manager(ui).BringToFront(a.Int(0));
    });
    Add(r, ui, -3091, "Window.GetWidth", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(ClientWidth(ui, a.Int(0))); });
    Add(r, ui, -3092, "Window.GetHeight", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(ClientHeight(ui, a.Int(0))); });
    Add(r, ui, -3093, "Window.GetPosX", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Position(ui, a.Int(0), false)); });
    Add(r, ui, -3094, "Window.GetPosY", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Position(ui, a.Int(0), true)); });
    // Hide and Show pass the id straight to the manager, with no FindUserWindow check, and return
    // the manager's answer.
    Add(r, ui, -3095, "Window.Hide", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).HideWindow(a.Int(0))); });
    Add(r, ui, -3096, "Window.SetPos", {W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(MoveTo(ui, a.Int(0), Coord(a.Int(1)), Coord(a.Int(2)), false));
    });
    Add(r, ui, -3097, "Window.AdjustPos", {W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(MoveTo(ui, a.Int(0), Coord(a.Int(1)), Coord(a.Int(2)), true));
    });
    Add(r, ui, -3098, "Window.Show", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).ShowWindow(a.Int(0))); });
    Add(r, ui, -3099, "Window.Close", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const int id = a.Int(0);
        // The id's entry in ui.infoWindows is dropped before the manager closes the window,
        // whether or not the close succeeds.
        ui.infoWindows.erase(id);
        c.ReturnInt(Manager(ui).CloseWindow(id));
    });
    Add(r, ui, -3134, "GetWidth", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(ClientWidth(ui, CurrentWindow(ui))); });
    Add(r, ui, -3135, "GetHeight", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(ClientHeight(ui, CurrentWindow(ui))); });
}

} // namespace scriptui::detail
