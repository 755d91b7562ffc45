// Bitmaps: off-screen images made, loaded from bitmap files, written and
// drawn into, copied into windows; saved and restored window areas.
#include "script/ui/UiSupport.h"

#include "platform/InputFile.h"

namespace scriptui::detail {

namespace {

// Bitmap files larger than this are not read.
constexpr std::uint64_t kMaxBitmapFileBytes = 64u << 20;

// Only a regular file of a sensible size is handed to the bitmap reader: a
// device or a pipe named by a script would otherwise be read without end.
bool ReadableBitmapFile(const std::string& path)
{
    // An empty path is refused before any read is tried.
    if (path.empty())
        return false;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The file must read completely within kMaxBitmapFileBytes (64 MiB). The bytes read here are
    // discarded; only success matters, and the toolkit later opens the path itself.
    return platform::ReadInputFile(path, kMaxBitmapFileBytes, bytes, error);
}

// Returns the image behind an id only when the registry entry is of kind Image and holds a window.
// Any other id gives null, and each bitmap builtin that checks it then does nothing.
toolkit::UserWindow* Image(UiHost& ui, int id)
{
    toolkit::RegistryEntry* entry = Manager(ui).Lookup(id);
    return entry && entry->m_iKind == toolkit::ObjectKind::Image && entry->m_pUserWindow
               ? entry->m_pUserWindow.get()
               : nullptr;
}

// Keeps a stretch width or height within plus or minus kMaxExtent before it reaches the toolkit.
int Extent(int32_t value)
{
    return std::clamp<int32_t>(value, -toolkit::WindowManager::kMaxExtent,
                               toolkit::WindowManager::kMaxExtent);
}

// Draws nothing and returns 0 when the target window is unknown or the file check fails.
int PutFile(UiHost& ui, int windowId, const std::string& path, int32_t x, int32_t y)
{
    if (!FindUserWindow(ui, windowId, false) || !ReadableBitmapFile(path))
        return 0;
    return toolkit::DrawBitmapFile(Manager(ui), windowId, path.c_str(), Coord(x), Coord(y));
}

// The Cls forms with fewer arguments pass -1 for each colour they were not given.
void ClearImage(UiHost& ui, int id, int colour, int colour2)
{
    if (Image(ui, id))
        toolkit::Clear(Manager(ui), id, colour, colour2);
}

// Returns 0 without printing when the id is not an image.
int WriteImage(UiHost& ui, int id, const std::string& text)
{
    return Image(ui, id) ? toolkit::Print(Manager(ui), id, text.c_str(), true) : 0;
}

} // namespace

// Each builtin gets a fixed negative number, a name and its argument kinds. Every lambda captures
// ui by reference, so the UiHost must stay alive as long as these builtins can be called.
void RegisterBitmapBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    Add(r, ui, -3112, "CreateBitmap", {W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(Manager(ui).CreateImage(a.Int(0), a.Int(1)));
    });
    // The second argument is the target window. When the first is not an image, no result is set.
    Add(r, ui, -3113, "Bitmap.Put", {W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (Image(ui, a.Int(0)))
            c.ReturnInt(
                toolkit::DrawImage(Manager(ui), a.Int(0), a.Int(1), Coord(a.Int(2)), Coord(a.Int(3))));
    });
    Add(r, ui, -3114, "Bitmap.Write", {W, S},
        [&ui](vm::BuiltinCall& c, const Args& a) { c.ReturnInt(WriteImage(ui, a.Int(0), a.Text(1))); });
    Add(r, ui, -3115, "Bitmap.Writeln", {W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        // Writeln is Write with a newline appended to the text.
        c.ReturnInt(WriteImage(ui, a.Int(0), a.Text(1) + "\n"));
    });
    // The three Bitmap.Cls forms are told apart by their argument count.
    Add(r, ui, -3116, "Bitmap.Cls", {W},
        [&ui](vm::BuiltinCall&, const Args& a) { ClearImage(ui, a.Int(0), -1, -1); });
    Add(r, ui, -3117, "Bitmap.Cls", {W, W},
        [&ui](vm::BuiltinCall&, const Args& a) { ClearImage(ui, a.Int(0), int(Colour(a.Int(1))), -1); });
    Add(r, ui, -3118, "Bitmap.Cls", {W, W, W}, [&ui](vm::BuiltinCall&, const Args& a) {
        ClearImage(ui, a.Int(0), int(Colour(a.Int(1))), int(Colour(a.Int(2))));
    });
    Add(r, ui, -3119, "Bitmap.WriteShadow", {W, W, W, S}, [&ui](vm::BuiltinCall&, const Args& a) {
        if (Image(ui, a.Int(0)))
        {
            const std::string text = a.Text(3);
            toolkit::ShadowText(Manager(ui), a.Int(0), Coord(a.Int(1)), Coord(a.Int(2)), text.c_str());
        }
    });
    // SetFont does no Image check; the toolkit gets the id as given.
    Add(r, ui, -3120, "Bitmap.SetFont", {W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string spec = a.Text(1);
        c.ReturnInt(toolkit::SetImageFont(Manager(ui), a.Int(0), spec.c_str()));
    });
    // The same as Bitmap.Put, but it draws into the current window.
    Add(r, ui, -3122, "PutBitmap", {W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (Image(ui, a.Int(0)))
            c.ReturnInt(toolkit::DrawImage(Manager(ui), a.Int(0), CurrentWindow(ui), Coord(a.Int(1)),
                                           Coord(a.Int(2))));
    });
    Add(r, ui, -3123, "PutBitmapf", {S, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(PutFile(ui, CurrentWindow(ui), a.Text(0), a.Int(1), a.Int(2)));
    });
    // The script passes the window first and the image second; DrawImage takes them the other way
    // round.
    Add(r, ui, -3124, "Window.PutBitmap", {W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (FindUserWindow(ui, a.Int(0), false) && Image(ui, a.Int(1)))
            c.ReturnInt(
                toolkit::DrawImage(Manager(ui), a.Int(1), a.Int(0), Coord(a.Int(2)), Coord(a.Int(3))));
    });
    Add(r, ui, -3125, "Window.PutBitmapf", {W, S, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(PutFile(ui, a.Int(0), a.Text(1), a.Int(2), a.Int(3)));
    });
    // When the file check fails, no handle is returned.
    Add(r, ui, -3126, "LoadBitmap", {S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string path = a.Text(0);
        if (ReadableBitmapFile(path))
            c.ReturnInt(toolkit::LoadImage(Manager(ui), path.c_str()));
    });
    Add(r, ui, -3127, "Bitmap.GetWidth", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (toolkit::UserWindow* image = Image(ui, a.Int(0)))
            c.ReturnInt(image->m_iClientWidth);
    });
    Add(r, ui, -3128, "Bitmap.GetHeight", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (toolkit::UserWindow* image = Image(ui, a.Int(0)))
            c.ReturnInt(image->m_iClientHeight);
    });
    // The positions go through Coord, and the target width and height through Extent.
    Add(r, ui, -3129, "Bitmap.StretchPut", {W, W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (Image(ui, a.Int(0)))
            c.ReturnInt(toolkit::StretchImage(Manager(ui), a.Int(0), a.Int(1), Coord(a.Int(2)),
                                              Coord(a.Int(3)), Extent(a.Int(4)), Extent(a.Int(5))));
    });
    // Copies a rectangle of the current window with CopyToImage. The width and height are passed
    // as given. RestoreArea later hands its argument to RestoreImage.
    Add(r, ui, -3130, "SaveArea", {W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(toolkit::CopyToImage(Manager(ui), CurrentWindow(ui), Coord(a.Int(0)), Coord(a.Int(1)),
                                         a.Int(2), a.Int(3)));
    });
    Add(r, ui, -3131, "Window.SaveArea", {W, W, W, W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(toolkit::CopyToImage(Manager(ui), a.Int(0), Coord(a.Int(1)), Coord(a.Int(2)), a.Int(3),
                                         a.Int(4)));
    });
    // RestoreArea does not check the current window; Window.RestoreArea checks its window first.
    Add(r, ui, -3132, "RestoreArea", {W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        c.ReturnInt(toolkit::RestoreImage(Manager(ui), CurrentWindow(ui), a.Int(0)));
    });
    Add(r, ui, -3133, "Window.RestoreArea", {W, W}, [&ui](vm::BuiltinCall& c, const Args& a) {
        if (FindUserWindow(ui, a.Int(0), false))
            c.ReturnInt(toolkit::RestoreImage(Manager(ui), a.Int(0), a.Int(1)));
    });
}

} // namespace scriptui::detail
