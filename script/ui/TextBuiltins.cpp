// Text: the pen position, the text background mode, fonts and shadow text.
#include "script/ui/UiSupport.h"

namespace scriptui::detail {

namespace {

// SetBgMode takes the Windows background-mode numbers.
constexpr int32_t kBackgroundOpaque = 2; // OPAQUE; 1 (TRANSPARENT) or anything else: transparent
// Blur passes cost a pass over the text's area each; more than this adds
// nothing visible.
constexpr int kMaxShadowPasses = 32;
// How far the text may stand from its shadow.
constexpr int kMaxShadowOffset = 100;

int Pen(UiHost& ui, int id, bool vertical)
{
    toolkit::UserWindow* window = FindUserWindow(ui, id, false);
    if (!window)
        return 0;
    return vertical ? window->m_iPenY : window->m_iPenX;
}

int ShadowText(UiHost& ui, int id, int32_t x, int32_t y, const std::string& text)
{
    return toolkit::ShadowText(Manager(ui), id, Coord(x), Coord(y), text.c_str());
}

} // namespace

void RegisterTextBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    toolkit::WindowManager& m = Manager(ui);
    Add(r, -3026, "SetBgMode", {W}, [&ui, &m](vm::BuiltinCall&, const Args& a) {
        toolkit::SetTextBackgroundMode(m, CurrentWindow(ui), a.Int(0) == kBackgroundOpaque ? 1 : 0);
    });
    Add(r, -3063, "Window.SetBgMode", {W, W}, [&m](vm::BuiltinCall&, const Args& a) {
        toolkit::SetTextBackgroundMode(m, a.Int(0), a.Int(1) == kBackgroundOpaque ? 1 : 0);
    });
    Add(r, -3027, "GotoXY", {W, W}, [&ui, &m](vm::BuiltinCall&, const Args& a) {
        toolkit::SetPenPosition(m, CurrentWindow(ui), Coord(a.Int(0)), Coord(a.Int(1)));
    });
    Add(r, -3079, "Window.GotoXY", {W, W, W}, [&m](vm::BuiltinCall&, const Args& a) {
        toolkit::SetPenPosition(m, a.Int(0), Coord(a.Int(1)), Coord(a.Int(2)));
    });
    Add(r, -3046, "GetXPos", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Pen(ui, CurrentWindow(ui), false)); });
    Add(r, -3047, "GetYPos", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Pen(ui, CurrentWindow(ui), true)); });
    Add(r, -3028, "SetShadowStyle", {W, W, W, W}, [&m](vm::BuiltinCall&, const Args& a) {
        toolkit::SetShadow(m, std::clamp<int32_t>(a.Int(0), -1, kMaxShadowPasses),
                           std::clamp<int32_t>(a.Int(1), 0, 100),
                           std::clamp<int32_t>(a.Int(2), -kMaxShadowOffset, kMaxShadowOffset),
                           std::clamp<int32_t>(a.Int(3), -kMaxShadowOffset, kMaxShadowOffset));
    });
    Add(r, -3029, "WriteShadow", {W, W, S}, [&ui](vm::BuiltinCall&, const Args& a) {
        ShadowText(ui, CurrentWindow(ui), a.Int(0), a.Int(1), a.Text(2));
    });
    Add(r, -3067, "Window.WriteShadow", {W, W, W, S}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (FindUserWindow(ui, a.Int(0), false))
            ShadowText(ui, a.Int(0), a.Int(1), a.Int(2), a.Text(3));
    });
    Add(r, -3045, "SetFont", {S}, [&ui, &m](vm::BuiltinCall& c, const Args& a) {
        const std::string spec = a.Text(0);
        c.ReturnInt(toolkit::SetFont(m, CurrentWindow(ui), spec.c_str()));
    });
    Add(r, -3068, "Window.SetFont", {W, S}, [&m](vm::BuiltinCall& c, const Args& a) {
        const std::string spec = a.Text(1);
        c.ReturnInt(toolkit::SetFont(m, a.Int(0), spec.c_str()));
    });
}

} // namespace scriptui::detail
