// Controls: scroll bars, buttons, menus, and the control diagnostics ct, ct2
// and mt.
#include "script/ui/UiSupport.h"

#include "platform/User.h"
#include "script/compiler/Error.h"

namespace scriptui::detail {

namespace {

// Returns an entry only when its kind matches and it has a native handle. Otherwise it returns
// null, and the scroll bar and button builtins do nothing.
toolkit::RegistryEntry* Control(UiHost& ui, int id, toolkit::ObjectKind kind)
{
    toolkit::RegistryEntry* entry = Manager(ui).Lookup(id);
    return entry && entry->m_iKind == kind && entry->m_hWnd ? entry : nullptr;
}

// Returns 0 without creating anything when the window is unknown. All four numbers go through
// Coord.
int ScrollBar(UiHost& ui, int windowId, int32_t x, int32_t y, int32_t w, int32_t h,
              const std::string& options)
{
    if (!FindUserWindow(ui, windowId, false))
        return 0;
    return Manager(ui).CreateScrollBar(windowId, Coord(x), Coord(y), Coord(w), Coord(h), options.c_str());
}

// The builtins without an options argument pass an empty options string.
int Button(UiHost& ui, int windowId, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& caption,
           const std::string& options)
{
    if (!FindUserWindow(ui, windowId, false))
        return 0;
    return Manager(ui).CreateButton(windowId, Coord(x), Coord(y), Coord(w), Coord(h), caption.c_str(),
                                    options.c_str());
}

// A diagnostic line: to the toolkit's debug window (when one is set) and to the
// engine's message output.
void Diagnose(UiHost& ui, const std::string& line)
{
    Manager(ui).Diagnostic(line);
    script::SendEngineMessage(line);
}

// Names used in ct lines; any kind not listed prints as "none".
const char* KindName(toolkit::ObjectKind kind)
{
    switch (kind)
    {
    case toolkit::ObjectKind::ScrollBar:
        return "scroll bar";
    case toolkit::ObjectKind::Button:
        return "button";
    case toolkit::ObjectKind::Menu:
        return "menu";
    case toolkit::ObjectKind::UserWindow:
        return "window";
    case toolkit::ObjectKind::Image:
        return "image";
    case toolkit::ObjectKind::ListBox:
        return "list box";
    case toolkit::ObjectKind::EditBox:
        return "edit box";
    default:
        return "none";
    }
}

// ct: the controls of the current window, one line each.
void ControlTest(UiHost& ui, bool everyObject)
{
    // The current window may not be found, and window is then null.
    const int current = ExistingCurrentWindow(ui);
    toolkit::UserWindow* window = FindUserWindow(ui, current, false);
    const toolkit::ObjectRegistry& registry = Manager(ui).Registry();
    int count = 0;
    for (toolkit::RegistryEntry* entry = registry.First(); entry;
         entry = toolkit::ObjectRegistry::Next(*entry))
    {
        // Dead entries are neither printed nor counted.
        if (!entry->IsAlive())
            continue;
        // Only buttons, scroll bars, list boxes and edit boxes count as controls; menus, windows
        // and images do not.
        const bool control = entry->m_iKind == toolkit::ObjectKind::Button ||
                             entry->m_iKind == toolkit::ObjectKind::ScrollBar ||
                             entry->m_iKind == toolkit::ObjectKind::ListBox ||
                             entry->m_iKind == toolkit::ObjectKind::EditBox;
        // ct2 (everyObject) lists every live entry of any kind and owner. ct lists only controls
        // owned by the current window, and nothing when that window is not found.
        if (!everyObject && (!control || !window || entry->m_pOwner != window))
            continue;
        ++count;
        // Example line: "ct: id 5 button at (10, 20) size 80 x 24".
        Diagnose(ui, "ct: id " + std::to_string(entry->Id()) + " " + KindName(entry->m_iKind) + " at (" +
                         std::to_string(entry->m_iX) + ", " + std::to_string(entry->m_iY) + ") size " +
                         std::to_string(entry->m_iWidth) + " x " + std::to_string(entry->m_iHeight));
    }
    // The summary reads, for example, "ct: 3 controls in window 2" for ct and "ct: 7 objects" for
    // ct2.
    Diagnose(ui, std::string("ct: ") + std::to_string(count) +
                     (everyObject ? " objects" : " controls in window ") +
                     (everyObject ? "" : std::to_string(current)));
}

// mt: the current window's last mouse position (reading it clears the moved
// flag, as GetMousePos does).
void MouseTest(UiHost& ui)
{
    const int current = ExistingCurrentWindow(ui);
    int x = 0, y = 0;
    // Without a current window, mt prints one message and never calls MousePosition.
    if (!FindUserWindow(ui, current, false))
    {
        Diagnose(ui, "mt: no current window");
        return;
    }
    const int seen = Manager(ui).MousePosition(current, &x, &y);
    // Example: "mt: window 2 mouse seen at (40, 12)". x and y stay 0 unless MousePosition fills
    // them.
    Diagnose(ui, "mt: window " + std::to_string(current) + " mouse " + (seen ? "seen" : "not seen") +
                     " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

} // namespace

void RegisterControlBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    // CreateScrollBar uses the current window; Window.CreateScrollBar takes the window as its
    // first argument.
    Add(r, ui, -3030, "CreateScrollBar", {W, W, W, W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(ScrollBar(ui, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Text(4)));
    });
    Add(r, ui, -3077, "Window.CreateScrollBar", {W, W, W, W, W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(ScrollBar(ui, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Text(5)));
    });
    Add(r, ui, -3031, "ScrollBar.GetPos", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (toolkit::RegistryEntry* bar = Control(ui, a.Int(0), toolkit::ObjectKind::ScrollBar))
        {
            int position = 0;
            // The native query goes through RunOnUiThread. The lambda writes position by
            // reference, and the value is returned after that call.
            Manager(ui).RunOnUiThread(
                [&] { position = platform::GetScrollPos(bar->m_hWnd, platform::SB_CTL); });
            c.ReturnInt(position);
        }
    });
    Add(r, ui, -3032, "ScrollBar.Close", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (Control(ui, a.Int(0), toolkit::ObjectKind::ScrollBar))
            Manager(ui).Remove(a.Int(0));
    });
    Add(r, ui, -3033, "ScrollBar.SetRange", {W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (toolkit::RegistryEntry* bar = Control(ui, a.Int(0), toolkit::ObjectKind::ScrollBar))
        {
            // high is raised to low when it is smaller: SetRange(id, 10, 5) sets the range 10 to
            // 10.
            const int low = a.Int(1), high = std::max(a.Int(1), a.Int(2));
            Manager(ui).RunOnUiThread(
                [&] { platform::SetScrollRange(bar->m_hWnd, platform::SB_CTL, low, high, platform::TRUE); });
        }
    });
    Add(r, ui, -3034, "ScrollBar.SetPos", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (toolkit::RegistryEntry* bar = Control(ui, a.Int(0), toolkit::ObjectKind::ScrollBar))
        {
            // The position is passed as given, together with the TRUE flag.
            const int position = a.Int(1);
            Manager(ui).RunOnUiThread(
                [&] { platform::SetScrollPos(bar->m_hWnd, platform::SB_CTL, position, platform::TRUE); });
        }
    });
    // The five-argument CreateButton passes empty options; the six-argument form at -3039 passes
    // them through.
    Add(r, ui, -3035, "CreateButton", {W, W, W, W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(Button(ui, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Text(4), ""));
    });
    Add(r, ui, -3039, "CreateButton", {W, W, W, W, S, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(
            Button(ui, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Text(4), a.Text(5)));
    });
    Add(r, ui, -3078, "Window.CreateButton", {W, W, W, W, W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(Button(ui, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Text(5), ""));
    });
    // The entry is removed only when the id names a button with a native handle.
    Add(r, ui, -3036, "Button.Close", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (Control(ui, a.Int(0), toolkit::ObjectKind::Button))
            Manager(ui).Remove(a.Int(0));
    });
    Add(r, ui, -3040, "Button.Show", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (toolkit::RegistryEntry* button = Control(ui, a.Int(0), toolkit::ObjectKind::Button))
            Manager(ui).RunOnUiThread([&] { platform::ShowWindow(button->m_hWnd, platform::SW_SHOW); });
    });
    // Both colour setters convert the script value with Colour before handing it to the manager.
    Add(r, ui, -3041, "Button.SetFgColor", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (Control(ui, a.Int(0), toolkit::ObjectKind::Button))
            Manager(ui).SetControlTextColour(a.Int(0), Colour(a.Int(1)));
    });
    Add(r, ui, -3042, "Button.SetBgColor", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (Control(ui, a.Int(0), toolkit::ObjectKind::Button))
            Manager(ui).SetControlFaceColour(a.Int(0), Colour(a.Int(1)));
    });
    // Width and height come from the registry entry, not from the native window.
    Add(r, ui, -3043, "Button.GetWidth", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (toolkit::RegistryEntry* button = Control(ui, a.Int(0), toolkit::ObjectKind::Button))
            c.ReturnInt(button->m_iWidth);
    });
    Add(r, ui, -3044, "Button.GetHeight", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (toolkit::RegistryEntry* button = Control(ui, a.Int(0), toolkit::ObjectKind::Button))
            c.ReturnInt(button->m_iHeight);
    });
    // ct, ct2 and mt are diagnostics that only print lines; they return nothing.
    Add(r, ui, -3049, "ct", {}, [&ui](vm::BuiltinCall&, const Args&) { ControlTest(ui, false); });
    Add(r, ui, -3050, "ct2", {}, [&ui](vm::BuiltinCall&, const Args&) { ControlTest(ui, true); });
    Add(r, ui, -3051, "mt", {}, [&ui](vm::BuiltinCall&, const Args&) { MouseTest(ui); });
    Add(r, ui, -3052, "CreateMenu", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Manager(ui).CreateMenu()); });
    // Activate and AddItem pass the id to the manager without checking its kind.
    Add(r, ui, -3053, "Menu.Activate", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).SetMenu(a.Int(0))); });
    Add(r, ui, -3054, "Menu.AddItem", {W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string text = a.Text(1);
        c.ReturnInt(Manager(ui).AddMenuItem(a.Int(0), text.c_str()));
    });
}

} // namespace scriptui::detail
