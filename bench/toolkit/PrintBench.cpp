// Prints a typical markup line (two colour switches and an END, 60 visible characters)
// into a 700 x 525 window that draws off-screen, and draws the same text straight with
// Cairo in the same process: the very scaled font the platform uses, the same colours, one
// cairo_show_text per run of one colour. Then times ShadowText of 40 characters with 3 blur
// passes on that window (which ends with the refresh that copies the window to the screen).
//
//   bench_toolkit [PRINTS] [SHADOWS]

#include "platform/Display.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "platform/detail/Font.h"
#include "platform/detail/GdiObject.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/Markup.h"
#include "toolkit/windows/WindowManager.h"

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>
#include <memory>
#include <mutex>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 700, kHeight = 525;
constexpr const char* kLine = "Copying {g}QuietVistas.scr{/} to the folder {y}C:\\Program Files\\Quiet";
constexpr const char* kRuns[] = {"Copying ", "QuietVistas.scr", " to the folder ",
                                 "C:\\Program Files\\Quiet"};
// The colours of the runs, red, green and blue 0 ... 1.
constexpr double kColours[][3] = {{1, 1, 1}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}};
constexpr const char* kShadowText = "Welcome to the QuietVistas setup program";

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int prints = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int shadows = argc > 2 ? std::atoi(argv[2]) : 200;

    platform::SelectPresenter(platform::PresenterKind::Headless);
    std::promise<toolkit::WindowManager*> ready;
    platform::DWORD uiThreadId = 0;
    std::thread ui([&] {
        auto* manager = new toolkit::WindowManager();
        manager->OpenFrame(0, 0, kWidth, kHeight, "Bench", "");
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

    // ---- Printing ----
    // A window with a 700 x 525 client area, drawing off-screen (bypass mode, as a window
    // that is covered or inactive).
    const int id = manager.CreateWindow(0, 0, 0, kWidth, kHeight, "Bench", "notitle noborder");
    toolkit::UserWindow& window = *manager.LookupUserWindow(id);
    if (window.m_iClientWidth != kWidth || window.m_iClientHeight != kHeight)
    {
        std::fprintf(stderr, "the window is %d x %d\n", window.m_iClientWidth.load(),
                     window.m_iClientHeight.load());
        return 1;
    }
    if (manager.SetDrawingMode(id, toolkit::DrawingMode::AlwaysOffScreen) != 1 ||
        !window.m_bOffScreen.load() || manager.DrawingContext(id) != window.m_hOffScreen)
    {
        std::fprintf(stderr, "the window does not draw off-screen\n");
        return 1;
    }
    toolkit::SetFont(manager, id, "Arial,16");
    toolkit::Clear(manager, id, 0x600000, -1);
    const toolkit::MarkupDescriptor& check = toolkit::Translate(window, kLine);
    if (check.m_iVisible != 60)
    {
        std::fprintf(stderr, "the line has %zu visible characters, not 60\n", check.m_iVisible);
        return 1;
    }
    const int lineHeight = window.m_iLineHeight;
    const int lines = kHeight / lineHeight;
    for (int i = 0; i < 1000; ++i) // warm the glyph caches
        toolkit::Print(manager, id, kLine);

    // ---- The same text straight with Cairo ----
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // The very font the platform draws the window's text with.
    platform::LOGFONTA logFont{};
    platform::GetObjectA(window.m_hFont, sizeof logFont, &logFont);
    std::shared_ptr<platform::detail::FontData> font;
    {
        std::lock_guard lock(platform::detail::GdiLock());
        font = platform::detail::ResolveFont(logFont);
    }
    cairo_set_scaled_font(cr, font->scaled);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    for (int i = 0; i < 1000; ++i)
    {
        cairo_move_to(cr, 0, extents.ascent);
        cairo_show_text(cr, "warm");
    }
    // Both sides take turns in rounds, so that a change of the machine's load between them
    // shows in every round instead of in one side's figure; the ratio reported is the median
    // of the rounds' ratios.
    constexpr int kRounds = 10;
    const int perRound = prints / kRounds;
    double printSeconds = 0, cairoSeconds = 0;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round)
    {
        const Clock::time_point printStart = Clock::now();
        for (int i = 0; i < perRound; ++i)
        {
            toolkit::SetPenPosition(manager, id, 0, (i % lines) * lineHeight);
            toolkit::Print(manager, id, kLine);
        }
        const double printRound = Seconds(Clock::now() - printStart);

        const Clock::time_point cairoStart = Clock::now();
        for (int i = 0; i < perRound; ++i)
        {
            cairo_move_to(cr, 0, (i % lines) * lineHeight + extents.ascent);
            for (std::size_t run = 0; run < std::size(kRuns); ++run)
            {
                cairo_set_source_rgb(cr, kColours[run][0], kColours[run][1], kColours[run][2]);
                cairo_show_text(cr, kRuns[run]);
            }
        }
        cairo_surface_flush(surface);
        const double cairoRound = Seconds(Clock::now() - cairoStart);
        printSeconds += printRound;
        cairoSeconds += cairoRound;
        ratios.push_back(printRound / cairoRound);
    }
    std::sort(ratios.begin(), ratios.end());
    const double medianRatio = (ratios[kRounds / 2 - 1] + ratios[kRounds / 2]) / 2;
    // Both sides must have drawn: count the text pixels of each picture.
    long cairoInk = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                                 y * cairo_image_surface_get_stride(surface));
        for (int x = 0; x < kWidth; ++x)
            cairoInk += (row[x] & 0xFFFFFF) != 0 ? 1 : 0;
    }
    long toolkitInk = 0;
    for (int y = 0; y < kHeight; y += 1)
        for (int x = 0; x < kWidth; ++x)
            toolkitInk += platform::GetPixel(window.m_hDrawingTarget.load(), x, y) != 0x600000 ? 1 : 0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    // ---- Shadow text ----
    toolkit::Clear(manager, id, 0x808000, 0x400000);
    toolkit::SetShadow(manager, 3, 80, 3, 3);
    toolkit::ShadowText(manager, id, 20, 100, kShadowText);
    const Clock::time_point shadowStart = Clock::now();
    for (int i = 0; i < shadows; ++i)
        toolkit::ShadowText(manager, id, 20, 20 + (i % 20) * 20, kShadowText);
    const double shadowSeconds = Seconds(Clock::now() - shadowStart);
    // The same on an off-screen image, which has no screen to refresh.
    const int image = manager.CreateImage(kWidth, kHeight);
    toolkit::SetImageFont(manager, image, "Arial,16");
    toolkit::Clear(manager, image, 0x808000, 0x400000);
    const Clock::time_point imageStart = Clock::now();
    for (int i = 0; i < shadows; ++i)
        toolkit::ShadowText(manager, image, 20, 20 + (i % 20) * 20, kShadowText);
    const double imageSeconds = Seconds(Clock::now() - imageStart);

    std::printf("prints:            %d\n", perRound * kRounds);
    std::printf("toolkit Print:     %.3f s  (%.2f us per line)\n", printSeconds, printSeconds * 1e6 / prints);
    std::printf("Cairo show_text:   %.3f s  (%.2f us per line)\n", cairoSeconds, cairoSeconds * 1e6 / prints);
    std::printf("ratio:             %.2f x (totals), %.2f x (median of %d rounds, %.2f ... %.2f)\n",
                printSeconds / cairoSeconds, medianRatio, kRounds, ratios.front(), ratios.back());
    std::printf("text pixels:       toolkit %ld, Cairo %ld\n", toolkitInk, cairoInk);
    std::printf("ShadowText (%zu characters, 3 blur passes, %d x %d window): %.1f us each over %d\n",
                std::strlen(kShadowText), kWidth, kHeight, shadowSeconds * 1e6 / shadows, shadows);
    std::printf("ShadowText on a 700 x 525 image (no refresh): %.1f us each\n", imageSeconds * 1e6 / shadows);

    platform::PostThreadMessageA(uiThreadId, platform::WM_QUIT, 0, 0);
    ui.join();
    return 0;
}
