#pragma once

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"
#include "toolkit/controls/KeyBuffer.h"
#include "toolkit/controls/MouseState.h"
#include "toolkit/windows/Markup.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace toolkit {

class WindowManager;
struct FontListEntry;
struct RegistryEntry;
class TextWindow;

// Where drawing goes while the window is not in focus mode.
enum class DrawingMode : int
{
    FollowFocus = 0,
    AlwaysScreen = 1,
    AlwaysOffScreen = 2,
};

// Who holds the window's drawing surfaces for the moment; everyone else waits for Idle.
enum class BusyState : int
{
    Idle = 0,
    SettingFocus = 1,
    KillingFocus = 2,
    Printing = 3,
};

// A background colour of a new window, and of one made "asdialog" (button face and text
// come from the system instead).
inline constexpr ColourRef kDefaultWindowBackground = 0x600000; // dark blue: 0, 0, 96
inline constexpr ColourRef kDefaultWindowText = 0xFFFFFF;

// What a window calls when it is asked to close (SetCloseCallback).
using CloseCallback = void (*)(void* argument);

// Bytes kept for a markup line being translated.
inline constexpr std::size_t kTranslationBufferSize = 1001;

// A window of the toolkit (kind 4) or an off-screen image (kind 5): its Win32 window,
// its two drawing surfaces and the state that drawing and printing use.
class UserWindow
{
public:
    UserWindow(WindowManager& manager, platform::HWND owner);
    ~UserWindow();
    UserWindow(const UserWindow&) = delete;
    UserWindow& operator=(const UserWindow&) = delete;

    // Makes both surfaces for a window of the given client size and fills them with the
    // background. For an image the two surfaces are one memory surface, made compatible
    // with the model surface (or the screen when there is none).
    void CreateSurfaces(int width, int height, bool image, platform::HDC model = nullptr);
    // Fills the drawing surfaces with the background brush.
    void FillBackground();
    // Copies the off-screen picture to the window.
    void CopyOffScreenToScreen();
    // Frees the window's drawing resources; waits until no one is drawing.
    void ReleaseSurfaces();

    RegistryEntry* m_pEntry = nullptr;
    WindowManager& m_manager;

    platform::HWND m_hWnd = nullptr;
    platform::HWND m_hOwner = nullptr;
    platform::HDC m_hScreen = nullptr;    // the window's own device context
    platform::HDC m_hOffScreen = nullptr; // memory device context with a client-size bitmap
    platform::HBITMAP m_hOffScreenBitmap = nullptr;
    platform::HGDIOBJ m_hOldBitmap = nullptr;
    std::atomic<platform::HDC> m_hDrawingTarget{nullptr};
    std::atomic<bool> m_bOffScreen{false};
    std::atomic<DrawingMode> m_iDrawingMode{DrawingMode::FollowFocus};
    std::atomic<BusyState> m_iBusy{BusyState::Idle};
    std::atomic<bool> m_bVisible{true}; // false: Refresh copies nothing (HoldRefresh, images)
    bool m_bImage = false;
    std::atomic<bool> m_bPaintPending{false};
    bool m_bFirstPaintDone = false;

    // Set by drawing calls on workers, read when the user-interface thread paints.
    std::atomic<ColourRef> m_rgbBackground{kDefaultWindowBackground};
    platform::HBRUSH m_hBackgroundBrush = nullptr;
    ColourRef m_rgbText = kDefaultWindowText;
    bool m_bBackgroundGradient = false;
    ColourRef m_rgbGradientFrom = 0, m_rgbGradientTo = 0;

    platform::HFONT m_hFont = nullptr; // owned by the font list entry, or by the window without one
    FontListEntry* m_pFontEntry = nullptr;
    int m_iLineHeight = 0;
    int m_iPenX = 0, m_iPenY = 0;
    platform::RECT m_rcTextArea{};
    int m_iPenWidth = 1;
    platform::POINT m_ptClient{}; // last position from the move message
    // The client area's size: the size the window was made with (its pictures'
    // size), or less while the window is smaller (WM_SIZE).
    std::atomic<int> m_iClientWidth{0}, m_iClientHeight{0};

    std::array<char, kTranslationBufferSize> m_acTranslation{};
    MarkupDescriptor m_markup;
    std::string m_sTitle;

    // Input kept for worker threads (Events).
    KeyBuffer m_keyBuffer;
    MouseState m_mouse;
    // Focus switching and the window procedure.
    std::atomic<bool> m_bCaptionDrag{false}; // the window is being dragged by its caption
    bool m_bShift = false;                   // user-interface thread only
    // Called after a key was pushed, and when the window is asked to close.
    using Callback = CloseCallback;
    std::atomic<Callback> m_pKeyCallback{nullptr};
    std::atomic<void*> m_pKeyArgument{nullptr};
    std::atomic<Callback> m_pCloseCallback{nullptr};
    std::atomic<void*> m_pCloseArgument{nullptr};
    std::atomic<bool> m_bKeepOpen{false}; // a close message calls the callback but leaves the window open
    // Images made from a window region remember where it was.
    int m_iOriginX = 0, m_iOriginY = 0;
    bool m_bHasOrigin = false;
    // The last bitmap file drawn: where and how large.
    platform::RECT m_rcLastBitmap{};
    platform::SIZE m_szLastBitmap{};
    // The scrolling text of a window made with "textonly" (TextWindow.h), else null.
    std::unique_ptr<TextWindow> m_pTextWindow;
};

} // namespace toolkit
