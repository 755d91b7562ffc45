/*
 * Runs an install as a fixed sequence of steps, each of which returns InstallOutcome::Installed to
 * let the next one run. Run wraps RunSteps so that the journals hear of the end whichever step
 * stopped it. The steps share session state. OpenPackage fills m_reader and m_plan, FindFolders
 * fills m_folders and m_driveLetters, and CheckDiskSpace reads both, so the steps depend on
 * running in order. Package, path and space failures go through Abort, which shows one message
 * through the front end and reports it to each journal.
 */
#include "installer/InstallSession.h"

#include "installer/NameRules.h"
#include "installer/Texts.h"
#include "installer/VersionCheck.h"
#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"
#include "platform/Drives.h"
#include "platform/SpecialFolders.h"
#include "platform/Version.h"
#include "platform/WindowsPath.h"

namespace installer {

// The journal list is copied out of the options so AddJournal can extend it.
InstallSession::InstallSession(InstallOptions options, InstallFrontEnd& frontEnd)
    : m_options(std::move(options)), m_frontEnd(frontEnd), m_journals(m_options.journals)
{}

InstallSession::~InstallSession() = default;

InstallOutcome InstallSession::Abort(InstallOutcome outcome, const std::string& text, unsigned flags)
{
    std::string title = Text(kTitle);
    m_frontEnd.ShowMessage(text.c_str(), title.c_str(), flags);
    std::string answer = Text(kAnswerOk);
    // The journals always record the OK text as the answer to this message.
    Tell([&](InstallJournal& j) { j.MessageShown(text, flags, answer); });
    return outcome;
}

std::string InstallSession::ProductFolder() const
{
    return FormatText(Text(kJoin3), m_folders[kSlotInstallRoot].c_str(), m_plan.outerFolder.c_str(),
                      m_plan.productFolder.c_str());
}

std::string InstallSession::StartMenuFolder() const
{
    return FormatText(Text(kJoin3), m_folders[kSlotStartMenu].c_str(), m_plan.outerFolder.c_str(),
                      m_plan.productFolder.c_str());
}

InstallOutcome InstallSession::CheckVersion()
{
    // An injected version function replaces GetVersion.
    platform::DWORD version = m_options.version ? m_options.version() : platform::GetVersion();
    // With no question needed, Installed is returned as the signal to go on.
    if (!NeedsVersionQuestion(version))
    {
        Tell([&](InstallJournal& j) { j.VersionChecked(version, false, true); });
        return InstallOutcome::Installed;
    }
    std::string question = VersionQuestion(version);
    std::string title = Text(kTitle);
    bool goOn = m_frontEnd.AskToContinue(question.c_str(), title.c_str());
    // Journals hear VersionChecked before the MessageShown of the question and its yes or no
    // answer.
    Tell([&](InstallJournal& j) { j.VersionChecked(version, true, goOn); });
    std::string answer = goOn ? Text(kAnswerYes) : Text(kAnswerNo);
    Tell([&](InstallJournal& j) { j.MessageShown(question, kMessageQuestion, answer); });
    return goOn ? InstallOutcome::Installed : InstallOutcome::VersionRefused;
}

InstallOutcome InstallSession::OpenPackage()
{
    std::string detail;
    // A null pointer or a zero length is reported as damaged without creating a reader.
    if (!m_options.package || m_options.packageLength == 0)
    {
        detail = Text(kDamagedNoPackage);
    }
    else
    {
        m_reader = package::CReadVOZ::OverMemory(m_options.package, m_options.packageLength);
        int result = m_reader->ReadFile();
        if (result != package::kVozOk)
            detail = std::string(Text(kDamagedReader)) + package::VozResultText(result);
        else if (!ReadPackagePlan(*m_reader, m_plan, detail))
            m_plan = PackagePlan{};
        else
        {
            Tell([&](InstallJournal& j) { j.PackageChecked(&m_plan); });
            return InstallOutcome::Installed;
        }
    }
    Tell([&](InstallJournal& j) { j.PackageChecked(nullptr); });
    return Abort(InstallOutcome::DamagedPackage, std::string(Text(kPackageError)) + "\n" + detail);
}

InstallOutcome InstallSession::FindFolders()
{
    // Slot 1, 0, 2, 3, in the order the shell is asked.
    static constexpr std::pair<FolderSlot, int> kLookups[] = {
        {kSlotProgramFiles, platform::CSIDL_PROGRAM_FILES},
        {kSlotStartMenu, platform::CSIDL_COMMON_PROGRAMS},
        {kSlotInstallRoot, platform::CSIDL_PROGRAM_FILES},
        {kSlotSystem, platform::CSIDL_SYSTEM},
    };
    for (auto [slot, csidl] : kLookups)
    {
        char path[platform::MAX_PATH + 1] = {};
        platform::SHGetSpecialFolderPathA(nullptr, path, csidl, platform::FALSE);
        m_folders[slot] = path;
    }
    // Each drive letter is the first character of its folder, or '\0' when the shell gave an empty
    // path.
    for (int i = 0; i < kFolderSlots; ++i)
        m_driveLetters[i] = m_folders[i].empty() ? '\0' : m_folders[i][0];

    // Every path the install will write, checked before anything is: a path
    // the host cannot hold counts as a damaged package.
    std::vector<std::string> paths = {StartMenuFolder(), ProductFolder(),
                                      FormatText(Text(kJoin2), ProductFolder().c_str(), Text(kRecordName))};
    if (m_plan.specialCase)
        paths.push_back(FormatText(Text(kJoin2), ProductFolder().c_str(), Text(kExternalPackageName)));
    for (const PlannedFile& file : m_plan.files)
    {
        if (file.kind == GroupKind::System)
        {
            paths.push_back(FormatText(Text(kJoin2), m_folders[kSlotSystem].c_str(), file.target.c_str()));
            continue;
        }
        paths.push_back(FormatText(Text(kJoin2), ProductFolder().c_str(), file.target.c_str()));
        if (file.kind == GroupKind::Shortcut)
        {
            std::string link = LinkName(file.target);
            paths.push_back(FormatText(Text(kLinkFormat), m_folders[kSlotStartMenu].c_str(),
                                       m_plan.outerFolder.c_str(), m_plan.productFolder.c_str(),
                                       link.c_str()));
        }
    }
    for (const std::string& path : paths)
    {
        // Uses >= so a path of exactly MAX_PATH characters is refused; only the first overlong
        // path is reported.
        if (path.size() >= platform::MAX_PATH)
            return Abort(InstallOutcome::DamagedPackage,
                         std::string(Text(kPackageError)) + "\n" + Text(kDamagedLongPath) + path);
    }
    return InstallOutcome::Installed;
}

InstallOutcome InstallSession::CheckDiskSpace()
{
    auto freeMegabytes = [this](char drive) -> uint64_t {
        uint64_t bytes = 0;
        bool known;
        if (m_options.freeSpace)
        {
            known = m_options.freeSpace(drive, bytes);
        }
        else
        {
            std::string root = FormatText(Text(kDriveRootFormat), drive);
            platform::ULARGE_INTEGER available{};
            known =
                platform::GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr) != platform::FALSE;
            bytes = available.QuadPart;
        }
        // A drive whose free space cannot be read has none.
        return known ? bytes / 1048576 : 0;
    };
    // The install root and Program Files drives are checked against their own needs; failing
    // either one aborts with a warning.
    uint64_t freeInstall = freeMegabytes(m_driveLetters[kSlotInstallRoot]);
    uint64_t freeProgramFiles = freeMegabytes(m_driveLetters[kSlotProgramFiles]);
    if (freeInstall < m_plan.needInstallMb || freeProgramFiles < m_plan.needProgramFilesMb)
    {
        std::string text = std::string(Text(kSpaceFirst)) + std::to_string(m_plan.needInstallMb);
        text += Text(kSpaceSecond);
        return Abort(InstallOutcome::NoSpace, text, kMessageWarning);
    }
    return InstallOutcome::Installed;
}

InstallOutcome InstallSession::Run()
{
    InstallOutcome outcome = RunSteps();
    // The end is told on every path, including early returns from RunSteps.
    Tell([&](InstallJournal& j) { j.Ended(outcome); });
    return outcome;
}

InstallOutcome InstallSession::RunSteps()
{
    package::MakeNoiseTable(package::kNoiseSeed);
    // The noise table is made before any step, so it exists before OpenPackage reads the package.
    InstallOutcome outcome = CheckVersion();
    if (outcome != InstallOutcome::Installed)
        return outcome;
    if ((outcome = OpenPackage()) != InstallOutcome::Installed)
        return outcome;
    // A declined welcome ends the run as Cancelled without any message.
    if (!m_frontEnd.Welcome(*this))
        return InstallOutcome::Cancelled;
    if ((outcome = FindFolders()) != InstallOutcome::Installed)
        return outcome;
    if ((outcome = CheckDiskSpace()) != InstallOutcome::Installed)
        return outcome;
    // Progress begins only after all checks pass; a failing later step returns without
    // EndProgress.
    m_frontEnd.BeginProgress(*this);
    if ((outcome = FileStep()) != InstallOutcome::Installed)
        return outcome;
    if ((outcome = RegistryStep()) != InstallOutcome::Installed)
        return outcome;
    if ((outcome = RegisterUninstall()) != InstallOutcome::Installed)
        return outcome;
    m_frontEnd.EndProgress(*this);
    m_frontEnd.Finish(*this);
    return InstallOutcome::Installed;
}

} // namespace installer
