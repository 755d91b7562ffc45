#pragma once

// The toolkit's list box (the system "ListBox" control): what a list box entry holds
// besides the common registry fields, and the reading of its options. The operations are
// WindowManager members (ListBoxControl.cpp); the owner's WM_COMMAND and
// WM_CTLCOLORLISTBOX rows for it are in WindowProcedures.cpp.

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// The control id every list box is made with.
inline constexpr int kListBoxControlId = 103;
// The window text every list box is made with.
inline constexpr const char* kListBoxWindowText = "noname";

struct ListBoxData
{
    bool m_bSunken = false;         // "sunken": a sunken client edge instead of a border
    bool m_bNoScrollBar = false;    // "noscrollbar": no vertical scroll bar
    bool m_bDefaultFont = false;    // "defaultfont": keep the control's own font
    bool m_bDefaultColours = false; // "defaultColors": the system's colours, not the owner's

    // How many strings were ever added: Clear list keeps it, so only the first string
    // ever added selects its line by itself.
    std::atomic<int> m_iCount{0};
    // The id of the window that shows the highlighted line's data text, or 0.
    std::atomic<int> m_iAttachedWindow{0};
    // One node per string in the control, in adding order: the data text given with it,
    // or none. Read and changed on the user-interface thread only.
    std::vector<std::optional<std::string>> m_dataList;

    // The owner window's colours when the list box was made, and a brush of the
    // background (none with "defaultColors"); the brush and the font are owned.
    ColourRef m_rgbBackground = 0;
    ColourRef m_rgbText = 0;
    platform::HBRUSH m_hBackgroundBrush = nullptr;
    platform::HFONT m_hFont = nullptr;

    ListBoxData() = default;
    ~ListBoxData();
    ListBoxData(const ListBoxData&) = delete;
    ListBoxData& operator=(const ListBoxData&) = delete;
    // Frees the brush and the font (removal).
    void ReleaseObjects();
};

// Reads the list box options: sunken, noscrollbar, defaultfont, defaultColors.
void ReadListBoxOptions(const char* options, ListBoxData& listBox);
// The control's window styles for those options.
platform::DWORD ListBoxStyle(const ListBoxData& listBox);
platform::DWORD ListBoxExtendedStyle(const ListBoxData& listBox);

} // namespace toolkit
