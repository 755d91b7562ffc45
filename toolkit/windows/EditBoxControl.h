#pragma once

// The toolkit's edit box (class "ce_TesEditBox", a subclass of the system "edit"
// control): what an edit box entry holds besides the common registry fields, and the
// reading of its options. The operations are WindowManager members (EditBoxControl.cpp).

#include "platform/Types.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace toolkit {

// Called on the user-interface thread for every character typed into an edit box, with
// the addresses of the character message's wParam and lParam, which it may change. A
// non-zero answer swallows the character. It must not wait for events.
using CharacterFilter = int (*)(void* context, platform::WPARAM* wParam, platform::LPARAM* lParam,
                                void* extra);

struct EditBoxData
{
    bool m_bHide = false;       // "hide" or "hidden"
    bool m_bMultiLine = false;  // "multiline"
    bool m_bStartGroup = false; // "startgroup": the first control of a tab group
    bool m_bEndGroup = false;   // "endgroup": kept, no effect on the control
    platform::HWND m_hOwnerWindow = nullptr;

    // Set by Set character filter on any thread, called on the user-interface thread.
    std::atomic<CharacterFilter> m_pFilter{nullptr};
    std::atomic<void*> m_pFilterContext{nullptr};
    std::atomic<void*> m_pFilterExtra{nullptr};

    // What Get text without a buffer answers: owned here, replaced by the next such
    // call, freed when the edit box is removed.
    std::unique_ptr<char[]> m_pTextBuffer;
};

// Reads the edit box options: multiline, startgroup, endgroup, hide or hidden.
void ReadEditBoxOptions(const char* options, EditBoxData& editBox);

} // namespace toolkit
