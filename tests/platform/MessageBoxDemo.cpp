// A program for the end-to-end test of the message box: a 700 x 525 owner
// window, then two Yes/No message boxes with the question icon, one after
// the other. While each box is up it prints
//   READY box L T R B yes L T R B no L T R B icon X Y
// (screen coordinates: the box, its two buttons, a point inside the icon)
// and after each one "ANSWER n". Ends by itself after --seconds (default 60).

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Display.h"
#include "platform/Win32.h"

using namespace platform;

namespace {

void PrintRect(const char* name, HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    std::printf(" %s %ld %ld %ld %ld", name, static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
}

void ReportWhenUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND box = GetActiveWindow();
    char name[16] = {};
    if (!box || !GetClassNameA(box, name, sizeof name) || std::strcmp(name, "#32770") != 0)
        return;
    KillTimer(nullptr, id);
    POINT icon{11 + 5, 11 + 16}; // the circle's left part, in the client area
    ClientToScreen(box, &icon);
    std::printf("READY");
    PrintRect("box", box);
    PrintRect("yes", GetDlgItem(box, IDYES));
    PrintRect("no", GetDlgItem(box, IDNO));
    std::printf(" icon %ld %ld\n", static_cast<long>(icon.x), static_cast<long>(icon.y));
    std::fflush(stdout);
}

void GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
    UseRealDisplay();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "MessageBoxDemoOwner";
    RegisterClassExA(&wc);
    HWND owner =
        CreateWindowExA(0, "MessageBoxDemoOwner", "QuietVistas Setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 162,
                        121, 700, 525, nullptr, nullptr, nullptr, nullptr);
    if (!owner)
        return 1;
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, GiveUp);
    for (int i = 0; i < 2; ++i)
    {
        SetTimer(nullptr, 0, 50, ReportWhenUp);
        int answer = MessageBoxA(owner, "Setup is ready to install QuietVistas.\nDo you want to go on?",
                                 "QuietVistas Setup", MB_YESNO | MB_ICONQUESTION);
        std::printf("ANSWER %d\n", answer);
        std::fflush(stdout);
    }
    DestroyWindow(owner);
    return 0;
}
