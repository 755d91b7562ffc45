#include "toolkit/controls/WindowSystem.h"

#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/User.h"

#include <atomic>

namespace toolkit {

using namespace platform;

namespace {

// The one live window system. Written on the user-interface thread at start-up and
// tear-down, read by the class procedures and by every toolkit call.
std::atomic<WindowSystem*> g_pCurrent{nullptr};

// The default font: Arial, 18 high, 7 wide, bold.
constexpr int kDefaultFontHeight = 18;
constexpr int kDefaultFontWidth = 7;

// The program's icon in its module's resources.
constexpr int kIconResource = 128;

// Registers a copy of a system class under a new name, with our procedure and no background
// brush. Answers the system class's own procedure, to which ours passes what it does not
// handle, or null when the system class does not exist.
WNDPROC RegisterSubclass(const char* baseClass, const char* newClass, WNDPROC procedure, HINSTANCE instance)
{
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    if (!GetClassInfoExA(nullptr, baseClass, &info))
        return nullptr;
    WNDPROC base = info.lpfnWndProc;
    info.lpszClassName = newClass;
    info.hbrBackground = nullptr;
    info.lpfnWndProc = procedure;
    info.hInstance = instance;
    RegisterClassExA(&info);
    return base;
}

} // namespace

WindowSystem* WindowSystem::Current()
{
    return g_pCurrent.load(std::memory_order_acquire);
}

std::unique_ptr<WindowSystem> WindowSystem::Create(HINSTANCE instance, HWND applicationWindow,
                                                   ThemeLibraryLoader* themeLoader)
{
    std::unique_ptr<WindowSystem> system(new WindowSystem);
    system->StartUp(instance, applicationWindow, themeLoader);
    return system;
}

void WindowSystem::StartUp(HINSTANCE instance, HWND applicationWindow, ThemeLibraryLoader* themeLoader)
{
    m_pThemeLoader = themeLoader;
    m_theme = BindTheme(themeLoader);
    m_hInstance = instance;
    m_hApplicationWindow = applicationWindow;
    g_pCurrent.store(this, std::memory_order_release);

    RegisterClasses();

    m_hOwnBackgroundBrush = CreateSolidBrush(kOwnBackground);
    m_hDefaultFont = CreateFontA(kDefaultFontHeight, kDefaultFontWidth, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, "Arial");
    m_hListBoxFont = m_hDefaultFont;

    m_hHighlightPen = CreatePen(PS_SOLID, 1, kHighlightPenColour);
    m_hDarkShadowPen = CreatePen(PS_SOLID, 1, kDarkShadowPenColour);
    m_hShadowPen = CreatePen(PS_SOLID, 1, kShadowPenColour);

    DefineStandardColours(m_colours);
}

void WindowSystem::RegisterClasses()
{
    // Registration results are not checked: a class that is already there (a second
    // window system in the same process) works as well, since every procedure reaches
    // the live window system through Current().
    WNDCLASSEXA own{};
    own.cbSize = sizeof own;
    own.style = CS_HREDRAW | CS_VREDRAW;
    own.hInstance = m_hInstance;
    // The icon is the program's own, whichever instance the window system was given.
    own.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconResource));
    own.hIconSm = own.hIcon;
    own.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    own.lpfnWndProc = &WindowSystem::MainWindowProcedure;
    own.lpszClassName = kRequestWindowClass;
    RegisterClassExA(&own);

    m_pBaseButtonProc = RegisterSubclass("Button", kButtonClass, &WindowSystem::ButtonProcedure, m_hInstance);
    m_pBaseEditProc = RegisterSubclass("edit", kEditBoxClass, &WindowSystem::EditBoxProcedure, m_hInstance);

    own.lpfnWndProc = &WindowSystem::UserWindowProcedure;
    own.lpszClassName = kUserWindowClass;
    RegisterClassExA(&own);
}

WindowSystem::~WindowSystem()
{
    WindowSystem* self = this;
    g_pCurrent.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    for (const char* name : {kRequestWindowClass, kButtonClass, kEditBoxClass, kUserWindowClass})
        UnregisterClassA(name, m_hInstance);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_hHighlightPen), static_cast<HGDIOBJ>(m_hDarkShadowPen),
                           static_cast<HGDIOBJ>(m_hShadowPen), static_cast<HGDIOBJ>(m_hOwnBackgroundBrush),
                           static_cast<HGDIOBJ>(m_hDefaultFont)})
    {
        if (object)
            DeleteObject(object);
    }
    UnbindTheme(m_theme, m_pThemeLoader);
}

void WindowSystem::SetHandler(WindowSystemHandler* handler)
{
    m_pHandler.store(handler, std::memory_order_release);
}

ColourRef WindowSystem::SystemColour(int index)
{
    return index == 1 ? GetSysColor(COLOR_MENU) : kOtherSystemColour;
}

LRESULT WindowSystem::MainWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem* system = Current();
    WindowSystemHandler* handler = system ? system->m_pHandler.load(std::memory_order_acquire) : nullptr;
    if (handler)
        return handler->MainWindowMessage(hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT WindowSystem::UserWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem* system = Current();
    WindowSystemHandler* handler = system ? system->m_pHandler.load(std::memory_order_acquire) : nullptr;
    if (handler)
        return handler->UserWindowMessage(hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The toolkit's button and edit box draw and behave through the system classes until
// they take messages of their own.
LRESULT WindowSystemHandler::ButtonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem* system = WindowSystem::Current();
    if (system && system->BaseButtonProcedure())
        return CallWindowProcA(system->BaseButtonProcedure(), hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT WindowSystem::ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem* system = Current();
    if (WindowSystemHandler* handler = system ? system->m_pHandler.load(std::memory_order_acquire) : nullptr)
        return handler->ButtonMessage(hwnd, message, wParam, lParam);
    if (system && system->m_pBaseButtonProc)
        return CallWindowProcA(system->m_pBaseButtonProc, hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT WindowSystemHandler::EditBoxMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem* system = WindowSystem::Current();
    if (system && system->BaseEditProcedure())
        return CallWindowProcA(system->BaseEditProcedure(), hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT WindowSystem::EditBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem* system = Current();
    if (WindowSystemHandler* handler = system ? system->m_pHandler.load(std::memory_order_acquire) : nullptr)
        return handler->EditBoxMessage(hwnd, message, wParam, lParam);
    if (system && system->m_pBaseEditProc)
        return CallWindowProcA(system->m_pBaseEditProc, hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace toolkit
