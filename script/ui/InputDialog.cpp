/*
 * Builds a modal line-input dialog out of toolkit windows and blocks the calling thread until OK,
 * Cancel or closing ends it. The dialog is centred on the parent's client area when that size can
 * be read, and otherwise opens as a top-level window. It then prints the prompt, creates a native
 * edit control on the user-interface thread, adds two buttons and polls the buttons every
 * kInputDialogPollMs. On OK the edited text is read back on the user-interface thread into `line`,
 * and the dialog is removed if it still exists.
 */
#include "script/ui/InputDialog.h"

#include "platform/Styles.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/windows/Drawing.h"

#include <algorithm>
#include <vector>

namespace scriptui {

namespace {

constexpr int kMargin = 10;
constexpr int kEditHeight = 24;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

} // namespace

int RunInputDialog(toolkit::WindowManager& manager, int parentId, const std::string& title,
                   const std::string& prompt, std::string& line)
{
    // The wait loop and the RunOnUiThread calls need the user-interface thread free to handle the
    // dialog, so the dialog refuses to run there.
    if (manager.OnUiThread())
        return 0;
    int x = 0, y = 0;
    int parentWidth = 0, parentHeight = 0;
    if (parentId != 0 && toolkit::ClientSize(manager, parentId, &parentWidth, &parentHeight))
    {
        // A parent of 800 by 600 gives x = 190 and y = 235; a parent smaller than the dialog is
        // clamped to 0.
        x = std::max(0, (parentWidth - kInputDialogWidth) / 2);
        y = std::max(0, (parentHeight - kInputDialogHeight) / 2);
    }
    else
    {
        // When the parent's size cannot be read, the dialog opens without a parent.
        parentId = 0;
    }
    const int dialog = manager.CreateWindow(parentId, x, y, kInputDialogWidth, kInputDialogHeight,
                                            title.c_str(), "asdialog title");
    toolkit::UserWindow* window = manager.LookupUserWindow(dialog);
    if (!window)
        return 0;
    toolkit::SetPenPosition(manager, dialog, kMargin, kMargin);
    toolkit::Print(manager, dialog, prompt.c_str());

    int width = 0, height = 0;
    toolkit::ClientSize(manager, dialog, &width, &height);
    // The 22 pixels below the top margin leave room for the printed prompt line.
    const int editTop = kMargin + 22;
    platform::HWND edit = nullptr;
    // The native edit control is created on the user-interface thread and is a child of the
    // dialog's own window handle.
    manager.RunOnUiThread([&] {
        edit = platform::CreateWindowExA(0, "edit", line.c_str(),
                                         platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_BORDER |
                                             platform::ES_AUTOHSCROLL,
                                         kMargin, editTop, std::max(width - 2 * kMargin, 10), kEditHeight,
                                         window->m_hWnd, nullptr, nullptr, nullptr);
        if (edit)
            platform::SetFocus(edit);
    });
    // For a client height of 130, this is max(66, 94) = 94, so the buttons sit at the bottom
    // unless the window is too short for that.
    const int buttonTop = std::max(editTop + kEditHeight + kMargin, height - kButtonHeight - kMargin);
    // For a client width of 400, OK starts at x = 220 and Cancel at x = 310, both right-aligned
    // with a margin between them.
    const int ok = manager.CreateButton(dialog, width - 2 * (kButtonWidth + kMargin), buttonTop, kButtonWidth,
                                        kButtonHeight, "OK", "");
    const int cancel = manager.CreateButton(dialog, width - kButtonWidth - kMargin, buttonTop, kButtonWidth,
                                            kButtonHeight, "Cancel", "");

    int answer = 0;
    if (edit && ok && cancel)
    {
        for (;;)
        {
            if (!manager.LookupUserWindow(dialog))
                break; // closed
            if (manager.WasPressed(cancel))
                break;
            if (manager.WasPressed(ok))
            {
                // The 255-byte buffer holds at most kInputDialogMaxLine characters plus the
                // terminating zero, so longer text is cut.
                std::vector<char> text(kInputDialogMaxLine + 1, '\0');
                manager.RunOnUiThread(
                    [&] { platform::GetWindowTextA(edit, text.data(), static_cast<int>(text.size())); });
                line.assign(text.data());
                answer = 1;
                break;
            }
            platform::Sleep(kInputDialogPollMs);
        }
    }
    // A dialog that the user has already closed no longer exists and is not removed a second time.
    if (manager.LookupUserWindow(dialog))
        manager.Remove(dialog);
    return answer;
}

} // namespace scriptui
