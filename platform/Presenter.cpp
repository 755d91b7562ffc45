// Choosing the presenter, and the headless one.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Display.h"
#include "platform/detail/Presenter.h"

namespace platform {

using namespace detail;

namespace {

// The headless screen: the size of the classic 1024 x 768 desktop.
std::atomic<int> g_screenWidth{1024};
// These are atomics so that DisplayMode can read them without a lock while SetHeadlessScreen
// changes them.
std::atomic<int> g_screenHeight{768};
std::atomic<int> g_screenDepth{32};

class HeadlessPresenter final : public Presenter
{
public:
    PresenterKind kind() const override { return PresenterKind::Headless; }
    // Reads the current values on every call, so changes made after the presenter is chosen still
    // show.
    void DisplayMode(int* width, int* height, int* bpp) override
    {
        *width = g_screenWidth;
        *height = g_screenHeight;
        *bpp = g_screenDepth;
    }
};

std::mutex g_choiceMutex;
Presenter* g_presenter = nullptr; // under g_choiceMutex until set; never freed
// These flags matter only until the first ThePresenter call, because the choice is made once.
bool g_wantReal = false;
bool g_forced = false;
PresenterKind g_forcedKind = PresenterKind::Headless;

// Precedence, from highest: QV_PRESENTER when it is "sdl" or "headless", then a forced kind, then
// a wish for a real display, which counts only when DISPLAY or WAYLAND_DISPLAY is set. Any other
// QV_PRESENTER value is ignored. If SDL cannot be created, the headless presenter is used.
Presenter* Choose()
{
    PresenterKind kind = PresenterKind::Headless;
    if (g_forced)
        kind = g_forcedKind;
    else if (g_wantReal && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")))
        kind = PresenterKind::Sdl;
    if (const char* env = std::getenv("QV_PRESENTER"))
    {
        if (std::strcmp(env, "sdl") == 0)
            kind = PresenterKind::Sdl;
        else if (std::strcmp(env, "headless") == 0)
            kind = PresenterKind::Headless;
    }
    if (kind == PresenterKind::Sdl)
        if (Presenter* sdl = MakeSdlPresenter())
            return sdl;
    return new HeadlessPresenter;
}

std::atomic<Presenter*> g_ready{nullptr};

} // namespace

namespace detail {

Presenter& ThePresenter()
{
    // The fast path takes no lock. The acquire load pairs with the release store below, so a
    // presenter that is seen is also fully built.
    if (Presenter* p = g_ready.load(std::memory_order_acquire))
        return *p;
    std::lock_guard lock(g_choiceMutex);
    if (!g_presenter)
    {
        g_presenter = Choose();
        g_ready.store(g_presenter, std::memory_order_release);
    }
    return *g_presenter;
}

} // namespace detail

// Once a presenter has been chosen, setting the flag changes nothing, and the kind already in use
// is returned.
PresenterKind UseRealDisplay()
{
    {
        std::lock_guard lock(g_choiceMutex);
        g_wantReal = true;
    }
    return ThePresenter().kind();
}

PresenterKind SelectPresenter(PresenterKind kind)
{
    {
        std::lock_guard lock(g_choiceMutex);
        g_forced = true;
        g_forcedKind = kind;
    }
    return ThePresenter().kind();
}

PresenterKind CurrentPresenter()
{
    return ThePresenter().kind();
}

void SetHeadlessScreen(int width, int height, int bitsPerPixel)
{
    // Values of zero or less leave that setting as it was.
    if (width > 0)
        g_screenWidth = width;
    if (height > 0)
        g_screenHeight = height;
    if (bitsPerPixel > 0)
        g_screenDepth = bitsPerPixel;
}

} // namespace platform
