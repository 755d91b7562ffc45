/*
 * Declares the setup program's texts as ScrambledText constants, grouped by the step that uses
 * them: start-up, the version question, package and space checks, the file and registry steps, the
 * command line, the screens, and then the log, uninstall, listing, desktop entries and faults.
 * Many are printf formats read through FormatText, so their conversions must keep matching the
 * arguments the callers pass. Others are keys or names looked up in the package, the registry or
 * the file system, and only an exact spelling finds them. Several messages come in a First and a
 * Second half, and the caller puts a path or a number between them.
 */
#pragma once
// Every text of the setup program: window and message texts, the package keys
// it looks up, key paths, value names, path formats and the command line's
// words. Each is scrambled while the program is compiled (ScrambledText.h),
// so none of them can be found in the built program; read one with
// Text(kName) just before use.

#include "installer/ScrambledText.h"

#include <string>
#include <vector>

namespace installer {

// --- Start-up -----------------------------------------------------------------

inline constexpr ScrambledText kTitle{"QuietVistas Setup"};
// Two characters for every value 0 .. 254.
inline constexpr ScrambledText kIdentifierFormat{"%02X"};

// --- Version question -----------------------------------------------------------

inline constexpr ScrambledText kVersionQuestion{
    "Windows reports that you are running %s.  Quiet Vistas Screensaver was written for Windows XP and "
    "Windows 2000.  It may or may not work on your system. If you wish to continue installation, press "
    "'Yes'.  Otherwise, press 'No'.\n\nDo you wish to continue installation?"};
// These four fit the %s of kVersionQuestion ("you are running %s"); kPlatformUnknown reads
// correctly for any platform the other three do not name.
inline constexpr ScrambledText kPlatformNt{"Windows NT"};
inline constexpr ScrambledText kPlatformWin32s{"Windows 3.1 supporting Win32"};
inline constexpr ScrambledText kPlatform9x{"Windows 95, Windows 98, or Windows Me"};
inline constexpr ScrambledText kPlatformUnknown{"an unknown version of Windows"};

// --- Package and disk space -----------------------------------------------------

inline constexpr ScrambledText kPackageError{
    "The setup package inside this program is damaged, so QuietVistas cannot be installed. Please "
    "download QuietVistas Setup again."};
// Package keys whose values are megabyte counts for the space check; when they give no usable
// figures, kDamagedNeed is the reason shown.
inline constexpr ScrambledText kNeedProgramFilesKey{"NeedProgramFilesMB"};
inline constexpr ScrambledText kNeedInstallKey{"NeedInstallMB"};
inline constexpr ScrambledText kDriveRootFormat{"%c:\\"};
// The needed megabytes go between the two halves: 12 gives "... It needs 12 MB free on the drive
// ..."; that is why kSpaceFirst ends with a space and kSpaceSecond begins with one.
inline constexpr ScrambledText kSpaceFirst{
    "There is not enough free disk space to install QuietVistas. It needs "};
inline constexpr ScrambledText kSpaceSecond{
    " MB free on the drive of its program folder. Please make room and try again."};

// Why a package counts as damaged (added below the package error).
inline constexpr ScrambledText kDamagedReader{"The package does not read: "};
// Unlike the reasons ending in ": ", this one takes no name after it.
inline constexpr ScrambledText kDamagedNoPackage{"This program carries no setup package."};
// Reasons that end in ": " have the offending name added after them by the caller.
inline constexpr ScrambledText kDamagedGroup{"It names a file group the setup program does not know: "};
inline constexpr ScrambledText kDamagedTooManyGroups{
    "It names more file groups than the setup program handles."};
inline constexpr ScrambledText kDamagedName{"It names a file or folder that would leave its folder: "};
inline constexpr ScrambledText kDamagedFolders{"It does not name the product's folders."};
inline constexpr ScrambledText kDamagedPairing{"A file of this group has no target name: "};
inline constexpr ScrambledText kDamagedEntry{"It lists a file it does not hold: "};
inline constexpr ScrambledText kDamagedNeed{"It carries no sound disk-space figures."};
inline constexpr ScrambledText kDamagedLongPath{"A path would be longer than Windows allows: "};

// --- File step -------------------------------------------------------------------

inline constexpr ScrambledText kSpecialCaseKey{"SPECIALCASE"};
// Looked up beside the install program, as kExternalPackageMissing tells the user.
inline constexpr ScrambledText kExternalPackageName{"QuietVistas.voz"};
inline constexpr ScrambledText kExternalPackageMissing{
    "Could not find Package QuietVistas.voz.  It should be in the same directory as the install program"};
// Keys read from the package; they must be spelled as the package spells them.
inline constexpr ScrambledText kGroupListKey{"Groups"};
inline constexpr ScrambledText kOuterFolderKey{"OuterFolder"};
inline constexpr ScrambledText kProductFolderKey{"ProductFolder"};
inline constexpr ScrambledText kEntryKey{"Entry"};
inline constexpr ScrambledText kTargetKey{"Target"};
// File group names as the package names them; kDamagedGroup reports a name the setup program does
// not know.
inline constexpr ScrambledText kShortcutGroup{"SHORTCUTFILES"};
inline constexpr ScrambledText kApplicationDataGroup{"APPLICATIONDATA"};
inline constexpr ScrambledText kSystemGroup{"SYSTEMFILES"};
// Path joins with a backslash between each pair of parts: kJoin3 with "A", "B" and "C" gives
// "A\B\C".
inline constexpr ScrambledText kJoin2{"%s\\%s"};
inline constexpr ScrambledText kJoin3{"%s\\%s\\%s"};
inline constexpr ScrambledText kJoin4{"%s\\%s\\%s\\%s"};
// Four parts with .lnk added: "S", "P", "G" and "N" give "S\P\G\N.lnk", the file MakeShortcut
// saves.
inline constexpr ScrambledText kLinkFormat{"%s\\%s\\%s\\%s.lnk"};
// The folder path goes between these two halves; kFolderErrorSecond starts with the full stop that
// ends it.
inline constexpr ScrambledText kFolderErrorFirst{"Could not create the folder "};
inline constexpr ScrambledText kFolderErrorSecond{
    ". Please check that you may write there, then run Setup again."};
// The file path goes between these two halves in the same way.
inline constexpr ScrambledText kOpenErrorFirst{"Could not write the file "};
inline constexpr ScrambledText kOpenErrorSecond{". Close any program that uses it, then run Setup again."};
// The path of the file being written follows the colon.
inline constexpr ScrambledText kWriteError{"Writing failed (is the disk full?): "};
inline constexpr ScrambledText kOutOfMemory{"There is not enough memory to install QuietVistas."};

// --- Registry step and the system setting ------------------------------------------

inline constexpr ScrambledText kRootKey{"Software"};
// Package keys listing registry values to write, with their types and data.
inline constexpr ScrambledText kRegistryListKey{"RegistryName"};
inline constexpr ScrambledText kTypeKey{"RegistryType"};
inline constexpr ScrambledText kDataKey{"RegistryData"};
// The only type words the setup program writes; the listing reports any other type as not written
// (kListSkipped).
inline constexpr ScrambledText kNumberType{"DWORD"};
inline constexpr ScrambledText kTextType{"STRING"};
// Value names the setup program writes of its own, apart from those the package lists.
inline constexpr ScrambledText kStartMenuValue{"StartMenuFolder"};
inline constexpr ScrambledText kProductFolderValue{"InstallFolder"};
inline constexpr ScrambledText kIdentifierValue{"InstallationID"};
inline constexpr ScrambledText kRegistryError{"Could not save the settings of QuietVistas in the registry."};
// %s is a folder: "D" gives "D\" followed by the screensaver program's name, the data for the
// screensaver setting.
inline constexpr ScrambledText kSettingFormat{"%s\\QuietVistas.scr"};
// Together these name the per-user Windows screensaver setting: key Control Panel\Desktop, value
// SCRNSAVE.EXE.
inline constexpr ScrambledText kSettingKey{"Control Panel"};
inline constexpr ScrambledText kSettingSubKey{"Desktop"};
inline constexpr ScrambledText kSettingValue{"SCRNSAVE.EXE"};
inline constexpr ScrambledText kProductProgram{"QuietVistas.scr"};

// --- Command line (the silent install) -------------------------------------------------

inline constexpr ScrambledText kOptionSilent{"--silent"};
// Options are matched against these exact words.
inline constexpr ScrambledText kOptionPrefix{"--prefix"};
inline constexpr ScrambledText kOptionIgnoreVersion{"--ignore-version"};
inline constexpr ScrambledText kOptionHelp{"--help"};
inline constexpr ScrambledText kOptionVersion{"--version"};
inline constexpr ScrambledText kProgramName{"quietvistas-setup"};
// One help text in three pieces: kHelpUsage ends with a blank line and kHelpExit begins with one,
// so they join with a single blank line.
inline constexpr ScrambledText kHelpUsage{
    "Usage: quietvistas-setup [--prefix DIR] [--silent [--ignore-version]] | --help | --version\n\n"
    "Installs QuietVistas from the package carried inside this program: in its windows, or\n"
    "with --silent without them.\n\n"};
// Option names are padded to one column and descriptions start in the next, so a new option's text
// must keep that alignment.
inline constexpr ScrambledText kHelpOptions{
    "  --silent          install without windows and without asking; progress and every message\n"
    "                    go to standard error\n"
    "  --prefix DIR      the folder that holds drive C: and the registry (else $QV_PREFIX, else\n"
    "                    $XDG_DATA_HOME/quietvistas)\n"
    "  --ignore-version  install on a Windows version other than 2000 or XP without asking\n"};
// Status 2 belongs to argument checking; RunSilentInstall's own statuses are listed in
// SilentInstall.h.
inline constexpr ScrambledText kHelpExit{
    "\nExit status: 0 installed, 1 refused on this Windows version, 2 bad arguments, 3 damaged\n"
    "package, 4 too little disk space, 5 file or folder error, 6 registry error.\n"};
// %s is the program's version.
inline constexpr ScrambledText kVersionLine{"quietvistas-setup %s\n"};
// The argument that was not recognised follows the colon.
inline constexpr ScrambledText kBadOption{"quietvistas-setup: unknown argument: "};
inline constexpr ScrambledText kPrefixNeedsFolder{"quietvistas-setup: --prefix needs a folder"};
inline constexpr ScrambledText kTryHelp{"Try 'quietvistas-setup --help'."};
inline constexpr ScrambledText kIgnoreVersionSilentOnly{
    "quietvistas-setup: --ignore-version goes with --silent (the windows ask instead)"};
// Each line SilentFrontEnd prints starts with this prefix.
inline constexpr ScrambledText kSilentPrefix{"quietvistas-setup: "};
// Printed after the version question when --ignore-version is absent; the silent install then
// stops as a refusal.
inline constexpr ScrambledText kVersionRefused{
    "Answered No: a silent install never asks. Add --ignore-version to install anyway."};
// %% prints one percent sign; the %llu fields need unsigned long long values.
inline constexpr ScrambledText kProgressLine{"installing: %d%% (%llu of %llu bytes)"};
// %s is the product folder from the session.
inline constexpr ScrambledText kInstalledLine{"QuietVistas is installed in %s"};

// The scrambled form of every text above, for the tests that look for them
// in the built program.
std::vector<const char*> AllScrambledTexts();

// printf into a string, for the texts that are formats.
std::string FormatText(const char* format, ...);

} // namespace installer

namespace installer {

// --- Screens -------------------------------------------------------------------------------

inline constexpr ScrambledText kMainWindowOptions{""};
// Fonts are given as a family name and a point size after a comma.
inline constexpr ScrambledText kMainFont{"Arial,10"};
inline constexpr ScrambledText kHeadingFont{"Arial,22"};
inline constexpr ScrambledText kTextWindowFont{"Arial,10"};
// Window options are words separated by spaces.
inline constexpr ScrambledText kTextWindowOptions{"child textonly notitle"};
inline constexpr ScrambledText kInstallLabel{"Install"};
inline constexpr ScrambledText kCancelLabel{"Cancel"};
inline constexpr ScrambledText kLineAboveButtons{
    "Click Install to copy QuietVistas to this computer, or Cancel to leave it as it is."};
inline constexpr ScrambledText kHeading{"Welcome to QuietVistas"};
// Entries read from the package for the welcome screen: a picture and a text.
inline constexpr ScrambledText kBannerEntry{"banner.jpg"};
inline constexpr ScrambledText kWelcomeEntry{"welcome.txt"};
inline constexpr ScrambledText kEventList{"Button"};
inline constexpr ScrambledText kProgressOptions{"nosizing"};
inline constexpr ScrambledText kProgressText{"Installing QuietVistas ..."};
// Shown when no display is named in the DISPLAY environment variable.
inline constexpr ScrambledText kNoDisplay{
    "quietvistas-setup: no display to show the setup in (DISPLAY is not set); run with --silent"};
inline constexpr ScrambledText kFinishOptions{"nosizing"};
// The text between {bold} and {/} is shown in bold.
inline constexpr ScrambledText kFinishLine1{"{bold}QuietVistas is installed.{/}"};
inline constexpr ScrambledText kFinishLine2{
    "The screensaver is in your Start menu, and in the system folder where the display settings find it."};
inline constexpr ScrambledText kFinishLine3{
    "It starts after the idle time you choose there, and a key or the mouse ends it."};
inline constexpr ScrambledText kFinishLine4{"What the buttons below do:"};
// These lines quote the button labels below word for word, so a changed label must change its line
// too.
inline constexpr ScrambledText kFinishLine5{
    "Use as screensaver makes QuietVistas your screensaver now. Read me opens the notes on the views."};
inline constexpr ScrambledText kFinishLine6{
    "Start QuietVistas shows the views at once; press a key or move the mouse to end them."};
inline constexpr ScrambledText kFinishLine7{"Exit closes Setup. Enjoy the views!"};
inline constexpr ScrambledText kSettingLabel{"Use as screensaver"};
inline constexpr ScrambledText kReadMeLabel{"Read me"};
inline constexpr ScrambledText kProductLabel{"Start QuietVistas"};
inline constexpr ScrambledText kExitLabel{"Exit"};
// Shown after the Use as screensaver button, depending on whether the setting was saved.
inline constexpr ScrambledText kSettingDone{"QuietVistas is now your screensaver."};
inline constexpr ScrambledText kSettingFailed{
    "The screensaver setting could not be saved. You can still choose QuietVistas in the display settings."};
// The program the Read me button runs, with the document it opens.
inline constexpr ScrambledText kReadMeProgram{"WRITE.EXE"};
inline constexpr ScrambledText kReadMeDocument{"readme.rtf"};
// Window class name of the setup's host window.
inline constexpr ScrambledText kHostFrameClass{"QuietVistasSetupHost"};

} // namespace installer

namespace installer {

// --- Install log, uninstall, package listing and desktop entries ------------------------------

inline constexpr ScrambledText kOptionLog{"--log"};
// Further command-line words, matched exactly like the earlier options.
inline constexpr ScrambledText kOptionUninstall{"--uninstall"};
inline constexpr ScrambledText kOptionForce{"--force"};
inline constexpr ScrambledText kOptionList{"--list"};
inline constexpr ScrambledText kOptionDesktopEntries{"--desktop-entries"};
inline constexpr ScrambledText kLogNeedsFile{"quietvistas-setup: --log needs a file"};
inline constexpr ScrambledText kForceUninstallOnly{"quietvistas-setup: --force goes with --uninstall"};
// These help lines use the same two columns as kHelpOptions.
inline constexpr ScrambledText kHelpExtras{
    "  --log FILE        write the install's log to FILE (else to Setup Log.txt in the product\n"
    "                    folder)\n"
    "  --desktop-entries add the Start-menu shortcuts to the desktop's menu as well (done anyway\n"
    "                    when installing into the default prefix)\n"
    "  --list            show what an install would write, and write nothing\n"};
inline constexpr ScrambledText kHelpUninstall{
    "  --uninstall       remove what the install made (--silent: without asking; --force: also\n"
    "                    files changed since the install); exit 1 when nothing is installed\n"};

// The install log.
inline constexpr ScrambledText kLogFileName{"Setup Log.txt"};
// The log file's path follows the colon.
inline constexpr ScrambledText kLogCannotOpen{"quietvistas-setup: cannot write the log file "};
// %s is the version; the date fields pad the year to four digits and month and day to two.
inline constexpr ScrambledText kLogStarted{"QuietVistas Setup %s: log started %04d-%02d-%02d UTC"};
// Put before each log line: hours, minutes and seconds in two digits, milliseconds in three, and a
// space before the text.
inline constexpr ScrambledText kLogTime{"%02d:%02d:%02d.%03d "};
// %u.%u prints the major and minor version number joined by a dot.
inline constexpr ScrambledText kLogVersionPlain{"version check: Windows %u.%u: installs without asking"};
inline constexpr ScrambledText kLogVersionAsked{"version check: Windows %u.%u: asked whether to go on"};
// %u files in %u groups, then the total bytes as %llu.
inline constexpr ScrambledText kLogPackageSound{"package check: sound: %u files in %u groups, %llu bytes"};
inline constexpr ScrambledText kLogPackageDamaged{"package check: damaged"};
inline constexpr ScrambledText kLogFolderMade{"folder made: %s"};
inline constexpr ScrambledText kLogFolderFound{"folder found: %s"};
// The digest is the 64 hex digits Sha256::FinishHex gives.
inline constexpr ScrambledText kLogFileWritten{"file written: %s (%llu bytes, SHA-256 %s)"};
inline constexpr ScrambledText kLogShortcut{"shortcut made: %s -> %s"};
inline constexpr ScrambledText kLogShortcutFailed{"shortcut not saved: %s -> %s"};
inline constexpr ScrambledText kLogDesktopEntry{"desktop entry made: %s"};
inline constexpr ScrambledText kLogDesktopEntryFailed{"desktop entry not written: %s"};
// The first %s is the key path below HKEY_CURRENT_USER and the second the value name.
inline constexpr ScrambledText kLogValueCreated{"registry value written: HKEY_CURRENT_USER\\%s\\%s"};
inline constexpr ScrambledText kLogValueReplaced{"registry value written over: HKEY_CURRENT_USER\\%s\\%s"};
// A value that already exists is left alone and logged as kept.
inline constexpr ScrambledText kLogValueKept{"registry value kept (it existed): HKEY_CURRENT_USER\\%s\\%s"};
// A message is logged with its flags as a number; kLogAnswer records the answer with one of the
// three words below.
inline constexpr ScrambledText kLogMessage{"message (flags %u): %s"};
inline constexpr ScrambledText kLogAnswer{"answer: %s"};
inline constexpr ScrambledText kAnswerOk{"OK"};
inline constexpr ScrambledText kAnswerYes{"Yes"};
inline constexpr ScrambledText kAnswerNo{"No"};
// %d is the exit status and %s one of the outcome words below.
inline constexpr ScrambledText kLogEnd{"end: exit status %d (%s)"};
inline constexpr ScrambledText kOutcomeInstalled{"installed"};
inline constexpr ScrambledText kOutcomeRefused{"refused on this Windows version"};
inline constexpr ScrambledText kOutcomeDamaged{"damaged package"};
inline constexpr ScrambledText kOutcomeNoSpace{"too little disk space"};
inline constexpr ScrambledText kOutcomeFileError{"file or folder error"};
inline constexpr ScrambledText kOutcomeRegistryError{"registry error"};
inline constexpr ScrambledText kOutcomeCancelled{"cancelled"};

// The uninstall record, the uninstaller and their registration.
inline constexpr ScrambledText kRecordName{"Uninstall Record.txt"};
// Header text of the record file; kRecordDamaged is the start of the message when a record cannot
// be read.
inline constexpr ScrambledText kRecordHeader{"QuietVistas uninstall record 1"};
// Words naming the kind of each record line: product, file, link, folder, value, desktop entry,
// log and key.
inline constexpr ScrambledText kRecordProduct{"product"};
inline constexpr ScrambledText kRecordFile{"file"};
inline constexpr ScrambledText kRecordLink{"link"};
inline constexpr ScrambledText kRecordFolder{"folder"};
inline constexpr ScrambledText kRecordValue{"value"};
inline constexpr ScrambledText kRecordDesktop{"desktop"};
inline constexpr ScrambledText kRecordLog{"log"};
inline constexpr ScrambledText kRecordKey{"key"};
inline constexpr ScrambledText kLogKeyMade{"registry key made: HKEY_CURRENT_USER\\%s"};
inline constexpr ScrambledText kUninstallerName{"uninstall.exe"};
// The key under which Windows lists installed programs; the values named below are read from it.
inline constexpr ScrambledText kUninstallKey{
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuietVistas"};
inline constexpr ScrambledText kDisplayNameValue{"DisplayName"};
inline constexpr ScrambledText kDisplayVersionValue{"DisplayVersion"};
inline constexpr ScrambledText kPublisherValue{"Publisher"};
inline constexpr ScrambledText kInstallLocationValue{"InstallLocation"};
inline constexpr ScrambledText kUninstallStringValue{"UninstallString"};
inline constexpr ScrambledText kQuietUninstallStringValue{"QuietUninstallString"};
inline constexpr ScrambledText kEstimatedSizeValue{"EstimatedSize"};
inline constexpr ScrambledText kUninstallCommand{"\"%s\" --uninstall"};
inline constexpr ScrambledText kQuietUninstallCommand{"\"%s\" --uninstall --silent"};
// The reason follows the colon.
inline constexpr ScrambledText kUninstallerError{
    "Could not place the uninstall program in the product folder: "};

// The uninstall.
inline constexpr ScrambledText kUninstallTitle{"QuietVistas Uninstall"};
inline constexpr ScrambledText kUninstallQuestion{
    "Do you want to remove QuietVistas and everything its setup installed from this computer?"};
inline constexpr ScrambledText kUninstallProgressText{"Removing QuietVistas ..."};
inline constexpr ScrambledText kUninstalledMessage{"QuietVistas is removed from this computer."};
// A list of the files that were kept follows this line.
inline constexpr ScrambledText kUninstalledKept{
    "QuietVistas is removed. Files changed since the install were kept (uninstall with --force to "
    "remove them too):"};
inline constexpr ScrambledText kNothingInstalled{
    "QuietVistas is not installed here: there is nothing to remove."};
inline constexpr ScrambledText kRecordDamaged{"The uninstall record cannot be read: "};
// The %s in each of these is the path of the file or folder concerned.
inline constexpr ScrambledText kUninstallRemoved{"removed: %s"};
inline constexpr ScrambledText kUninstallKeptChanged{"kept (changed since the install): %s"};
inline constexpr ScrambledText kUninstallKeptFolder{"folder kept (it holds other files): %s"};
inline constexpr ScrambledText kUninstallFailed{"could not remove: %s"};
// Counts items, not bytes: done and total as %u.
inline constexpr ScrambledText kUninstallProgressLine{"removing: %d%% (%u of %u)"};

// The package listing.
inline constexpr ScrambledText kListHeading{"QuietVistas Setup would install (nothing is written now):\n"};
inline constexpr ScrambledText kListFilesHeading{"\nfiles (group, bytes, destination):\n"};
// %-16s pads the group name to 16 columns on the left and %12llu right-aligns the bytes in 12, so
// the paths line up.
inline constexpr ScrambledText kListFile{"  %-16s %12llu  %s\n"};
inline constexpr ScrambledText kListShortcutsHeading{"\nshortcuts:\n"};
inline constexpr ScrambledText kListShortcut{"  %s -> %s\n"};
inline constexpr ScrambledText kListValuesHeading{"\nregistry values under HKEY_CURRENT_USER\\%s:\n"};
// %08x prints eight hex digits: 255 gives dword:000000ff.
inline constexpr ScrambledText kListNumber{"  %s = dword:%08x (unless it exists)\n"};
inline constexpr ScrambledText kListText{"  %s = \"%s\" (unless it exists)\n"};
inline constexpr ScrambledText kListSkipped{"  %s: type %s is not written\n"};
inline constexpr ScrambledText kListOwnText{"  %s = \"%s\"\n"};
// The identifier is not shown because none is made when nothing is written.
inline constexpr ScrambledText kListIdentifier{"  %s = a new installation identifier (unless it exists)\n"};
// Stands in the group column for the uninstaller, which no package group holds.
inline constexpr ScrambledText kListUninstallerGroup{"(uninstaller)"};
inline constexpr ScrambledText kListSpaceHeading{"\nspace needed:\n"};
// %c is a drive letter, followed by the bytes of files that go to that drive.
inline constexpr ScrambledText kListDriveBytes{"  drive %c: %llu bytes of files\n"};
inline constexpr ScrambledText kListNeeds{
    "  the package asks for %llu MB free on the program-files drive and %llu MB on the install drive\n"};

// Desktop menu entries.
inline constexpr ScrambledText kApplicationsFolder{"applications"};
// The two %s parts together keep each entry's file name apart from the others.
inline constexpr ScrambledText kDesktopFileFormat{"quietvistas-%s-%s.desktop"};
// A desktop entry file: Exec is the command, Path its working folder, Icon an icon name.
inline constexpr ScrambledText kDesktopEntryFormat{
    "[Desktop Entry]\nType=Application\nVersion=1.0\nName=%s\nComment=%s\nExec=%s\nPath=%s\nIcon=%s\n"
    "Terminal=false\nCategories=Settings;DesktopSettings;\n"};
// The command desktop entries use to open a document with the desktop's program for it.
inline constexpr ScrambledText kDesktopOpener{"xdg-open"};
// Icon names from the desktop's icon theme, for the program and for a document.
inline constexpr ScrambledText kProgramIcon{"preferences-desktop-screensaver"};
inline constexpr ScrambledText kDocumentIcon{"text-x-generic"};

// Faults.
inline constexpr ScrambledText kSetupLockName{"quietvistas-setup-%s"};
// Shown when a second setup on the same prefix has to wait for the first to end.
inline constexpr ScrambledText kWaitingForOther{
    "quietvistas-setup: another setup is running on this prefix; waiting for it to end"};

} // namespace installer
