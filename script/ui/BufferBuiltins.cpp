// Buffering and update control: where drawing goes (the window or its
// off-screen picture) and when the picture reaches the screen.
#include "script/ui/UiSupport.h"

namespace scriptui::detail {

namespace {

using toolkit::DrawingMode;

void AddModes(vm::BuiltinRegistry& r, UiHost& ui, int32_t number, int32_t windowNumber, const char* name,
              const char* windowName, DrawingMode mode)
{
    Add(r, number, name, {}, [&ui, mode](vm::BuiltinCall& c, const Args&) {
        c.ReturnInt(Manager(ui).SetDrawingMode(CurrentWindow(ui), mode));
    });
    Add(r, windowNumber, windowName, {W}, [&ui, mode](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(Manager(ui).SetDrawingMode(a.Int(0), mode));
    });
}

} // namespace

void RegisterBufferBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    toolkit::WindowManager& m = Manager(ui);
    AddModes(r, ui, -3100, -3106, "AutoBuffer", "Window.AutoBuffer", DrawingMode::FollowFocus);
    AddModes(r, ui, -3101, -3107, "DontBuffer", "Window.DontBuffer", DrawingMode::AlwaysScreen);
    AddModes(r, ui, -3102, -3108, "AlwaysBuffer", "Window.AlwaysBuffer", DrawingMode::AlwaysOffScreen);
    Add(r, -3103, "Update", {},
        [&ui, &m](vm::BuiltinCall& c, const Args&) { c.ReturnInt(m.ForceRefresh(CurrentWindow(ui))); });
    Add(r, -3104, "DontUpdate", {},
        [&ui, &m](vm::BuiltinCall& c, const Args&) { c.ReturnInt(m.HoldRefresh(CurrentWindow(ui))); });
    Add(r, -3105, "AutoUpdate", {},
        [&ui, &m](vm::BuiltinCall& c, const Args&) { c.ReturnInt(m.ReleaseRefresh(CurrentWindow(ui))); });
    Add(r, -3109, "Window.Update", {W},
        [&m](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(m.ForceRefresh(a.Int(0))); });
    Add(r, -3110, "Window.DontUpdate", {W},
        [&m](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(m.HoldRefresh(a.Int(0))); });
    Add(r, -3111, "Window.AutoUpdate", {W},
        [&m](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(m.ReleaseRefresh(a.Int(0))); });
}

} // namespace scriptui::detail
