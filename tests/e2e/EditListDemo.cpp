// A small program on the toolkit for the end-to-end edit box and list box test: the first
// window holds a list box of fruit whose highlighted line's description shows in a pane
// beside it, and an edit box whose character filter makes letters upper case. A worker
// thread reads what the user typed once Return is pressed, then waits for a line to be
// double-clicked, as the setup program waits for its users.
//
//   editlist_demo [--frame X,Y,W,H] [--seconds N] [--options TEXT]
//
// Prints "READY el et er eb ll lt lr lb h" (the edit box and the list box on the screen, and
// the list's line height), "TEXT <text>" (Get text once Return was typed),
// "WAITING" before the wait for the ListBox event and "CHOSEN n" (Selection) when woken.
// --options gives the list box's options.

#include "DemoOptions.h"
#include "platform/Win32.h"
#include "toolkit/windows/WindowManager.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Where the controls stand, in client coordinates.
constexpr int kListX = 20, kListY = 20, kListWidth = 180, kListHeight = 110;
constexpr int kPaneX = 220, kPaneY = 20, kPaneWidth = 180, kPaneHeight = 110;
constexpr int kEditX = 20, kEditY = 160, kEditWidth = 300, kEditHeight = 28;
constexpr auto kPoll = std::chrono::milliseconds(20);

struct Fruit
{
    const char* m_sName;
    const char* m_sDescription;
};
constexpr Fruit kFruit[] = {
    {"Apples", "{y}Apples{/} keep the doctor away."},
    {"Bananas", "{y}Bananas{/} come in hands."},
    {"Cherries", "{r}Cherries{/} grow in pairs."},
    {"Dates", nullptr},
    {"Elderberries", "Small and dark."},
    {"Figs", "Sweet."},
    {"Grapes", "In bunches."},
    {"Honeydew", "A melon."},
};

std::atomic<bool> g_bReturnTyped{false};
std::atomic<bool> g_bEnding{false};

// Letters become upper case; Return ends the typing and is not kept.
int UpperCaseFilter(void*, platform::WPARAM* wParam, platform::LPARAM*, void*)
{
    if (*wParam == '\r')
    {
        g_bReturnTyped.store(true);
        return 1;
    }
    *wParam = static_cast<platform::WPARAM>(std::toupper(static_cast<int>(*wParam)));
    return 0;
}

platform::POINT OnScreen(toolkit::WindowManager& manager, int window, int x, int y)
{
    platform::POINT point{x, y};
    platform::ClientToScreen(manager.Lookup(window)->m_hWnd, &point);
    return point;
}

} // namespace

int main(int argc, char** argv)
{
    e2e::DemoOptions options(
        "editlist_demo",
        "usage: editlist_demo [--frame X,Y,W,H] [--seconds N] [--options TEXT]\n"
        "Opens a window with a list box, its description pane and an upper-casing edit box.\n");
    options.frame = {100, 80, 440, 240};
    options.takesOptions = true;
    if (const int status = options.Parse(argc, argv); status >= 0)
        return status;

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = e2e::OpenFirstWindow(manager, options, "Tessera edit and list test");
    if (first == 0)
        return 1;

    std::thread worker([&] {
        const int list =
            manager.CreateListBox(first, kListX, kListY, kListWidth, kListHeight, options.options.c_str());
        const int pane =
            manager.CreateWindow(first, kPaneX, kPaneY, kPaneWidth, kPaneHeight, "Pane", "child notitle");
        const int edit = manager.CreateEditBox(first, kEditX, kEditY, kEditWidth, kEditHeight, "name=Entry");
        if (list == 0 || pane == 0 || edit == 0)
        {
            std::fprintf(stderr, "editlist_demo: cannot make the controls\n");
            return;
        }
        for (const Fruit& fruit : kFruit)
            manager.AddString(list, fruit.m_sName, fruit.m_sDescription);
        manager.AttachWindow(list, pane);
        manager.SetCharacterFilter(edit, &UpperCaseFilter, nullptr, nullptr);

        const platform::POINT editAt = OnScreen(manager, first, kEditX, kEditY);
        const platform::POINT listAt = OnScreen(manager, first, kListX, kListY);
        const int lineHeight = static_cast<int>(
            platform::SendMessageA(manager.Lookup(list)->m_hWnd, platform::LB_GETITEMHEIGHT, 0, 0));
        e2e::Say("READY %ld %ld %ld %ld %ld %ld %ld %ld %d\n", static_cast<long>(editAt.x),
                 static_cast<long>(editAt.y), static_cast<long>(editAt.x + kEditWidth),
                 static_cast<long>(editAt.y + kEditHeight), static_cast<long>(listAt.x),
                 static_cast<long>(listAt.y), static_cast<long>(listAt.x + kListWidth),
                 static_cast<long>(listAt.y + kListHeight), lineHeight);

        while (!g_bReturnTyped.load())
        {
            if (g_bEnding.load())
                return;
            std::this_thread::sleep_for(kPoll);
        }
        const char* text = manager.GetEditText(edit, nullptr, 0);
        e2e::Say("TEXT %s\n", text ? text : "(null)");

        manager.ListSelection(list); // forget the highlights so far
        e2e::Say("WAITING\n");
        if (manager.WaitForEvents(first, "ListBox") != 1)
        {
            std::fprintf(stderr, "editlist_demo: the wait failed\n");
            return;
        }
        e2e::Say("CHOSEN %d\n", manager.ListSelection(list));
    });

    e2e::RunMessageLoop();
    // A worker still waiting goes on once its window is gone.
    g_bEnding.store(true);
    manager.Remove(first);
    worker.join();
    return 0;
}
