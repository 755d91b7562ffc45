// The SDL2 presenter: one borderless SDL window per visible top-level
// window, at the window's screen position, showing its composed pixels. The
// frame and caption are ours, drawn into those pixels, so both presenters
// show exactly the same picture. Input events become our messages.
//
// SDL is driven by one thread: the one that chose the presenter (call
// UseRealDisplay() on the user-interface thread). It pumps SDL while it waits
// for messages. SDL itself is loaded when this presenter is first made (SdlLibrary.h).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "platform/detail/Compose.h"
#include "platform/detail/Presenter.h"
#include "platform/detail/SdlLibrary.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

UINT VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>(key);
    switch (key)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return (key >= SDLK_F1 && key <= SDLK_F12) ? static_cast<UINT>(VK_F1 + (key - SDLK_F1)) : 0;
    }
}

// The Windows-1252 character a key types; 0 for none.
unsigned char CharacterOf(const SDL_Keysym& k)
{
    bool shift = (k.mod & KMOD_SHIFT) != 0;
    SDL_Keycode key = k.sym;
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<unsigned char>(shift ? 'A' + (key - SDLK_a) : key);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        return '\r';
    if (key == SDLK_BACKSPACE)
        return '\b';
    if (key == SDLK_TAB)
        return '\t';
    if (key == SDLK_ESCAPE)
        return 27;
    if (key >= 32 && key < 127)
    {
        static const std::string plain = "1234567890-=[];'\\,./`";
        static const std::string shifted = "!@#$%^&*()_+{}:\"|<>?~";
        auto at = plain.find(static_cast<char>(key));
        if (shift && at != std::string::npos)
            return static_cast<unsigned char>(shifted[at]);
        return static_cast<unsigned char>(key);
    }
    return 0;
}

class SdlPresenter final : public Presenter
{
public:
    explicit SdlPresenter(const SdlLibrary& sdl) : m_sdl(sdl)
    {
        m_thread = GetCurrentThreadId();
        SDL_DisplayMode mode;
        if (m_sdl.SDL_GetCurrentDisplayMode(0, &mode) == 0)
        {
            m_width = mode.w;
            m_height = mode.h;
            m_depth =
                SDL_BITSPERPIXEL(mode.format) == 24 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        }
    }

    PresenterKind kind() const override { return PresenterKind::Sdl; }

    void DisplayMode(int* width, int* height, int* bpp) override
    {
        *width = m_width;
        *height = m_height;
        *bpp = m_depth;
    }

    void WindowChanged(HWND hwnd) override
    {
        std::lock_guard lock(m_mutex);
        m_changed.insert(hwnd);
    }

    bool WantsPump() override { return GetCurrentThreadId() == m_thread; }

    void pump() override
    {
        if (GetCurrentThreadId() != m_thread)
            return;
        // A button or key event changes where the next one goes (capture, focus, activation)
        // only once its messages have been dispatched, so the pump stops after one and lets
        // the queue run before it routes the next: a quick second click or the keys typed
        // right after a click then reach the window they were meant for.
        SDL_Event e;
        while (m_sdl.SDL_PollEvent(&e))
            if (handle(e))
                break;
        present();
    }

private:
    struct Shown
    {
        SDL_Window* window = nullptr;
        RECT rect{};
        bool minimized = false;
    };

    HWND WindowOf(Uint32 id)
    {
        for (auto& [hwnd, shown] : m_windows)
            if (m_sdl.SDL_GetWindowID(shown.window) == id)
                return hwnd;
        return nullptr;
    }

    // Delivers one event; true when it was a button or key event whose messages must be
    // dispatched before the next event is routed.
    bool handle(const SDL_Event& e)
    {
        switch (e.type)
        {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Uint32 id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
            HWND hwnd = WindowOf(id);
            if (!hwnd)
                return false;
            RECT r = m_windows[hwnd].rect;
            if (e.type == SDL_MOUSEMOTION)
            {
                DeliverMouse(r.left + e.motion.x, r.top + e.motion.y, WM_MOUSEMOVE);
                return false;
            }
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            UINT message = e.button.button == SDL_BUTTON_RIGHT    ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                           : e.button.button == SDL_BUTTON_MIDDLE ? (down ? WM_MBUTTONDOWN : WM_MBUTTONUP)
                                                                  : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
            DeliverMouse(r.left + e.button.x, r.top + e.button.y, message);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            HWND hwnd = WindowOf(e.wheel.windowID);
            if (!hwnd)
                return false;
            int x = 0, y = 0;
            m_sdl.SDL_GetMouseState(&x, &y);
            const RECT r = m_windows[hwnd].rect;
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches != 0)
                DeliverWheel(r.left + x, r.top + y, notches * WHEEL_DELTA);
            return false;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            UINT vk = VirtualKeyOf(e.key.keysym.sym);
            if (!vk)
                return false;
            DeliverKey(vk, e.type == SDL_KEYDOWN, e.type == SDL_KEYDOWN ? CharacterOf(e.key.keysym) : 0);
            return true;
        }
        case SDL_WINDOWEVENT: {
            HWND hwnd = WindowOf(e.window.windowID);
            if (!hwnd)
                return false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
            {
                std::lock_guard lock(m_mutex);
                m_changed.insert(hwnd);
            }
            return false;
        }
        default:
            return false;
        }
    }

    // The class icon of the window, when it has one.
    void SetIcon(SDL_Window* window, HICON icon)
    {
        int width = 0, height = 0;
        const uint32_t* pixels = IconPixels(icon, &width, &height);
        if (!pixels)
            return;
        SDL_Surface* surface = m_sdl.SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        m_sdl.SDL_SetWindowIcon(window, surface);
        m_sdl.SDL_FreeSurface(surface);
    }

    void present()
    {
        std::set<HWND> changed;
        {
            std::lock_guard lock(m_mutex);
            changed.swap(m_changed);
        }
        // Which top-level windows should be on the display, and where.
        std::map<HWND, Shown> wanted;
        std::map<HWND, std::string> titles;
        std::map<HWND, HICON> icons;
        {
            std::lock_guard lock(UserLock());
            for (HWND t : TopLevelWindows())
            {
                auto w = FindWindowLocked(t);
                if (w && (w->style & WS_VISIBLE))
                {
                    wanted[t] = Shown{nullptr, w->rect, w->minimized};
                    titles[t] = w->text;
                    icons[t] = w->cls->info.hIcon;
                }
            }
        }
        for (auto it = m_windows.begin(); it != m_windows.end();)
        {
            if (!wanted.count(it->first))
            {
                m_sdl.SDL_DestroyWindow(it->second.window);
                it = m_windows.erase(it);
            }
            else
            {
                ++it;
            }
        }
        for (auto& [hwnd, want] : wanted)
        {
            auto found = m_windows.find(hwnd);
            bool fresh = found == m_windows.end();
            int w = std::max<int>(1, want.rect.right - want.rect.left);
            int h = std::max<int>(1, want.rect.bottom - want.rect.top);
            if (fresh)
            {
                SDL_Window* window =
                    m_sdl.SDL_CreateWindow(titles[hwnd].c_str(), want.rect.left, want.rect.top, w, h,
                                           SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
                if (!window)
                    continue;
                SetIcon(window, icons[hwnd]);
                found = m_windows.emplace(hwnd, Shown{window, want.rect, false}).first;
            }
            Shown& shown = found->second;
            if (!fresh && (shown.rect.left != want.rect.left || shown.rect.top != want.rect.top))
                m_sdl.SDL_SetWindowPosition(shown.window, want.rect.left, want.rect.top);
            if (!fresh &&
                (shown.rect.right - shown.rect.left != w || shown.rect.bottom - shown.rect.top != h))
                m_sdl.SDL_SetWindowSize(shown.window, w, h);
            if (want.minimized != shown.minimized)
            {
                if (want.minimized)
                    m_sdl.SDL_MinimizeWindow(shown.window);
                else
                    m_sdl.SDL_RestoreWindow(shown.window);
            }
            if (!fresh && changed.count(hwnd))
                m_sdl.SDL_SetWindowTitle(shown.window, titles[hwnd].c_str());
            bool moved = fresh || shown.rect.left != want.rect.left || shown.rect.top != want.rect.top ||
                         shown.rect.right != want.rect.right || shown.rect.bottom != want.rect.bottom;
            shown.rect = want.rect;
            shown.minimized = want.minimized;
            Picture picture;
            if (!Compose(hwnd, &picture, !(moved || changed.count(hwnd))))
                continue;
            SDL_Surface* target = m_sdl.SDL_GetWindowSurface(shown.window);
            SDL_Surface* source =
                m_sdl.SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height,
                                                         32, picture.width * 4, SDL_PIXELFORMAT_RGB888);
            if (target && source)
            {
                m_sdl.SDL_UpperBlit(source, nullptr, target, nullptr);
                m_sdl.SDL_UpdateWindowSurface(shown.window);
            }
            if (source)
                m_sdl.SDL_FreeSurface(source);
        }
    }

    const SdlLibrary& m_sdl;
    DWORD m_thread = 0;
    int m_width = 1024;
    int m_height = 768;
    int m_depth = 32;
    std::mutex m_mutex;
    std::set<HWND> m_changed;        // under m_mutex
    std::map<HWND, Shown> m_windows; // pump thread only
};

} // namespace

namespace detail {

Presenter* MakeSdlPresenter()
{
    const SdlLibrary* sdl = Sdl();
    if (!sdl)
    {
        // Without the library there is no display either: the same off-screen windows.
        std::fprintf(stderr, "display: the display could not be opened (%s); windows are drawn off-screen\n",
                     SdlLoadError().c_str());
        return nullptr;
    }
    // SIGINT and SIGTERM keep their usual meaning (and the handlers the program set for
    // them): SDL would otherwise turn them into a quit event that nothing here asks for, and
    // a program on the display could not be stopped.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Window surfaces go to the display as pictures (X11 shared memory), not
    // through an OpenGL texture: without a graphics card, SDL's GL path runs
    // a software renderer that costs more than all our drawing. The
    // environment (SDL_FRAMEBUFFER_ACCELERATION) still decides when it is set.
    sdl->SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        // The windows then live off-screen; say why, or a user sees nothing at all.
        std::fprintf(stderr, "display: the display could not be opened (%s); windows are drawn off-screen\n",
                     sdl->SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to a driver that shows nothing; unless
    // the environment asked for one of those, that is no display either.
    const char* driver = sdl->SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !std::getenv("SDL_VIDEODRIVER"))
    {
        sdl->SDL_Quit();
        std::fprintf(stderr, "display: the display could not be opened; windows are drawn off-screen\n");
        return nullptr;
    }
    return new SdlPresenter(*sdl);
}

} // namespace detail

} // namespace platform
