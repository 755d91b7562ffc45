#pragma once

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"
#include "toolkit/controls/FontList.h"
#include "toolkit/controls/ThemeBinding.h"

#include <memory>

namespace toolkit {

// Receives the messages of the toolkit's own window classes. The window manager
// installs itself here; until it does (and after it is gone) the classes fall back on
// the default handling.
class WindowSystemHandler
{
public:
    virtual ~WindowSystemHandler() = default;
    // Messages of the hidden main window, class "ce_VerEdiWin", where requests arrive.
    virtual platform::LRESULT MainWindowMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                                platform::LPARAM) = 0;
    // Messages of user windows, class "ce_UserWin".
    virtual platform::LRESULT UserWindowMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                                platform::LPARAM) = 0;
    // Messages of the toolkit's buttons, class "ce_TesButton"; the default passes them to
    // the system button.
    virtual platform::LRESULT ButtonMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                            platform::LPARAM);
    // Messages of the toolkit's edit boxes, class "ce_TesEditBox"; the default passes them
    // to the system edit control.
    virtual platform::LRESULT EditBoxMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                             platform::LPARAM);
};

// The process-wide object behind every toolkit call: the registered classes, the default
// font, brush and pens, the named colours and the font list. Made once on the
// user-interface thread before any window exists, torn down after the last one.
class WindowSystem
{
public:
    static constexpr const char* kRequestWindowClass = "ce_VerEdiWin";
    static constexpr const char* kButtonClass = "ce_TesButton";
    static constexpr const char* kEditBoxClass = "ce_TesEditBox";
    static constexpr const char* kUserWindowClass = "ce_UserWin";

    // The window system's own drawing colours, on its hidden main window.
    static constexpr ColourRef kOwnBackground = 0x000000;
    static constexpr ColourRef kOwnText = 0xFFFFFF;
    // The pens of the classic button frame.
    static constexpr ColourRef kHighlightPenColour = 0xFFFFFF;
    static constexpr ColourRef kDarkShadowPenColour = 0x404040;
    static constexpr ColourRef kShadowPenColour = 0x808080;
    // What System colour answers for every index but the menu's.
    static constexpr ColourRef kOtherSystemColour = 0x808080;

    // Starts the window system: binds the theme functions, registers the classes,
    // makes the default objects and the named colours. `applicationWindow` is kept for the
    // application (the window that closing the first user window closes, or 0).
    static std::unique_ptr<WindowSystem> Create(platform::HINSTANCE instance,
                                                platform::HWND applicationWindow,
                                                ThemeLibraryLoader* themeLoader = nullptr);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The live window system, or null.
    static WindowSystem* Current();

    void SetHandler(WindowSystemHandler* handler);

    int DefineColour(const char* name, ColourRef value) { return m_colours.Define(name, value); }
    std::optional<ColourRef> LookUpColour(const char* name) const { return m_colours.LookUp(name); }
    const ColourList& Colours() const { return m_colours; }

    // Index 1 is the menu colour of the system; every other index gives 0x808080.
    static ColourRef SystemColour(int index);

    FontList& Fonts() { return m_fonts; }

    platform::HINSTANCE Instance() const { return m_hInstance; }
    platform::HWND ApplicationWindow() const { return m_hApplicationWindow; }
    const ThemeBinding& Theme() const { return m_theme; }
    platform::HFONT DefaultFont() const { return m_hDefaultFont; }
    platform::HFONT ListBoxFont() const { return m_hListBoxFont; }
    platform::HBRUSH OwnBackgroundBrush() const { return m_hOwnBackgroundBrush; }
    platform::HPEN HighlightPen() const { return m_hHighlightPen; }
    platform::HPEN DarkShadowPen() const { return m_hDarkShadowPen; }
    platform::HPEN ShadowPen() const { return m_hShadowPen; }

    // The system class procedures the toolkit's button and edit box classes pass on to.
    platform::WNDPROC BaseButtonProcedure() const { return m_pBaseButtonProc; }
    platform::WNDPROC BaseEditProcedure() const { return m_pBaseEditProc; }

private:
    WindowSystem() = default;
    void StartUp(platform::HINSTANCE instance, platform::HWND applicationWindow,
                 ThemeLibraryLoader* themeLoader);
    void RegisterClasses();

    static platform::LRESULT MainWindowProcedure(platform::HWND, platform::UINT, platform::WPARAM,
                                                 platform::LPARAM);
    static platform::LRESULT UserWindowProcedure(platform::HWND, platform::UINT, platform::WPARAM,
                                                 platform::LPARAM);
    static platform::LRESULT ButtonProcedure(platform::HWND, platform::UINT, platform::WPARAM,
                                             platform::LPARAM);
    static platform::LRESULT EditBoxProcedure(platform::HWND, platform::UINT, platform::WPARAM,
                                              platform::LPARAM);

    platform::HINSTANCE m_hInstance = nullptr;
    platform::HWND m_hApplicationWindow = nullptr;
    ThemeBinding m_theme;
    ThemeLibraryLoader* m_pThemeLoader = nullptr;
    std::atomic<WindowSystemHandler*> m_pHandler{nullptr};

    platform::WNDPROC m_pBaseButtonProc = nullptr;
    platform::WNDPROC m_pBaseEditProc = nullptr;

    platform::HFONT m_hDefaultFont = nullptr;
    platform::HFONT m_hListBoxFont = nullptr; // starts as the default font
    platform::HBRUSH m_hOwnBackgroundBrush = nullptr;
    platform::HPEN m_hHighlightPen = nullptr;
    platform::HPEN m_hDarkShadowPen = nullptr;
    platform::HPEN m_hShadowPen = nullptr;

    ColourList m_colours;
    FontList m_fonts;
};

} // namespace toolkit
