// 10,000 lines and 10,000 filled rectangles into a 700 x 525 window drawing
// off-screen, once from a script through the user-interface built-ins and
// once from C++ straight on the toolkit's operations, in one process on a
// headless window system. Prints the median time of each and the ratio.
//
//   bench_script_draw [SHAPES] [REPEATS]

#include "platform/Display.h"
#include "platform/User.h"
#include "script/compiler/Error.h"
#include "script/ui/UiHost.h"
#include "script/vm/CWebDriver.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/WindowManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The same shapes on both sides: shape i at (x, y) with these colours.
int ShapeX(int i)
{
    // x runs from 0 to 649, so a line that reaches x + 40 ends at 689 at most, inside the 700-wide
    // window.
    return i % 650;
}
int ShapeY(int i)
{
    // The factor 7 spreads consecutive shapes over the height. y runs from 0 to 499, so y + 20
    // stays below 525.
    return (i * 7) % 500;
}

// The script repeats ShapeX and ShapeY in its own language. Its for loop includes the upper bound,
// so "to shapes - 1" gives exactly shapes passes; for 10,000 shapes the text reads "to 9999". Each
// pass draws one line with colour i * 997 and one rectangle with colour i * 31.
std::string Script(int shapes)
{
    return "var i, x, y : Integer;\n"
           "Begin\n"
           "  for i := 0 to " +
           std::to_string(shapes - 1) +
           " do\n"
           "  begin\n"
           "    x := i % 650; y := (i * 7) % 500;\n"
           "    Line(x, y, x + 40, y + 20, i * 997);\n"
           "    Rectangle(x, y, x + 15, y + 10, i * 31);\n"
           "  end;\n"
           "End;\n";
}

// The same positions and colour formulas as the script, called straight on the toolkit. The
// colours are masked to their low 24 bits.
void DrawInCpp(toolkit::WindowManager& manager, int shapes)
{
    for (int i = 0; i < shapes; ++i)
    {
        const int x = ShapeX(i), y = ShapeY(i);
        toolkit::DrawLineCurrent(manager, x, y, x + 40, y + 20, toolkit::ColourRef(i * 997) & 0xFFFFFF);
        toolkit::DrawRectangleCurrent(manager, x, y, 16, 11, toolkit::ColourRef(i * 31) & 0xFFFFFF, -1);
    }
}

// Takes a copy, so sorting leaves the caller's vector as it was. With an even count it takes the
// upper middle: for 4 values, index 2.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int shapes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
    platform::SelectPresenter(platform::PresenterKind::Headless);

    std::unique_ptr<toolkit::WindowManager> manager;
    int window = 0;
    platform::DWORD uiThreadId = 0;
    std::promise<void> ready;
    // The manager is made and released on this thread. Main waits on ready before it touches
    // manager, window or uiThreadId, all of which are set before set_value.
    std::thread ui([&] {
        manager = std::make_unique<toolkit::WindowManager>();
        window = manager->OpenFrame(40, 40, 700, 525, "Bench", "");
        uiThreadId = platform::GetCurrentThreadId();
        ready.set_value();
        platform::MSG message{};
        while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
        {
            platform::TranslateMessage(&message);
            platform::DispatchMessageA(&message);
        }
        manager.reset();
    });
    ready.get_future().wait();
    // Both sides then draw into the window's off-screen target, as the opening comment describes.
    manager->SetDrawingMode(window, toolkit::DrawingMode::AlwaysOffScreen);

    // An empty sink throws away the compiler's messages, so they do not mix with the figures.
    script::SetMessageSink([](std::string_view) {});
    vm::CWebDriver engine;
    engine.Init(nullptr, nullptr, 0);
    engine.Compiler().SetEcho(false);
    scriptui::UiHost host;
    // The host ties the script's drawing built-ins to this manager and frame.
    host.manager = manager.get();
    host.hostWindow = window;
    scriptui::AttachUi(engine, host);
    // The script is compiled once; every repeat only runs the compiled program.
    if (!engine.CompileText(Script(shapes)))
    {
        std::fprintf(stderr, "the script does not compile: %s\n", engine.CompileErrorText().c_str());
        return 1;
    }

    std::vector<double> scriptTimes, cppTimes;
    for (int r = 0; r < repeats; ++r)
    {
        // The window is cleared before each side, outside the timed part, so both start from the
        // same picture.
        toolkit::ClearCurrent(*manager, 0, -1);
        auto start = Clock::now();
        engine.Run();
        scriptTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        // The status is checked after the time is taken. Any status other than "Ok." ends the
        // bench with 1.
        if (engine.StatusText() != "Ok.")
        {
            std::fprintf(stderr, "the script ended: %s\n", engine.StatusText().c_str());
            return 1;
        }
        toolkit::ClearCurrent(*manager, 0, -1);
        start = Clock::now();
        DrawInCpp(*manager, shapes);
        cppTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // A ratio above 1 means the script is slower; for example 30 ms against 10 ms prints 3.00.
    const double s = Median(scriptTimes), c = Median(cppTimes);
    std::printf("%d lines and %d rectangles, 700 x 525 off-screen, median of %d\n", shapes, shapes, repeats);
    std::printf("script  %8.2f ms\nC++     %8.2f ms\nratio   %8.2f (script / C++)\n", s * 1000, c * 1000,
                s / c);
    // The engine is released first; then WM_QUIT ends the UI loop, and the manager is reset on its
    // own thread before join returns.
    engine.Release();
    platform::PostThreadMessageA(uiThreadId, platform::WM_QUIT, 0, 0);
    ui.join();
    return 0;
}
