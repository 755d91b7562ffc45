#pragma once

namespace toolkit {

// How a user window is framed: the "border" family of options.
enum class BorderStyle : int
{
    Border = 1,   // "border" (also the default): a dialog frame
    Raised = 2,   // "raised": dialog frame and raised window edge
    Recessed = 3, // "recessed", "depressed": thin border and sunken client edge
    Sunken = 4,   // "sunken": dialog frame and static edge
    None = 5,     // "noborder": no frame at all, placed at (0, 0)
};

// The transparency numbers a text window starts with when "transparent" gives none.
inline constexpr int kDefaultTransparencyA = 0;
inline constexpr int kDefaultTransparencyB = 255;

// A text window made for "textonly" holds this many lines.
inline constexpr int kTextOnlyWindowLines = 500;

// The options of CreateWindow, read from its free-form option text. Each keyword counts
// wherever it stands and in any case; later tests override earlier ones, so
// "border sunken" is sunken and "noborder" (which also contains "border") has none.
struct WindowOptions
{
    bool m_bChild = false;
    BorderStyle m_iBorderStyle = BorderStyle::Border;
    bool m_bHidden = false;
    bool m_bUseDefaultColours = false;
    bool m_bUseDefaultFont = false;
    bool m_bNoSysMenu = false;
    bool m_bNoCaption = false;
    bool m_bNoSizing = false;
    bool m_bNoClose = false;
    bool m_bTransparent = false;
    int m_iTransparencyA = kDefaultTransparencyA;
    int m_iTransparencyB = kDefaultTransparencyB;
    bool m_bTitleBar = true; // false for "notitle"
    bool m_bNoScrollBar = false;
    bool m_bTextOnly = false;
    bool m_bAsDialog = false;
    bool m_bInitial = false; // position not offset by the parent's client position

    static WindowOptions Parse(const char* options);
};

} // namespace toolkit
