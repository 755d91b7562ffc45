// Message boxes, information windows and the line-input dialog.
#include "script/ui/InputDialog.h"
#include "script/ui/UiSupport.h"

#include "platform/User.h"

namespace scriptui::detail {

namespace {

constexpr int kInfoWindowWidth = 360;
constexpr int kInfoWindowHeight = 110;
constexpr int kInfoTextMargin = 8;

// The window dialogs belong to: the current window, else the host window.
int OwnerWindow(UiHost& ui)
{
    // A nonzero current window wins. Otherwise the host window is used if it is registered, else
    // CurrentWindow(ui). MessageBox shows nothing when the result is 0.
    const int current = ExistingCurrentWindow(ui);
    if (current != 0)
        return current;
    return Manager(ui).LookupUserWindow(ui.hostWindow) ? ui.hostWindow : CurrentWindow(ui);
}

// Maps a platform button id to its text; any other answer, including 0 for no box, gives "".
const char* AnswerName(int answer)
{
    switch (answer)
    {
    case platform::IDOK:
        return "OK";
    case platform::IDCANCEL:
        return "Cancel";
    case platform::IDYES:
        return "Yes";
    case platform::IDNO:
        return "No";
    default:
        return "";
    }
}

// Clears the window, moves the pen to the margin (8, 8), prints the text and forces a refresh.
// InfoWindow and UpdateWindowText share this order.
void ShowInfoText(UiHost& ui, int id, const std::string& text)
{
    toolkit::Clear(Manager(ui), id, -1, -1);
    toolkit::SetPenPosition(Manager(ui), id, kInfoTextMargin, kInfoTextMargin);
    toolkit::Print(Manager(ui), id, text.c_str());
    Manager(ui).ForceRefresh(id);
}

} // namespace

void RegisterDialogBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    Add(r, ui, -3000, "MessageBox", {S, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string text = a.Text(0), caption = a.Text(1);
        const int owner = OwnerWindow(ui);
        int answer = 0;
        if (owner != 0)
        {
            // A messageBox hook set on the host is used in place of the manager's own box.
            answer = ui.messageBox
                         ? Manager(ui).MessageBoxWith(ui.messageBox, owner, text.c_str(), caption.c_str(),
                                                      platform::MB_OK)
                         : Manager(ui).MessageBox(owner, text.c_str(), caption.c_str(), platform::MB_OK);
        }
        c.ReturnString(AnswerName(answer));
    });
    Add(r, ui, -3019, "Dialog.GetInputLine", {W, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        // The first argument is the word address of a String. Its current text is read into line
        // first.
        const uint32_t target = a.Word(0);
        std::string line;
        c.StringAt(target, line); // the String's text is the line the dialog starts with
        const std::string prompt = a.Text(1);
        // The inputLine hook, when set, replaces the built-in dialog. line is both the starting
        // text and the result.
        const int answer = ui.inputLine
                               ? ui.inputLine(ui.dialogTitle, prompt, line)
                               : RunInputDialog(Manager(ui), OwnerWindow(ui), ui.dialogTitle, prompt, line);
        // A zero answer leaves the String unchanged and sets no result.
        if (answer != 0)
        {
            c.StoreStringAt(target, line);
            c.ReturnInt(1);
        }
    });
    Add(r, ui, -3020, "Dialog.SetParameters", {S}, [&ui](vm::BuiltinCall&, const Args& a) {
        const std::string title = a.Text(0);
        // An empty title resets the dialog title to "Input".
        ui.dialogTitle = title.empty() ? "Input" : title;
    });
    Add(r, ui, -3021, "InfoWindow", {S, S}, [&ui](vm::BuiltinCall& c, const Args& a) {
        const std::string caption = a.Text(0), text = a.Text(1);
        // Without a registered host window the parent is 0 and the window stays at (0, 0).
        int parent = Manager(ui).LookupUserWindow(ui.hostWindow) ? ui.hostWindow : 0;
        int x = 0, y = 0, width = 0, height = 0;
        if (parent != 0 && toolkit::ClientSize(Manager(ui), parent, &width, &height))
        {
            // Centres the window in the parent: an 800 x 600 parent gives x = 220 and y = 245. A
            // parent smaller than the window gives 0.
            x = std::max(0, (width - kInfoWindowWidth) / 2);
            y = std::max(0, (height - kInfoWindowHeight) / 2);
        }
        const int id = Manager(ui).CreateWindow(parent, x, y, kInfoWindowWidth, kInfoWindowHeight,
                                                caption.c_str(), "title");
        // When creation fails, nothing is recorded and no id is returned.
        if (id == 0)
            return;
        // The id is recorded so that KillWindow and UpdateWindowText act only on windows made
        // here.
        ui.infoWindows.insert(id);
        ShowInfoText(ui, id, text);
        c.ReturnInt(id);
    });
    Add(r, ui, -3022, "KillWindow", {W}, [&ui](vm::BuiltinCall&, const Args& a) {
        const int id = a.Int(0);
        // erase runs first, so the id leaves the set even when its window is already gone.
        if (ui.infoWindows.erase(id) != 0 && Manager(ui).LookupUserWindow(id))
            Manager(ui).Remove(id);
    });
    Add(r, ui, -3023, "UpdateWindowText", {W, S}, [&ui](vm::BuiltinCall&, const Args& a) {
        const int id = a.Int(0);
        if (ui.infoWindows.count(id) != 0 && Manager(ui).LookupUserWindow(id))
            ShowInfoText(ui, id, a.Text(1));
    });
}

} // namespace scriptui::detail
