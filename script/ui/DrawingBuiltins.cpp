// Colours, clearing, pixels, lines, rectangles, the pen, the view port and the
// grid test.
#include "script/ui/UiSupport.h"

namespace scriptui::detail {

namespace {

// The thickest pen a script may ask for.
constexpr int kMaxThickness = 256;
// GradientFill draws at most this many bands.
constexpr int kMaxGradientBands = 1024;
// The grid test's spacing.
constexpr int kGridStep = 10;

// HoldDrawing is called on the call only when the toolkit reports the line as drawn.
int Line(UiHost& ui, vm::BuiltinCall& c, int id, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
         toolkit::ColourRef colour)
{
    const int done = toolkit::DrawLine(Manager(ui), id, Coord(x1), Coord(y1), Coord(x2), Coord(y2), colour);
    if (done)
        HoldDrawing(c);
    return done;
}

// A filled rectangle between two corners, both included.
int Rectangle(UiHost& ui, vm::BuiltinCall& c, int id, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              toolkit::ColourRef colour)
{
    // The corners are ordered and both are included: (10, 5) and (3, 8) give left 3, top 5, width
    // 8 and height 4.
    const int left = std::min(Coord(x1), Coord(x2)), right = std::max(Coord(x1), Coord(x2));
    const int top = std::min(Coord(y1), Coord(y2)), bottom = std::max(Coord(y1), Coord(y2));
    const int done =
        toolkit::DrawRectangle(Manager(ui), id, left, top, right - left + 1, bottom - top + 1, colour, -1);
    if (done)
        HoldDrawing(c);
    return done;
}

int Thickness(UiHost& ui, int id, int32_t width)
{
    // The width is clamped to 1..256: 0 becomes 1 and 1000 becomes 256.
    return toolkit::SetPenWidth(Manager(ui), id, std::clamp<int32_t>(width, 1, kMaxThickness));
}

// A point of the view port in window pixels; false for a point that is not a
// number or a view port that has no extent.
bool MapViewPort(const ViewPort& view, int width, int height, float fx, float fy, int& x, int& y)
{
    // A NaN or infinite input is refused before any arithmetic.
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return false;
    double px = fx, py = fy;
    // Without a view port, the numbers are used directly as pixels.
    if (view.set)
    {
        // left maps to column 0 and right to width - 1; y is flipped so that top maps to row 0.
        // With a 0..10 view in a 101 x 101 window, fx = 5 gives px = 50 and fy = 2 gives py = 80.
        px = (fx - view.left) / (view.right - view.left) * (width - 1);
        py = (view.top - fy) / (view.top - view.bottom) * (height - 1);
    }
    // The division can still overflow for extreme inputs, so the result is checked again.
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    // The value is clamped to plus or minus kCoordinateLimit before rounding, so the conversion to
    // int stays in range.
    x = int(std::lround(std::clamp(px, double(-kCoordinateLimit), double(kCoordinateLimit))));
    y = int(std::lround(std::clamp(py, double(-kCoordinateLimit), double(kCoordinateLimit))));
    return true;
}

// Bands from the first colour to the second, top to bottom, over the text area.
void GradientBands(UiHost& ui, int id, toolkit::ColourRef from, toolkit::ColourRef to, int bands)
{
    int width = 0, height = 0;
    // An unknown size or a zero height draws nothing.
    if (!toolkit::ClientSize(Manager(ui), id, &width, &height) || height <= 0)
        return;
    // At most one band per row and at most 1024 bands, so every band is at least one row tall.
    bands = std::min({bands, height, kMaxGradientBands});
    const auto channel = [](toolkit::ColourRef colour, int shift) { return int((colour >> shift) & 0xFF); };
    for (int i = 0; i < bands; ++i)
    {
        // Band edges by integer division: a height of 100 with 3 bands gives rows 0-33, 33-66 and
        // 66-100.
        const int top = height * i / bands, bottom = height * (i + 1) / bands;
        const auto mix = [&](int shift) {
            const int a = channel(from, shift), b = channel(to, shift);
            // Linear per channel, from the first colour in band 0 to the second in the last band.
            // Channel values 0 and 255 over 3 bands give 0, 127 and 255.
            return bands == 1 ? a : a + (b - a) * i / (bands - 1);
        };
        // The channels at shifts 0, 8 and 16 are passed to Rgb in that order.
        toolkit::DrawRectangle(Manager(ui), id, 0, top, width, bottom - top, Rgb(mix(0), mix(8), mix(16)),
                               -1);
    }
}

// The grid test: the rectangle's outline and a line every kGridStep pixels
// across it, in the window's text colour, to check placement and clipping.
void GridTest(UiHost& ui, vm::BuiltinCall& c, int id, int32_t x, int32_t y, int32_t w, int32_t h)
{
    toolkit::UserWindow* window = FindUserWindow(ui, id, false);
    if (!window)
        return;
    const toolkit::ColourRef colour = window->m_rgbText;
    const int left = Coord(x), top = Coord(y);
    // A negative width or height becomes 0. A width of 25 gives vertical lines at dx 0, 10 and 20.
    const int width = std::clamp<int32_t>(w, 0, toolkit::WindowManager::kMaxExtent);
    const int height = std::clamp<int32_t>(h, 0, toolkit::WindowManager::kMaxExtent);
    for (int dx = 0; dx <= width; dx += kGridStep)
        Line(ui, c, id, left + dx, top, left + dx, top + height, colour);
    for (int dy = 0; dy <= height; dy += kGridStep)
        Line(ui, c, id, left, top + dy, left + width, top + dy, colour);
}

} // namespace

void RegisterDrawingBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    // Colour slot 0 is the foreground and 1 the background in every SetColour call here.
    Add(r, ui, -3002, "SetfgColor", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetColour(Manager(ui), CurrentWindow(ui), 0, Colour(a.Int(0)));
    });
    Add(r, ui, -3003, "SetbgColor", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetColour(Manager(ui), CurrentWindow(ui), 1, Colour(a.Int(0)));
    });
    // Plot builds the colour with Rgb from three integers instead of passing one colour value.
    Add(r, ui, -3004, "Plot", {W, W, W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::DrawPixel(Manager(ui), CurrentWindow(ui), Coord(a.Int(0)), Coord(a.Int(1)),
                           Rgb(a.Int(2), a.Int(3), a.Int(4)));
    });
    Add(r, ui, -3006, "Line", {W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        Line(ui, c, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3), Colour(a.Int(4)));
    });
    // The seven-argument Line takes red, green and blue instead of one colour value.
    Add(r, ui, -3136, "Line", {W, W, W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        Line(ui, c, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3),
             Rgb(a.Int(4), a.Int(5), a.Int(6)));
    });
    Add(r, ui, -3008, "Rectangle", {W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        Rectangle(ui, c, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3), Colour(a.Int(4)));
    });
    Add(r, ui, -3059, "Window.Rectangle", {W, W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        Rectangle(ui, c, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), Colour(a.Int(5)));
    });
    Add(r, ui, -3069, "Window.Line", {W, W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        Line(ui, c, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), Colour(a.Int(5)));
    });
    Add(r, ui, -3009, "SetThickness", {W},
        [&ui](vm::BuiltinCall&, const Args& a) { Thickness(ui, CurrentWindow(ui), a.Int(0)); });
    Add(r, ui, -3070, "Window.SetThickness", {W, W},
        [&ui](vm::BuiltinCall&, const Args& a) { Thickness(ui, a.Int(0), a.Int(1)); });
    // Draw.SetBgColor sets the same slot as SetbgColor; its three-argument form builds the colour
    // with Rgb.
    Add(r, ui, -3010, "Draw.SetBgColor", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetColour(Manager(ui), CurrentWindow(ui), 1, Colour(a.Int(0)));
    });
    Add(r, ui, -3011, "Draw.SetBgColor", {W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetColour(Manager(ui), CurrentWindow(ui), 1, Rgb(a.Int(0), a.Int(1), a.Int(2)));
    });
    Add(r, ui, -3016, "ViewPort.Plot", {W, W, W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        const int id = CurrentWindow(ui);
        int width = 0, height = 0, x = 0, y = 0;
        // Nothing is drawn when the window has no size or the point cannot be mapped.
        if (!toolkit::ClientSize(Manager(ui), id, &width, &height) ||
            !MapViewPort(ui.viewPort, width, height, a.Float(0), a.Float(1), x, y))
            return;
        toolkit::DrawPixel(Manager(ui), id, x, y, Rgb(a.Int(2), a.Int(3), a.Int(4)));
    });
    Add(r, ui, -3017, "ViewPort.SetSize", {W, W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        const double left = a.Float(0), bottom = a.Float(1), right = a.Float(2), top = a.Float(3);
        // The call is refused for a non-finite bound, equal bounds or a span that overflows, such
        // as right - left becoming infinite.
        if (!std::isfinite(left) || !std::isfinite(bottom) || !std::isfinite(right) || !std::isfinite(top) ||
            left == right || bottom == top || !std::isfinite(right - left) || !std::isfinite(top - bottom))
            return; // no extent: the view port stays as it was
        // The fields are filled in the order set, left, bottom, right, top.
        ui.viewPort = ViewPort{true, left, bottom, right, top};
    });
    // The Cls forms act on the current window without checking it; the Window.Cls forms check
    // their window first.
    Add(r, ui, -3024, "Cls", {},
        [&ui](vm::BuiltinCall&, const Args&) { toolkit::Clear(Manager(ui), CurrentWindow(ui), -1, -1); });
    Add(r, ui, -3037, "Cls", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::Clear(Manager(ui), CurrentWindow(ui), int(Colour(a.Int(0))), -1);
    });
    Add(r, ui, -3038, "Cls", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::Clear(Manager(ui), CurrentWindow(ui), int(Colour(a.Int(0))), int(Colour(a.Int(1))));
    });
    Add(r, ui, -3060, "Window.Cls", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (FindUserWindow(ui, a.Int(0), false))
            toolkit::Clear(Manager(ui), a.Int(0), -1, -1);
    });
    Add(r, ui, -3061, "Window.Cls", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (FindUserWindow(ui, a.Int(0), false))
            toolkit::Clear(Manager(ui), a.Int(0), int(Colour(a.Int(1))), -1);
    });
    Add(r, ui, -3062, "Window.Cls", {W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (FindUserWindow(ui, a.Int(0), false))
            toolkit::Clear(Manager(ui), a.Int(0), int(Colour(a.Int(1))), int(Colour(a.Int(2))));
    });
    Add(r, ui, -3025, "GradientFill", {W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        const int id = CurrentWindow(ui);
        // More than one band draws a gradient; 1, 0 or a negative count clears the window with the
        // two colours instead.
        if (a.Int(2) > 1)
            GradientBands(ui, id, Colour(a.Int(0)), Colour(a.Int(1)), a.Int(2));
        else
            toolkit::Clear(Manager(ui), id, int(Colour(a.Int(0))), int(Colour(a.Int(1))));
    });
    // Window.SetbgColor and Window.SetfgColor pass the id without checking the window.
    Add(r, ui, -3064, "Window.SetbgColor", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetColour(Manager(ui), a.Int(0), 1, Colour(a.Int(1)));
    });
    Add(r, ui, -3065, "Window.SetfgColor", {W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        toolkit::SetColour(Manager(ui), a.Int(0), 0, Colour(a.Int(1)));
    });
    // gt runs the grid test on the current window; it is a diagnostic and returns nothing.
    Add(r, ui, -3121, "gt", {W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        GridTest(ui, c, CurrentWindow(ui), a.Int(0), a.Int(1), a.Int(2), a.Int(3));
    });
}

} // namespace scriptui::detail
