// Prints LINES markup lines of 60 visible characters into a text window with its log file
// open (the refresh timer repainting it meanwhile, as in a program), and writes the same
// log bytes with fwrite: once buffered, once flushed after every line as the log is.
//
//   bench_text_window [LINES]

#include "platform/Display.h"
#include "platform/User.h"
#include "toolkit/windows/TextWindow.h"
#include "toolkit/windows/TextWindowOperations.h"
#include "toolkit/windows/WindowManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// The same markup line as the print bench, with a trailing newline for each appended line.
constexpr const char* kLine = "Copying {g}QuietVistas.scr{/} to the folder {y}C:\\Program Files\\Quiet\n";

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The clock includes fopen and fclose, so the final write at close is counted too. Returns 0 when
// the file cannot be opened, and main then prints a ratio of 0.
double WriteWithFwrite(const std::string& path, int lines, bool flushEach)
{
    // The log's bytes for one line are built before the clock starts, so only the writing is
    // timed.
    const std::string bytes = toolkit::TextWindowLog::Line(kLine);
    const auto start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    for (int i = 0; i < lines; ++i)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        if (flushEach)
            std::fflush(file);
    }
    std::fclose(file);
    return Seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults to 1,000,000 lines.
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    platform::SelectPresenter(platform::PresenterKind::Headless);
    std::promise<toolkit::WindowManager*> ready;
    platform::DWORD uiThreadId = 0;
    // The manager is created, used for the message loop and deleted on this thread. uiThreadId is
    // set before set_value, so main reads it only after get() returns.
    std::thread ui([&] {
        auto* manager = new toolkit::WindowManager();
        manager->OpenFrame(0, 0, 700, 525, "Bench", "");
        uiThreadId = platform::GetCurrentThreadId();
        ready.set_value(manager);
        platform::MSG message{};
        while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
        {
            platform::TranslateMessage(&message);
            platform::DispatchMessageA(&message);
        }
        delete manager;
    });
    toolkit::WindowManager& manager = *ready.get_future().get();
    const int id = manager.CreateWindow(1, 0, 0, 600, 400, "Bench log", "child textonly");
    // The process id in the name keeps runs that happen at the same time apart.
    const std::string logPath = "/tmp/qv_bench_text_window_" + std::to_string(getpid()) + ".log";
    const std::string plainPath = logPath + ".fwrite";
    // Id 0 means no window was made. TextWindowOpenLog returns 1 when the log is open.
    if (id == 0 || toolkit::TextWindowOpenLog(manager, id, logPath.c_str()) != 1)
    {
        std::fprintf(stderr, "bench_text_window: no text window or log\n");
        return 1;
    }
    toolkit::TextWindow* text = toolkit::FindTextWindow(manager, id);
    // The repaint counter is read before and after the appends, so only repaints from the refresh
    // timer during the timed loop are counted.
    const int paintsBefore = text->m_iPaints.load();

    const auto start = Clock::now();
    for (int i = 0; i < lines; ++i)
        toolkit::TextWindowAppend(manager, id, kLine);
    const double window = Seconds(Clock::now() - start);
    toolkit::TextWindowCloseLog(manager, id);
    const int paints = text->m_iPaints.load() - paintsBefore;

    const double buffered = WriteWithFwrite(plainPath, lines, false);
    // The second run reuses the same path; "wb" empties the file again, so both runs start from an
    // empty file.
    const double flushed = WriteWithFwrite(plainPath, lines, true);
    std::printf("lines %d\n", lines);
    std::printf("text window + log  %.3f s  %.3f us/line  (%d repaints meanwhile)\n", window,
                window * 1e6 / lines, paints);
    // The ratio is window time over fwrite time, for example 2.0 s against 0.5 s gives 4.00. A
    // zero time prints 0 instead of dividing.
    std::printf("fwrite buffered    %.3f s  ratio %.2f\n", buffered, buffered > 0 ? window / buffered : 0.0);
    std::printf("fwrite + fflush    %.3f s  ratio %.2f\n", flushed, flushed > 0 ? window / flushed : 0.0);
    std::remove(logPath.c_str());
    std::remove(plainPath.c_str());
    // WM_QUIT makes GetMessageA return 0, which ends the loop so the thread deletes the manager
    // before join returns.
    platform::PostThreadMessageA(uiThreadId, platform::WM_QUIT, 0, 0);
    ui.join();
    return 0;
}
