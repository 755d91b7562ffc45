/*
 * Reads the QV_WINVER text into a GetVersion word and falls back to the XP word when the variable
 * is unset, empty or does not parse. ParseWindowsVersion tries the name table first, then an
 * optional "9x:" prefix and MAJOR.MINOR[.BUILD], with Number bounding each field, and Word packs
 * the result.
 */
#include "platform/Version.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace platform {

namespace {

constexpr DWORD kFamily95 = 0x80000000u;

// The build is cut to 15 bits so it cannot reach the family bit; e.g. Word(4, 10, 1998, true) is
// 0x87CE0A04.
constexpr DWORD Word(DWORD major, DWORD minor, DWORD build, bool family95)
{
    return major | (minor << 8) | ((build & 0x7FFF) << 16) | (family95 ? kFamily95 : 0);
}

// Windows XP, build 2600.
constexpr DWORD kDefaultVersion = Word(5, 1, 2600, false);

struct NamedVersion
{
    const char* name;
    DWORD version;
};

constexpr NamedVersion kNames[] = {
    {"win32s", Word(3, 10, 0, true)},   {"nt4", Word(4, 0, 1381, false)},
    {"win95", Word(4, 0, 950, true)},   {"win98", Word(4, 10, 1998, true)},
    {"winme", Word(4, 90, 3000, true)}, {"win2000", Word(5, 0, 2195, false)},
    {"win2k", Word(5, 0, 2195, false)}, {"winxp", kDefaultVersion},
    {"vista", Word(6, 0, 6000, false)}, {"win7", Word(6, 1, 7601, false)},
    {"win8", Word(6, 2, 9200, false)},  {"win10", Word(10, 0, 19045, false)},
};

// Reads digits and leaves p after them; fails when there is no leading digit or as soon as the
// value passes limit, so "256" against 255 fails on its last digit.
bool Number(const char*& p, DWORD limit, DWORD& value)
{
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + static_cast<DWORD>(*p++ - '0');
        if (value > limit)
            return false;
    }
    return true;
}

} // namespace

bool ParseWindowsVersion(const char* text, DWORD& version)
{
    if (!text)
        return false;
    for (const auto& named : kNames)
        if (::strcasecmp(text, named.name) == 0)
        {
            version = named.version;
            return true;
        }
    const char* p = text;
    bool family95 = false;
    if (::strncasecmp(p, "9x:", 3) == 0)
    {
        family95 = true;
        p += 3;
    }
    DWORD major = 0, minor = 0, build = 0;
    if (!Number(p, 255, major) || *p++ != '.' || !Number(p, 255, minor))
        return false;
    // Without a dot the build stays 0; trailing text such as "5.1x" fails below.
    if (*p == '.' && (++p, !Number(p, 0x7FFF, build)))
        return false;
    if (*p != '\0')
        return false;
    if (major == 4 && (minor == 10 || minor == 90))
        family95 = true;
    version = Word(major, minor, build, family95);
    return true;
}

DWORD GetVersion()
{
    DWORD version = kDefaultVersion;
    const char* text = std::getenv("QV_WINVER");
    if (text && *text && ParseWindowsVersion(text, version))
        return version;
    return kDefaultVersion;
}

} // namespace platform
