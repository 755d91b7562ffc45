// Buffering and update control: where drawing goes (the window or its
// off-screen picture) and when the picture reaches the screen.
#include "script/ui/UiSupport.h"

namespace scriptui::detail {

namespace {

using toolkit::DrawingMode;

// Registers a pair of builtins, one for the current window and one that takes a window id. The
// mode is captured by value, so each pair keeps its own DrawingMode.
void AddModes(vm::BuiltinRegistry& r, UiHost& ui, int32_t number, int32_t windowNumber, const char* name,
              const char* windowName, DrawingMode mode)
{
    Add(r, ui, number, name, {}, [&ui, mode](vm::BuiltinCall& c, const Args&) {
        c.ReturnInt(Manager(ui).SetDrawingMode(CurrentWindow(ui), mode));
    });
    Add(r, ui, windowNumber, windowName, {W}, [&ui, mode](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(Manager(ui).SetDrawingMode(a.Int(0), mode));
    });
}

} // namespace

void RegisterBufferBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    // AutoBuffer maps to FollowFocus, DontBuffer to AlwaysScreen and AlwaysBuffer to
    // AlwaysOffScreen. The Window.* forms take the id as their only argument.
    AddModes(r, ui, -3100, -3106, "AutoBuffer", "Window.AutoBuffer", DrawingMode::FollowFocus);
    AddModes(r, ui, -3101, -3107, "DontBuffer", "Window.DontBuffer", DrawingMode::AlwaysScreen);
    AddModes(r, ui, -3102, -3108, "AlwaysBuffer", "Window.AlwaysBuffer", DrawingMode::AlwaysOffScreen);
    // Update forces a refresh, DontUpdate holds refreshes and AutoUpdate releases them, all on the
    // current window. Each returns the manager's result.
    Add(r, ui, -3103, "Update", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Manager(ui).ForceRefresh(CurrentWindow(ui))); });
    Add(r, ui, -3104, "DontUpdate", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Manager(ui).HoldRefresh(CurrentWindow(ui))); });
    Add(r, ui, -3105, "AutoUpdate", {}, [&ui](vm::BuiltinCall& c, const Args&) {
        c.ReturnInt(Manager(ui).ReleaseRefresh(CurrentWindow(ui)));
    });
    // The same three calls as Update, DontUpdate and AutoUpdate, on a window id from the script;
    // the id is passed unchecked.
    Add(r, ui, -3109, "Window.Update", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).ForceRefresh(a.Int(0))); });
    Add(r, ui, -3110, "Window.DontUpdate", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).HoldRefresh(a.Int(0))); });
    Add(r, ui, -3111, "Window.AutoUpdate", {W},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(Manager(ui).ReleaseRefresh(a.Int(0))); });
}

} // namespace scriptui::detail
