/*
 * Gives the two run-time helpers for the text table. One collects the stored, scrambled form of
 * the listed texts so that tests can search the built program for them. The other formats printf
 * style into a std::string, for the texts that are formats.
 */
#include "installer/Texts.h"

#include <cstdarg>
#include <cstdio>

namespace installer {

// Each entry is the stored form, not the readable text, so the tests search for exactly the bytes
// the program holds; a text left out of this list is never searched for.
std::vector<const char*> AllScrambledTexts()
{
    return {
        kTitle.scrambled(),
        kIdentifierFormat.scrambled(),
        kVersionQuestion.scrambled(),
        kPlatformNt.scrambled(),
        kPlatformWin32s.scrambled(),
        kPlatform9x.scrambled(),
        kPlatformUnknown.scrambled(),
        kPackageError.scrambled(),
        kNeedProgramFilesKey.scrambled(),
        kNeedInstallKey.scrambled(),
        kDriveRootFormat.scrambled(),
        kSpaceFirst.scrambled(),
        kSpaceSecond.scrambled(),
        kDamagedReader.scrambled(),
        kDamagedNoPackage.scrambled(),
        kDamagedGroup.scrambled(),
        kDamagedTooManyGroups.scrambled(),
        kDamagedName.scrambled(),
        kDamagedFolders.scrambled(),
        kDamagedPairing.scrambled(),
        kDamagedEntry.scrambled(),
        kDamagedNeed.scrambled(),
        kDamagedLongPath.scrambled(),
        kSpecialCaseKey.scrambled(),
        kExternalPackageName.scrambled(),
        kExternalPackageMissing.scrambled(),
        kGroupListKey.scrambled(),
        kOuterFolderKey.scrambled(),
        kProductFolderKey.scrambled(),
        kEntryKey.scrambled(),
        kTargetKey.scrambled(),
        kShortcutGroup.scrambled(),
        kApplicationDataGroup.scrambled(),
        kSystemGroup.scrambled(),
        kJoin2.scrambled(),
        kJoin3.scrambled(),
        kJoin4.scrambled(),
        kLinkFormat.scrambled(),
        kFolderErrorFirst.scrambled(),
        kFolderErrorSecond.scrambled(),
        kOpenErrorFirst.scrambled(),
        kOpenErrorSecond.scrambled(),
        kWriteError.scrambled(),
        kOutOfMemory.scrambled(),
        kRootKey.scrambled(),
        kRegistryListKey.scrambled(),
        kTypeKey.scrambled(),
        kDataKey.scrambled(),
        kNumberType.scrambled(),
        kTextType.scrambled(),
        kStartMenuValue.scrambled(),
        kProductFolderValue.scrambled(),
        kIdentifierValue.scrambled(),
        kRegistryError.scrambled(),
        kSettingFormat.scrambled(),
        kSettingKey.scrambled(),
        kSettingSubKey.scrambled(),
        kSettingValue.scrambled(),
        kProductProgram.scrambled(),
        kOptionSilent.scrambled(),
        kOptionPrefix.scrambled(),
        kOptionIgnoreVersion.scrambled(),
        kOptionHelp.scrambled(),
        kOptionVersion.scrambled(),
        kProgramName.scrambled(),
        kHelpUsage.scrambled(),
        kHelpOptions.scrambled(),
        kHelpExit.scrambled(),
        kVersionLine.scrambled(),
        kBadOption.scrambled(),
        kPrefixNeedsFolder.scrambled(),
        kTryHelp.scrambled(),
        kIgnoreVersionSilentOnly.scrambled(),
        kSilentPrefix.scrambled(),
        kVersionRefused.scrambled(),
        kProgressLine.scrambled(),
        kInstalledLine.scrambled(),
        kMainWindowOptions.scrambled(),
        kMainFont.scrambled(),
        kHeadingFont.scrambled(),
        kTextWindowFont.scrambled(),
        kTextWindowOptions.scrambled(),
        kInstallLabel.scrambled(),
        kCancelLabel.scrambled(),
        kLineAboveButtons.scrambled(),
        kHeading.scrambled(),
        kBannerEntry.scrambled(),
        kWelcomeEntry.scrambled(),
        kEventList.scrambled(),
        kProgressOptions.scrambled(),
        kProgressText.scrambled(),
        kNoDisplay.scrambled(),
        kFinishOptions.scrambled(),
        kFinishLine1.scrambled(),
        kFinishLine2.scrambled(),
        kFinishLine3.scrambled(),
        kFinishLine4.scrambled(),
        kFinishLine5.scrambled(),
        kFinishLine6.scrambled(),
        kFinishLine7.scrambled(),
        kSettingLabel.scrambled(),
        kReadMeLabel.scrambled(),
        kProductLabel.scrambled(),
        kExitLabel.scrambled(),
        kSettingDone.scrambled(),
        kSettingFailed.scrambled(),
        kReadMeProgram.scrambled(),
        kReadMeDocument.scrambled(),
        kHostFrameClass.scrambled(),
    };
}

// Measures first, then writes. With format "%02X" and 7, the measuring call gives 2, the string is
// sized to 3 for the terminator vsnprintf writes, and is then cut back to 2, leaving "07".
std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // A va_list is used up by the first vsnprintf, so the second call needs its own copy, made
    // before the first is read.
    va_copy(again, args);
    // A null buffer with size 0 writes nothing and only returns the length the output would have.
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A length of 0 (empty output) or below 0 (a formatting error) leaves the string empty.
    if (length > 0)
    {
        out.resize(size_t(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(size_t(length));
    }
    // The copy is ended on both paths, whether or not it was used.
    va_end(again);
    return out;
}

} // namespace installer
