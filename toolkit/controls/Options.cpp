/*
 * Reads control option strings. FindOption locates a keyword without regard to ASCII case and
 * returns the position just after it. SkipBlanks and ReadOptionNumber then walk from that
 * position. ControlName and ParseTransparentOption build on these to read a name and the
 * transparency values.
 */
#include "toolkit/controls/Options.h"

#include <cstring>
#include <strings.h>

namespace toolkit {

namespace {

unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool IsBlankOrControl(unsigned char c)
{
    return c != '\0' && c <= ' ';
}

} // namespace

const char* FindOption(const char* options, const char* keyword)
{
    // A null or empty keyword never matches.
    if (!options || !keyword || *keyword == '\0')
        return nullptr;
    // One pass over the options. A character that breaks a partial match is not tried
    // again as the keyword's first character, so "hhide" does not contain "hide".
    const char* wanted = keyword;
    for (const char* p = options; *p != '\0'; ++p)
    {
        if (UpperAscii(static_cast<unsigned char>(*p)) == UpperAscii(static_cast<unsigned char>(*wanted)))
        {
            ++wanted;
            if (*wanted == '\0')
                return p + 1;
        }
        else
        {
            wanted = keyword;
        }
    }
    return nullptr;
}

const char* SkipBlanks(const char* position)
{
    if (!position)
        return nullptr;
    while (IsBlankOrControl(static_cast<unsigned char>(*position)))
        ++position;
    return position;
}

std::optional<std::string> ControlName(const char* options)
{
    const char* p = nullptr;
    // The first keyword found, in this order, wins.
    for (const char* keyword : {"name=", "n=", "name ", "n "})
    {
        p = FindOption(options, keyword);
        if (p)
            break;
    }
    if (!p)
        return std::nullopt;
    // Skips blanks and control characters after the keyword: "n= Exit,x" starts at "Exit".
    while (*p != '\0' && static_cast<unsigned char>(*p) < '!')
        ++p;
    if (*p == '\0')
        return std::nullopt;
    const char* end = p;
    // The name ends at a comma, a control character or the terminator; blanks inside it are kept.
    // A name longer than kMaxControlNameLength gives no name.
    while (static_cast<unsigned char>(*end) >= ' ' && *end != ',')
    {
        ++end;
        if (static_cast<std::size_t>(end - p) > kMaxControlNameLength)
            return std::nullopt;
    }
    return std::string(p, end);
}

int ReadOptionNumber(const char* position, const char** end)
{
    int value = 0;
    const char* p = position;
    if (p)
    {
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            // Once the value reaches the cap, further digits are still consumed but ignored, so
            // end lands after all of them. The last step can go past the cap, and the clamp below
            // brings it back.
            if (value < kMaxOptionNumber)
                value = value * 10 + (*p - '0');
        }
        if (value > kMaxOptionNumber)
            value = kMaxOptionNumber;
    }
    if (end)
        *end = p;
    return value;
}

TransparentOption ParseTransparentOption(const char* options)
{
    TransparentOption result;
    const char* p = FindOption(options, "transparent");
    if (!p)
        return result;
    result.m_bPresent = true;
    p = SkipBlanks(p);
    // "transparent=128/hot=200" sets the face alpha to 128 and the hot alpha to 200. Without "="
    // the face alpha keeps its default.
    if (*p == '=')
    {
        p = SkipBlanks(p + 1);
        result.m_iFaceAlpha = ReadOptionNumber(p, &p);
        p = SkipBlanks(p);
    }
    if (*p == '/')
    {
        p = SkipBlanks(p + 1);
        // "hot" matches in any case, for example "HOT".
        if (strncasecmp(p, "hot", 3) == 0)
        {
            p = SkipBlanks(p + 3);
            if (*p == '=')
            {
                p = SkipBlanks(p + 1);
                result.m_iHotAlpha = ReadOptionNumber(p, &p);
            }
        }
    }
    return result;
}

} // namespace toolkit
