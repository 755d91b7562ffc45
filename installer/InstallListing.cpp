/*
 * Builds the text of a dry-run install listing from a package plan and its reader, and writes
 * nothing. InstallListing asks the shell for its folders itself. It then appends sections in a
 * fixed order: file lines, the gathered shortcut lines, the package's registry values followed by
 * the installer's own, the uninstall registration, and finally per-drive byte totals with the
 * plan's megabyte needs. Its fileLine helper both prints a file and adds that file's size to the
 * total for the first character of its destination, so the uninstaller counts toward the drive
 * summary too.
 */
#include "installer/InstallListing.h"

#include "installer/NameRules.h"
#include "installer/Texts.h"
#include "platform/SpecialFolders.h"
#include "platform/WindowsPath.h"

#include <map>

namespace installer {

namespace {

// The buffer is zeroed and one byte longer than MAX_PATH, so the string read back stays terminated
// even if the shell writes nothing.
std::string Folder(int csidl)
{
    char path[platform::MAX_PATH + 1] = {};
    platform::SHGetSpecialFolderPathA(nullptr, path, csidl, platform::FALSE);
    return path;
}

std::string GroupName(GroupKind kind)
{
    switch (kind)
    {
    case GroupKind::Shortcut:
        return Text(kShortcutGroup);
    case GroupKind::ApplicationData:
        return Text(kApplicationDataGroup);
    case GroupKind::System:
        return Text(kSystemGroup);
    }
    // A kind outside the three cases gives an empty group name.
    return "";
}

} // namespace

// Reads blanks, then an optional sign, then digits, and stops at the first other character, so "
// -12x" reads as 12 negated. Digits past what 32 bits hold wrap modulo 2^32.
uint32_t ParseRegistryNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + uint32_t(*text - '0');
    // A negative value wraps in unsigned arithmetic: "-1" gives 4294967295 and "-12" gives
    // 4294967284.
    return negative ? 0u - value : value;
}

std::string InstallListing(package::CReadVOZ& reader, const PackagePlan& plan, uint64_t uninstallerBytes)
{
    std::string programFiles = Folder(platform::CSIDL_PROGRAM_FILES);
    std::string startMenu = Folder(platform::CSIDL_COMMON_PROGRAMS);
    std::string system = Folder(platform::CSIDL_SYSTEM);
    // Both roots are joined with the plan's outer and product folder names through the kJoin3
    // format. startFolder is used only for the installer's own Start-menu value.
    std::string product =
        FormatText(Text(kJoin3), programFiles.c_str(), plan.outerFolder.c_str(), plan.productFolder.c_str());
    std::string startFolder =
        FormatText(Text(kJoin3), startMenu.c_str(), plan.outerFolder.c_str(), plan.productFolder.c_str());

    std::string out = Text(kListHeading);
    out += Text(kListFilesHeading);
    // Keyed by the first character of each destination; std::map lists the drives in ascending
    // character order.
    std::map<char, uint64_t> perDrive;
    // Shortcut lines are collected apart so that they print after every file line, the uninstaller
    // included.
    std::string shortcuts;
    auto fileLine = [&](const std::string& group, uint64_t bytes, const std::string& destination) {
        std::string format = Text(kListFile);
        out += FormatText(format.c_str(), group.c_str(), static_cast<unsigned long long>(bytes),
                          destination.c_str());
        // An empty destination is counted under '?'.
        perDrive[destination.empty() ? '?' : destination[0]] += bytes;
    };
    // The special case is listed with size 0 as the external package in the product folder.
    if (plan.specialCase)
        fileLine(Text(kSpecialCaseKey), 0,
                 FormatText(Text(kJoin2), product.c_str(), Text(kExternalPackageName)));
    for (const PlannedFile& file : plan.files)
    {
        // System files go under the system folder; every other kind goes under the product folder.
        std::string destination = file.kind == GroupKind::System
                                      ? FormatText(Text(kJoin2), system.c_str(), file.target.c_str())
                                      : FormatText(Text(kJoin2), product.c_str(), file.target.c_str());
        fileLine(GroupName(file.kind), uint64_t(file.size), destination);
        // A Shortcut file also gets a Start-menu link named by LinkName, so "viewer.exe" gives the
        // link "viewer".
        if (file.kind == GroupKind::Shortcut)
        {
            std::string link = LinkName(file.target);
            std::string linkPath = FormatText(Text(kLinkFormat), startMenu.c_str(), plan.outerFolder.c_str(),
                                              plan.productFolder.c_str(), link.c_str());
            std::string format = Text(kListShortcut);
            shortcuts += FormatText(format.c_str(), linkPath.c_str(), destination.c_str());
        }
    }
    std::string uninstaller = FormatText(Text(kJoin2), product.c_str(), Text(kUninstallerName));
    // The uninstaller uses the caller's size, which is 0 when unknown, and still counts toward its
    // drive's total.
    fileLine(Text(kListUninstallerGroup), uninstallerBytes, uninstaller);
    out += Text(kListShortcutsHeading);
    out += shortcuts;

    // The package's values, then the installer's own.
    std::string key =
        FormatText(Text(kJoin3), Text(kRootKey), plan.outerFolder.c_str(), plan.productFolder.c_str());
    out += FormatText(Text(kListValuesHeading), key.c_str());
    std::string listKey = Text(kRegistryListKey);
    std::string typeKey = Text(kTypeKey);
    std::string dataKey = Text(kDataKey);
    std::string numberType = Text(kNumberType);
    std::string textType = Text(kTextType);
    // Each value name comes from FindFirst/FindNext on the list key, and its type and data are the
    // next FindNext results. An entry lacking either is dropped, and the search resumes at the
    // next name.
    for (const char* value = reader.FindFirst(listKey.c_str()); value;
         value = reader.FindNext(listKey.c_str()))
    {
        std::string name = value;
        const char* typeText = reader.FindNext(typeKey.c_str());
        std::string type = typeText ? typeText : "";
        const char* dataText = typeText ? reader.FindNext(dataKey.c_str()) : nullptr;
        std::string data = dataText ? dataText : "";
        if (!typeText || !dataText)
            continue;
        std::string format;
        // Number data is printed through ParseRegistryNumber, so "  42" shows as 42. A type
        // matching neither known type is listed as skipped, with its type text.
        if (type == numberType)
        {
            format = Text(kListNumber);
            out += FormatText(format.c_str(), name.c_str(), unsigned(ParseRegistryNumber(data.c_str())));
        }
        else if (type == textType)
        {
            format = Text(kListText);
            out += FormatText(format.c_str(), name.c_str(), data.c_str());
        }
        else
        {
            format = Text(kListSkipped);
            out += FormatText(format.c_str(), name.c_str(), type.c_str());
        }
    }
    // The installer's own values go under the same key: the Start-menu folder, the product folder
    // and the identifier.
    std::string own = Text(kListOwnText);
    out += FormatText(own.c_str(), Text(kStartMenuValue), startFolder.c_str());
    out += FormatText(own.c_str(), Text(kProductFolderValue), product.c_str());
    out += FormatText(Text(kListIdentifier), Text(kIdentifierValue));

    out += FormatText(Text(kListValuesHeading), Text(kUninstallKey));
    // Display name and publisher are the plan's product and outer folder names.
    out += FormatText(own.c_str(), Text(kDisplayNameValue), plan.productFolder.c_str());
    out += FormatText(own.c_str(), Text(kPublisherValue), plan.outerFolder.c_str());
    out += FormatText(own.c_str(), Text(kInstallLocationValue), product.c_str());
    std::string command = FormatText(Text(kUninstallCommand), uninstaller.c_str());
    out += FormatText(own.c_str(), Text(kUninstallStringValue), command.c_str());
    command = FormatText(Text(kQuietUninstallCommand), uninstaller.c_str());
    out += FormatText(own.c_str(), Text(kQuietUninstallStringValue), command.c_str());

    out += Text(kListSpaceHeading);
    for (const auto& [drive, bytes] : perDrive)
    {
        std::string format = Text(kListDriveBytes);
        out += FormatText(format.c_str(), drive, static_cast<unsigned long long>(bytes));
    }
    // The needs come from the plan's megabyte figures, not from the perDrive sums above.
    out += FormatText(Text(kListNeeds), static_cast<unsigned long long>(plan.needProgramFilesMb),
                      static_cast<unsigned long long>(plan.needInstallMb));
    return out;
}

} // namespace installer
