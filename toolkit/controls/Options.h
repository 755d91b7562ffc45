#pragma once

#include <optional>
#include <string>

namespace toolkit {

// Option strings: free-form text in which each keyword is looked for anywhere, in any
// letter case. "name=Next,hide" names a control "Next" and creates it hidden. The text
// is not split into words, so "hidden" also contains "hide" and "noborder" "border".

// Where the first occurrence of the keyword ends (the character after it), or null.
// A null string or a null or empty keyword is never found.
const char* FindOption(const char* options, const char* keyword);

// True when the keyword occurs anywhere in the options.
inline bool HasOption(const char* options, const char* keyword)
{
    return FindOption(options, keyword) != nullptr;
}

// True when the options ask for a control or window to be created hidden: "hide" or
// "hidden". The second is tested on its own because "hidden" does not contain "hide"
// (its fourth letter is a second "d").
inline bool HasHideOption(const char* options)
{
    return HasOption(options, "hide") || HasOption(options, "hidden");
}

// The first character from the position on that is neither a blank nor a control
// character; the terminating zero stops it. Null stays null.
const char* SkipBlanks(const char* position);

// The longest control name kept; a longer one gives no name at all.
inline constexpr std::size_t kMaxControlNameLength = 198;

// The control's name given by "name=", "n=", "name " or "n " (tried in that order),
// or nothing. Blanks after the keyword are skipped; the name ends at a control
// character or a comma, so inner blanks belong to it.
std::optional<std::string> ControlName(const char* options);

// Reads a decimal number at the position: digits only, no sign. The value stops
// growing at kMaxOptionNumber so that no run of digits can overflow it.
inline constexpr int kMaxOptionNumber = 1'000'000;
int ReadOptionNumber(const char* position, const char** end = nullptr);

// The "transparent" option of a button: "transparent", optionally "= face alpha",
// then optionally "/ hot = hot alpha", with blanks allowed around each part.
struct TransparentOption
{
    bool m_bPresent = false;
    std::optional<int> m_iFaceAlpha;
    std::optional<int> m_iHotAlpha;
};
TransparentOption ParseTransparentOption(const char* options);

} // namespace toolkit
