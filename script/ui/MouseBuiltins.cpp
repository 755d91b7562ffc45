// The mouse as a window saw it: position, clicks and moves. A button's id
// given to Window.MouseClicked answers whether the button was pressed.
#include "script/ui/UiSupport.h"

namespace scriptui::detail {

namespace {

bool IsButton(UiHost& ui, int id)
{
    toolkit::RegistryEntry* entry = Manager(ui).Lookup(id);
    return entry && entry->m_iKind == toolkit::ObjectKind::Button;
}

// 1 when the mouse was ever seen in the window, with its last position stored.
int MousePosition(UiHost& ui, vm::BuiltinCall& c, int id, uint32_t xAt, uint32_t yAt)
{
    if (!FindUserWindow(ui, id, false))
        return 0;
    int x = 0, y = 0;
    const int seen = Manager(ui).MousePosition(id, &x, &y);
    c.StoreWordAt(xAt, uint32_t(x));
    c.StoreWordAt(yAt, uint32_t(y));
    return seen;
}

int Clicked(UiHost& ui, int id)
{
    if (IsButton(ui, id))
        return Manager(ui).WasPressed(id);
    return Manager(ui).WasClicked(id);
}

int Reset(UiHost& ui, int id)
{
    if (IsButton(ui, id))
        return Manager(ui).ClearPressed(id), 1;
    return Manager(ui).ClearMouseFlags(id);
}

} // namespace

void RegisterMouseBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    // KeyPressed (-514): a console host has no keyboard and answers 0; with
    // windows it answers 1 while a key typed into the current window waits in
    // its key buffer (the key stays there). It opens no window of its own.
    r.Add(-514, "KeyPressed", 0, [&ui](vm::BuiltinCall& c) {
        c.r0 = 0;
        if (ui.manager)
            c.ReturnInt(ui.manager->KeyAvailable(ExistingCurrentWindow(ui)));
    });
    Add(r, ui, -3012, "GetMousePos", {W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(MousePosition(ui, c, CurrentWindow(ui), a.Word(0), a.Word(1)));
    });
    Add(r, ui, -3071, "Window.GetMousePos", {W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(MousePosition(ui, c, a.Int(0), a.Word(1), a.Word(2)));
    });
    Add(r, ui, -3013, "ResetMouse", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Reset(ui, CurrentWindow(ui))); });
    Add(r, ui, -3072, "Window.ResetMouse", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Reset(ui, a.Int(0))); });
    Add(r, ui, -3014, "MouseClicked", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Clicked(ui, CurrentWindow(ui))); });
    Add(r, ui, -3073, "Window.MouseClicked", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Clicked(ui, a.Int(0))); });
    Add(r, ui, -3015, "MouseMoved", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Manager(ui).WasMoved(CurrentWindow(ui))); });
    Add(r, ui, -3074, "Window.MouseMoved", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).WasMoved(a.Int(0))); });
}

} // namespace scriptui::detail
