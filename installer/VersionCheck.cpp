/*
 * Classifies a GetVersion word by its top bit (clear on NT) and its low byte (the major version),
 * and builds the version question from the platform name PlatformText picks.
 */
#include "installer/VersionCheck.h"

#include "installer/Texts.h"

namespace installer {

namespace {

constexpr platform::DWORD kNonNtBit = 0x80000000u;

} // namespace

bool NeedsVersionQuestion(platform::DWORD version)
{
    // Only NT with major 5 skips the question; 0x80000005 still asks.
    return (version & kNonNtBit) != 0 || (version & 0xFF) != 5;
}

std::string PlatformText(platform::DWORD version)
{
    platform::DWORD major = version & 0xFF;
    if ((version & kNonNtBit) == 0)
        return Text(kPlatformNt);
    if (major == 3)
        return Text(kPlatformWin32s);
    if (major == 4)
        return Text(kPlatform9x);
    return Text(kPlatformUnknown);
}

std::string VersionQuestion(platform::DWORD version)
{
    std::string platformText = PlatformText(version);
    return FormatText(Text(kVersionQuestion), platformText.c_str());
}

} // namespace installer
