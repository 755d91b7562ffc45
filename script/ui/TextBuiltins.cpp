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

// Answers the pen coordinate of a user window, or 0 when the id names no user window (images do
// not count).
int Pen(UiHost& ui, int id, bool vertical)
{
    toolkit::UserWindow* window = FindUserWindow(ui, id, false);
    if (!window)
        return 0;
    return vertical ? window->m_iPenY : window->m_iPenX;
}

int ShadowText(UiHost& ui, int id, int32_t x, int32_t y, const std::string& text)
{
    // Coord holds the position within ±1,000,000 before the toolkit adds its offsets.
    return toolkit::ShadowText(Manager(ui), id, Coord(x), Coord(y), text.c_str());
}

} // namespace

void RegisterTextBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    Add(r, ui, -3026, "SetBgMode", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        // Only 2 selects opaque (1); the value 1 and every other value give transparent (0).
        toolkit::SetTextBackgroundMode(Manager(ui), CurrentWindow(ui), a.Int(0) == kBackgroundOpaque ? 1 : 0);
    });
    Add(r, ui, -3063, "Window.SetBgMode", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetTextBackgroundMode(Manager(ui), a.Int(0), a.Int(1) == kBackgroundOpaque ? 1 : 0);
    });
    Add(r, ui, -3027, "GotoXY", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetPenPosition(Manager(ui), CurrentWindow(ui), Coord(a.Int(0)), Coord(a.Int(1)));
    });
    Add(r, ui, -3079, "Window.GotoXY", {W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetPenPosition(Manager(ui), a.Int(0), Coord(a.Int(1)), Coord(a.Int(2)));
    });
    // CurrentWindow may open the host's window first, whose pen then starts wherever the toolkit
    // puts it.
    Add(r, ui, -3046, "GetXPos", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Pen(ui, CurrentWindow(ui), false)); });
    Add(r, ui, -3047, "GetYPos", {},
        [&ui](vm::BuiltinCall& c, const Args&) { c.ReturnInt(Pen(ui, CurrentWindow(ui), true)); });
    Add(r, ui, -3028, "SetShadowStyle", {W, W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        // Each argument is clamped rather than rejected, so SetShadowStyle(50, 150, -300, 5)
        // becomes 32, 100, -100, 5.
        toolkit::SetShadow(Manager(ui), std::clamp<int32_t>(a.Int(0), -1, kMaxShadowPasses),
                           std::clamp<int32_t>(a.Int(1), 0, 100),
                           std::clamp<int32_t>(a.Int(2), -kMaxShadowOffset, kMaxShadowOffset),
                           std::clamp<int32_t>(a.Int(3), -kMaxShadowOffset, kMaxShadowOffset));
    });
    Add(r, ui, -3029, "WriteShadow", {W, W, S}, [&ui](vm::BuiltinCall&, const Args& a) {
        ShadowText(ui, CurrentWindow(ui), a.Int(0), a.Int(1), a.Text(2));
    });
    Add(r, ui, -3067, "Window.WriteShadow", {W, W, W, S}, [&ui](vm::BuiltinCall&, const Args& a) {
        // Only an id that names a live user window draws here; an image id or a closed window
        // leaves the call doing nothing.
        if (FindUserWindow(ui, a.Int(0), false))
            ShadowText(ui, a.Int(0), a.Int(1), a.Int(2), a.Text(3));
    });
    Add(r, ui, -3045, "SetFont", {S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string spec = a.Text(0);
        // The toolkit's answer for the font spec becomes the script's result.
        c.ReturnInt(toolkit::SetFont(Manager(ui), CurrentWindow(ui), spec.c_str()));
    });
    Add(r, ui, -3068, "Window.SetFont", {W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string spec = a.Text(1);
        c.ReturnInt(toolkit::SetFont(Manager(ui), a.Int(0), spec.c_str()));
    });
}

} // namespace scriptui::detail
