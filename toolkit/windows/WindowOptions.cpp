/*
 * Turns a window's free-form option text into a WindowOptions by testing one keyword after
 * another, starting from the struct's defaults. Each test only ever sets its own field, so a later
 * match overwrites an earlier one. The "transparent" keyword also hands the text after it to
 * ParseTransparency for up to two numbers.
 */
#include "toolkit/windows/WindowOptions.h"

#include "toolkit/controls/Options.h"

namespace toolkit {

namespace {

// "transparent", then optionally "= A", then optionally "/ B" or "\ B", with blanks
// allowed around each part.
void ParseTransparency(const char* after, WindowOptions& options)
{
    // `after` is the text just past the keyword. Each part is optional: "transparent / 128" skips
    // the "=" branch and sets only B, so A keeps kDefaultTransparencyA. ReadOptionNumber moves p
    // past the number through its second argument.
    const char* p = SkipBlanks(after);
    if (*p == '=')
    {
        p = SkipBlanks(p + 1);
        options.m_iTransparencyA = ReadOptionNumber(p, &p);
        p = SkipBlanks(p);
    }
    // Either slash is accepted, so "transparent=40\200" and "transparent = 40 / 200" give the same
    // pair.
    if (*p == '/' || *p == '\\')
    {
        p = SkipBlanks(p + 1);
        options.m_iTransparencyB = ReadOptionNumber(p, &p);
    }
}

} // namespace

WindowOptions WindowOptions::Parse(const char* text)
{
    WindowOptions options;
    if (HasOption(text, "child"))
        options.m_bChild = true;
    if (HasOption(text, "border"))
        options.m_iBorderStyle = BorderStyle::Border;
    if (HasOption(text, "raised"))
        options.m_iBorderStyle = BorderStyle::Raised;
    if (HasOption(text, "recessed") || HasOption(text, "depressed"))
        options.m_iBorderStyle = BorderStyle::Recessed;
    if (HasOption(text, "sunken"))
        options.m_iBorderStyle = BorderStyle::Sunken;
    if (HasOption(text, "noborder"))
        options.m_iBorderStyle = BorderStyle::None;
    if (HasHideOption(text))
        options.m_bHidden = true;
    if (HasOption(text, "usedefaultcolors") || HasOption(text, "defaultColors"))
        options.m_bUseDefaultColours = true;
    if (HasOption(text, "usedefaultfont") || HasOption(text, "defaultfont"))
        options.m_bUseDefaultFont = true;
    if (HasOption(text, "nosysmenu"))
        options.m_bNoSysMenu = true;
    if (HasOption(text, "nocaption"))
        options.m_bNoCaption = true;
    if (HasOption(text, "nosizing"))
        options.m_bNoSizing = true;
    if (HasOption(text, "noclose"))
        options.m_bNoClose = true;
    // FindOption gives null when the keyword is absent. Otherwise it gives the position that
    // ParseTransparency starts reading from.
    if (const char* after = FindOption(text, "transparent"))
    {
        options.m_bTransparent = true;
        ParseTransparency(after, options);
    }
    // m_bTitleBar is the one flag that starts true, so this keyword clears it rather than setting
    // it.
    if (HasOption(text, "notitle"))
        options.m_bTitleBar = false;
    if (HasOption(text, "noscrollbar"))
        options.m_bNoScrollBar = true;
    if (HasOption(text, "textonly"))
        options.m_bTextOnly = true;
    if (HasOption(text, "asdialog"))
        options.m_bAsDialog = true;
    if (HasOption(text, "initial"))
        options.m_bInitial = true;
    return options;
}

} // namespace toolkit
