#pragma once

// The toolkit's push button (class "ce_TesButton"): what a button entry holds besides
// the common registry fields, and the pure pieces of its drawing that tests read.
// The operations are WindowManager members (ButtonControl.cpp).

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"

#include <atomic>
#include <string>

namespace toolkit {

// A press callback. "AsClass" calls it with the user data as the object itself: with
// no calling convention of its own for member functions here, both forms take the
// user data as their only argument.
using ButtonCallback = void (*)(void* userData);

// Captions this long or longer are refused by SetButtonCaption.
inline constexpr std::size_t kMaxButtonCaption = 1000;
// The stack of a callback thread ("AsThread").
inline constexpr std::size_t kButtonCallbackStack = 100'000;
// What a press writes to the toolkit log.
inline constexpr const char* kButtonHitMessage = "{bg=green}Button Hit!{/}";

struct ButtonData
{
    int m_iExtraWidth = 0, m_iExtraHeight = 0;
    std::string m_sCaption;
    std::atomic<int> m_iPressed{0}; // written by the user-interface thread, read and cleared by workers
    int m_iTextX = 0, m_iTextY = 0;
    bool m_bRecessed = false;
    bool m_bOwnerDrawn = true;
    bool m_bHide = false;
    bool m_bTransparent = false;
    int m_iFaceAlpha = -1; // -1: no blending
    int m_iHotAlpha = 0;
    int m_iReserved1 = 2, m_iReserved2 = 2;
    bool m_bFacePainted = false;
    bool m_bThemed = true;
    bool m_bTracking = false;
    bool m_bDisabled = false;
    platform::HANDLE m_hTheme = nullptr;
    platform::HFONT m_hFont = nullptr; // owned
    platform::HWND m_hRepaintWindow = nullptr;
    platform::HWND m_hParentWindow = nullptr;
    std::atomic<ButtonCallback> m_pCallback{nullptr};
    std::atomic<void*> m_pUserData{nullptr};
    std::atomic<bool> m_bAsThread{false};
    std::atomic<bool> m_bAsClass{false};
    int m_iSnapshot = 0; // id of the background snapshot image, or 0
    // The button's state word: inverted by every command notification from the button
    // that reaches its owner. Written by the user-interface thread.
    std::atomic<int> m_iStateWord{0};

    ButtonData() = default;
    ~ButtonData();
    ButtonData(const ButtonData&) = delete;
    ButtonData& operator=(const ButtonData&) = delete;
};

// The theme state of a themed button for an owner-draw state (ODS_*).
int ButtonThemeState(platform::UINT drawState, bool disabled);
// The constant opacity a blended themed face is drawn with (low 8 bits of the alpha).
int ButtonBlendOpacity(platform::UINT drawState, int themeState, int faceAlpha, int hotAlpha);
// Reads the button options into the entry's data: recessed, system, hide, transparent
// with its alphas, oldstyle, disabled.
void ReadButtonOptions(const char* options, ButtonData& button);

} // namespace toolkit
