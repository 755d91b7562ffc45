/*
 * Finds the product's uninstall record, asks the user through a front end, then removes each
 * listed item and reports every step back to that front end. Unless forced, RunUninstall first
 * hashes the recorded files, so before removing anything it knows whether changed files will stay.
 * That single keeping flag decides whether the registration and the record survive. Items are
 * removed in reverse order of making, other items before folders, and the record file's own
 * removal comes just before the first folder. What stays is written back as a smaller record, and
 * the silent front end answers yes and prints its lines to a stream.
 */
#include "installer/Uninstall.h"

#include "installer/DesktopEntry.h"
#include "installer/FrontEnd.h"
#include "installer/Sha256.h"
#include "installer/Texts.h"
#include "installer/UninstallRecord.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

namespace installer {

namespace {

// Files are read through a buffer of this size to be checked.
constexpr platform::DWORD kReadChunk = 1 << 20;

// The InstallLocation value of the Uninstall key, or "".
std::string RegisteredProductFolder()
{
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, Text(kUninstallKey), 0, platform::KEY_READ,
                                &key) != platform::ERROR_SUCCESS)
        return "";
    // Zero-filled and read into one byte less than its size, so the last byte stays zero and the
    // string ends even when the stored value has no terminator.
    char buffer[platform::MAX_PATH + 1] = {};
    platform::DWORD size = sizeof buffer - 1;
    platform::DWORD type = 0;
    std::string name = Text(kInstallLocationValue);
    // A value of any type but REG_SZ, or one too long for the buffer, gives "" just as a missing
    // value does.
    bool found = platform::RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                            reinterpret_cast<platform::BYTE*>(buffer),
                                            &size) == platform::ERROR_SUCCESS &&
                 type == platform::REG_SZ;
    platform::RegCloseKey(key);
    return found ? std::string(buffer) : std::string();
}

// Outcome of CheckFile; only Changed keeps a file, and with it the record, in place.
enum class FileState
{
    Gone,
    AsInstalled,
    Changed
};

// Compares a file with what the install wrote: its size first, then its
// SHA-256, read in chunks.
FileState CheckFile(const RecordItem& item)
{
    platform::HANDLE file =
        platform::CreateFileA(item.path.c_str(), platform::GENERIC_READ, platform::FILE_SHARE_READ, nullptr,
                              platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == platform::INVALID_HANDLE_VALUE)
    {
        platform::DWORD error = platform::GetLastError();
        // A file or folder that no longer exists is Gone and later counts as removed. Any other
        // open failure, such as a denied or locked file, is treated as Changed, so the file is
        // kept rather than deleted unseen.
        return error == platform::ERROR_FILE_NOT_FOUND || error == platform::ERROR_PATH_NOT_FOUND
                   ? FileState::Gone
                   : FileState::Changed;
    }
    platform::DWORD high = 0;
    uint64_t size = platform::GetFileSize(file, &high);
    size |= uint64_t(high) << 32;
    FileState state = FileState::Changed;
    // A size mismatch skips hashing entirely; only an equal size and an equal digest make
    // AsInstalled.
    if (size == item.bytes)
    {
        std::vector<uint8_t> buffer(kReadChunk);
        Sha256 hash;
        platform::DWORD got = 0;
        // The loop ends when ReadFile fails or returns zero bytes at the end of the file.
        while (platform::ReadFile(file, buffer.data(), kReadChunk, &got, nullptr) && got > 0)
            hash.Add(buffer.data(), got);
        if (hash.FinishHex() == item.sha256)
            state = FileState::AsInstalled;
    }
    platform::CloseHandle(file);
    return state;
}

// Removes a file; one that is gone already counts as removed.
bool RemoveFile(const std::string& path)
{
    // GetLastError is read only after DeleteFileA fails. A missing file and a missing parent
    // folder both count as removed, so a second uninstall run reports success.
    return platform::DeleteFileA(path.c_str()) ||
           platform::GetLastError() == platform::ERROR_FILE_NOT_FOUND ||
           platform::GetLastError() == platform::ERROR_PATH_NOT_FOUND;
}

bool RemoveValue(const RecordItem& item)
{
    platform::HKEY key = nullptr;
    // item.path is a key path under HKEY_CURRENT_USER. A missing key means the value is gone too,
    // and it counts as removed, as does a missing value below.
    platform::LONG opened = platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, item.path.c_str(), 0,
                                                    platform::KEY_READ | platform::KEY_WRITE, &key);
    if (opened == platform::LONG(platform::ERROR_FILE_NOT_FOUND))
        return true;
    if (opened != platform::ERROR_SUCCESS)
        return false;
    platform::LONG result = platform::RegDeleteValueA(key, item.name.c_str());
    platform::RegCloseKey(key);
    return result == platform::ERROR_SUCCESS || result == platform::LONG(platform::ERROR_FILE_NOT_FOUND);
}

// Gives the text shown in notes and collected in result.removed. A Value with path Software\Outer
// and name X gives HKEY_CURRENT_USER\Software\Outer\X; files, links, logs, desktop entries and
// folders show their path as is.
std::string Describe(const RecordItem& item)
{
    if (item.kind == RecordKind::Value)
        return "HKEY_CURRENT_USER\\" + item.path + "\\" + item.name;
    if (item.kind == RecordKind::Key)
        return "HKEY_CURRENT_USER\\" + item.path;
    return item.path;
}

} // namespace

UninstallResult RunUninstall(UninstallFrontEnd& frontEnd, const UninstallOptions& options)
{
    UninstallResult result;
    std::string title = Text(kUninstallTitle);
    std::string productFolder = RegisteredProductFolder();
    UninstallRecord record;
    std::string error;
    // The registry's InstallLocation is tried first. options.productFolder is used only when that
    // gives no folder or no readable record, and error then holds the second attempt's failure.
    bool found = !productFolder.empty() && ReadRecord(productFolder, record, error);
    if (!found && !options.productFolder.empty())
    {
        productFolder = options.productFolder;
        found = ReadRecord(productFolder, record, error);
    }
    if (!found)
    {
        // No record at all is nothing installed; one that does not read is
        // an error (nothing is removed on a guess).
        std::vector<uint8_t> probe;
        platform::DWORD hostError = 0;
        // Tells a damaged record from none: the record of the last folder tried is read once more.
        // Only if that read succeeds is the failure an error, with ReadRecord's text appended;
        // otherwise it is nothing installed.
        bool exists = !productFolder.empty() && platform::ReadWindowsFile(RecordPath(productFolder).c_str(),
                                                                          1u << 26, probe, hostError);
        std::string text =
            exists ? std::string(Text(kRecordDamaged)) + error : std::string(Text(kNothingInstalled));
        frontEnd.ShowMessage(text.c_str(), title.c_str(), exists ? kMessageError : kMessageInformation);
        result.status = exists ? kUninstallRecordError : kUninstallNothing;
        return result;
    }

    std::string question = Text(kUninstallQuestion);
    // A refusal returns with status still kUninstallDone and cancelled set, and nothing has been
    // touched.
    if (!frontEnd.Confirm(question.c_str(), title.c_str()))
    {
        result.cancelled = true;
        return result;
    }
    frontEnd.BeginProgress();

    // Files changed since the install are found first: while any stays, so
    // do the record (listing what is left), the folders holding it and the
    // product's registration, so that a later forced uninstall, or an install
    // over it, still knows them.
    std::vector<FileState> states(record.items.size(), FileState::AsInstalled);
    // With force, no file is checked, every state stays AsInstalled and keeping stays false, so
    // every file is deleted. A Gone file never sets keeping.
    bool keeping = false;
    for (size_t i = 0; i < record.items.size(); ++i)
        if (record.items[i].kind == RecordKind::File && !options.force)
        {
            states[i] = CheckFile(record.items[i]);
            keeping = keeping || states[i] == FileState::Changed;
        }
    std::string registration = Text(kUninstallKey);
    UninstallRecord left;
    left.productFolder = record.productFolder;

    // Reverse record order undoes what was made last first. Folders go after all other items and,
    // being recorded parents first, come out deepest first. For items [folder A, folder A\B, file
    // A\B\x, key K], order is K, x, A\B, A and firstFolder is 2.
    std::vector<size_t> order;
    for (size_t i = record.items.size(); i-- > 0;)
        if (record.items[i].kind != RecordKind::Folder)
            order.push_back(i);
    size_t firstFolder = order.size();
    for (size_t i = record.items.size(); i-- > 0;)
        if (record.items[i].kind == RecordKind::Folder)
            order.push_back(i);
    // There is one step more than the items, for the record file itself, so four items give total
    // 5 and Progress reaches total only once removeRecord has run.
    unsigned total = unsigned(order.size()) + 1;
    unsigned done = 0;
    std::string recordPath = RecordPath(record.productFolder);
    // While keeping, the record file is not deleted here, because WriteRecord(left) replaces it at
    // the end; the progress step is counted either way.
    auto removeRecord = [&] {
        if (!keeping)
            RemoveFile(recordPath);
        frontEnd.Progress(++done, total);
    };

    auto note = [&](const char* format, const std::string& what) {
        std::string copy = format;
        frontEnd.Note(FormatText(copy.c_str(), what.c_str()));
    };
    for (size_t n = 0; n < order.size(); ++n)
    {
        if (n == firstFolder)
            removeRecord(); // before the folders, which it would keep
        const RecordItem& item = record.items[order[n]];
        std::string what = Describe(item);
        bool removed = false;
        std::string reason;
        switch (item.kind)
        {
        case RecordKind::File:
            // A changed file is listed in result.kept, carried into left and given its own note
            // instead of the removed or failed one.
            if (states[order[n]] == FileState::Changed)
            {
                result.kept.push_back(item.path);
                left.items.push_back(item);
                note(Text(kUninstallKeptChanged), what);
                frontEnd.Progress(++done, total);
                continue;
            }
            removed = RemoveFile(item.path);
            break;
        case RecordKind::Link:
        case RecordKind::Log:
            removed = RemoveFile(item.path);
            break;
        case RecordKind::Desktop:
            removed = RemoveDesktopEntry(item.path, reason);
            break;
        case RecordKind::Key: {
            // registration is the Uninstall key's path. While changed files stay, that key and its
            // values go into left so the product stays registered.
            if (keeping && item.path == registration)
            {
                left.items.push_back(item);
                frontEnd.Progress(++done, total);
                continue;
            }
            // Only a key left empty goes: the user's own values keep theirs.
            platform::LONG gone = platform::SHDeleteEmptyKeyA(platform::HKEY_CURRENT_USER, item.path.c_str());
            // A key still holding values or subkeys is passed over without a note and is not
            // carried into left.
            if (gone == platform::LONG(platform::ERROR_DIR_NOT_EMPTY))
            {
                frontEnd.Progress(++done, total);
                continue;
            }
            removed =
                gone == platform::ERROR_SUCCESS || gone == platform::LONG(platform::ERROR_FILE_NOT_FOUND);
            break;
        }
        case RecordKind::Value:
            if (keeping && item.path == registration)
            {
                left.items.push_back(item);
                frontEnd.Progress(++done, total);
                continue;
            }
            removed = RemoveValue(item);
            break;
        case RecordKind::Folder:
            // GetLastError is checked only when RemoveDirectoryA fails; a folder that is already
            // gone counts as removed.
            removed = platform::RemoveDirectoryA(item.path.c_str()) ||
                      platform::GetLastError() == platform::ERROR_FILE_NOT_FOUND ||
                      platform::GetLastError() == platform::ERROR_PATH_NOT_FOUND;
            // A folder still holding anything, such as a kept file or the user's own, is noted and
            // kept. It reaches the record on disk only when keeping is set, since left is written
            // only then.
            if (!removed && platform::GetLastError() == platform::ERROR_DIR_NOT_EMPTY)
            {
                left.items.insert(left.items.begin(), item); // parents first, as made
                note(Text(kUninstallKeptFolder), what);
                frontEnd.Progress(++done, total);
                continue;
            }
            break;
        }
        if (removed)
            result.removed.push_back(what);
        // Every removal that failed for any other reason gets the failed note.
        note(removed ? Text(kUninstallRemoved) : Text(kUninstallFailed), what);
        frontEnd.Progress(++done, total);
    }
    // When the record lists no folders, the record file's step runs here, after every item;
    // otherwise it already ran before the first folder.
    if (firstFolder == order.size())
        removeRecord();
    // left has the same productFolder as the record, so this overwrites the record file in place
    // with only what stayed.
    if (keeping)
        WriteRecord(left);
    frontEnd.EndProgress();

    std::string text = Text(kUninstalledMessage);
    // The final message lists each kept file's path on its own line under the kept-files text.
    if (!result.kept.empty())
    {
        text = Text(kUninstalledKept);
        for (const std::string& path : result.kept)
            text += "\n" + path;
    }
    frontEnd.ShowMessage(text.c_str(), title.c_str(), kMessageInformation);
    return result;
}

namespace {

// Front end for running without a window: it agrees to every question, ignores progress and writes
// each note and message as one prefixed line to m_out.
class SilentUninstallFrontEnd : public UninstallFrontEnd
{
public:
    explicit SilentUninstallFrontEnd(std::FILE* out) : m_out(out) {}
    bool Confirm(const char*, const char*) override { return true; }
    void Progress(unsigned done, unsigned total) override {}
    void Note(const std::string& line) override
    {
        std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), line.c_str());
    }
    void ShowMessage(const char* text, const char*, unsigned) override
    {
        std::fprintf(m_out, "%s%s\n", Text(kSilentPrefix), text);
    }

private:
    std::FILE* m_out;
};

} // namespace

// Because Confirm always answers yes, the result is never cancelled and its status becomes the
// exit code. out is flushed so every line is written before returning.
int RunSilentUninstall(const UninstallOptions& options, std::FILE* out)
{
    SilentUninstallFrontEnd frontEnd(out);
    UninstallResult result = RunUninstall(frontEnd, options);
    std::fflush(out);
    return result.status;
}

} // namespace installer
