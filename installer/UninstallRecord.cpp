/*
 * Turns an UninstallRecord into the tab-separated text of the record file and back, and reads or
 * writes that file in a product folder. FormatRecord and ParseRecord share the KindWords table, so
 * each kind has the same word on both sides. UninstallRecorder gathers items from the install
 * journal's callbacks into m_record through Add, which drops items that cannot be written and
 * updates duplicates. At Ended it merges them into any record already in the product folder and
 * writes the result.
 */
#include "installer/UninstallRecord.h"

#include "installer/Texts.h"
#include "platform/Files.h"
#include "platform/WinError.h"

#include <cstdlib>

namespace installer {

namespace {

// A record is read whole; larger ones are no record of ours.
constexpr uint64_t kMaxRecord = 64u << 20;

struct KindWord
{
    RecordKind kind;
    std::string word;
};

// Holds one word for each of the seven RecordKind values; a lookup by word or by kind walks the
// whole list.
std::vector<KindWord> KindWords()
{
    return {{RecordKind::Folder, Text(kRecordFolder)},   {RecordKind::File, Text(kRecordFile)},
            {RecordKind::Link, Text(kRecordLink)},       {RecordKind::Value, Text(kRecordValue)},
            {RecordKind::Desktop, Text(kRecordDesktop)}, {RecordKind::Log, Text(kRecordLog)},
            {RecordKind::Key, Text(kRecordKey)}};
}

// Always returns at least one field: "" gives {""} and "a\tb" gives {"a","b"}. A trailing tab adds
// an empty last field, which Plain then rejects.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// True for a field that fits on one line without breaking the tab and line layout; an empty field
// is refused too.
bool Plain(const std::string& field)
{
    return !field.empty() && field.find_first_of("\t\r\n") == std::string::npos;
}

// Accepts exactly 64 characters of 0-9 and a-f; uppercase hex is refused.
bool IsDigest(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

void UninstallRecord::Add(const RecordItem& item)
{
    if (!Plain(item.path) || (item.kind == RecordKind::Value && !Plain(item.name)))
        return; // cannot be written down: left out rather than mangled
    // Two items name the same thing when kind, path and name all match. The newer one replaces the
    // old in its place, so a file written again keeps its position with its new size and digest.
    for (RecordItem& old : items)
        if (old.kind == item.kind && old.path == item.path && old.name == item.name)
        {
            old = item;
            return;
        }
    items.push_back(item);
}

std::string FormatRecord(const UninstallRecord& record)
{
    std::vector<KindWord> words = KindWords();
    std::string out = std::string(Text(kRecordHeader)) + "\n";
    out += std::string(Text(kRecordProduct)) + "\t" + record.productFolder + "\n";
    for (const RecordItem& item : record.items)
    {
        std::string line;
        for (const KindWord& w : words)
            if (w.kind == item.kind)
                line = w.word;
        // Fields on each line are the word, then for a file its byte count and digest, then the
        // path, then for a value its name. A file line reads file, 1234, the digest and
        // C:\P\x.exe, separated by tabs.
        if (item.kind == RecordKind::File)
            line += "\t" + std::to_string(item.bytes) + "\t" + item.sha256;
        line += "\t" + item.path;
        if (item.kind == RecordKind::Value)
            line += "\t" + item.name;
        out += line + "\n";
    }
    return out;
}

bool ParseRecord(const std::string& text, UninstallRecord& record, std::string& error)
{
    // The record is cleared first; on failure it keeps the items read before the bad line.
    record = UninstallRecord{};
    std::vector<KindWord> words = KindWords();
    std::string productWord = Text(kRecordProduct);
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // CRLF line ends are accepted by dropping the carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Sets error to the line number and the line itself, for example "7: bogus\tC:\x".
        auto bad = [&] {
            error = std::to_string(lineNumber) + ": " + line;
            return false;
        };
        // The first line is checked before blank lines are skipped, so a record that starts with a
        // blank line is refused.
        if (lineNumber == 1)
        {
            if (line != Text(kRecordHeader))
                return bad();
            continue;
        }
        if (line.empty())
            continue;
        std::vector<std::string> f = SplitTabs(line);
        // A later product line replaces an earlier one.
        if (f[0] == productWord)
        {
            if (f.size() != 2 || !Plain(f[1]))
                return bad();
            record.productFolder = f[1];
            continue;
        }
        RecordItem item;
        bool known = false;
        for (const KindWord& w : words)
            if (w.word == f[0])
            {
                item.kind = w.kind;
                known = true;
            }
        if (!known)
            return bad();
        if (item.kind == RecordKind::File)
        {
            char* stop = nullptr;
            // The byte count must be non-empty and all digits. A count beyond 64 bits reads as the
            // largest uint64_t value, as strtoull gives on overflow.
            if (f.size() != 4 || f[1].empty() || f[1].find_first_not_of("0123456789") != std::string::npos ||
                !IsDigest(f[2]) || !Plain(f[3]))
                return bad();
            item.bytes = std::strtoull(f[1].c_str(), &stop, 10);
            item.sha256 = f[2];
            item.path = f[3];
        }
        else if (item.kind == RecordKind::Value)
        {
            if (f.size() != 3 || !Plain(f[1]) || !Plain(f[2]))
                return bad();
            item.path = f[1];
            item.name = f[2];
        }
        else
        {
            if (f.size() != 2 || !Plain(f[1]))
                return bad();
            item.path = f[1];
        }
        record.items.push_back(std::move(item));
    }
    // Empty text never reaches the header check, so lineNumber 0 is caught here. A record without
    // a product line is refused too, and error then names the product word.
    if (lineNumber == 0 || record.productFolder.empty())
    {
        error = Text(kRecordProduct);
        return false;
    }
    return true;
}

std::string RecordPath(const std::string& productFolder)
{
    // Joins the folder and the record's file name into one path through kJoin2.
    return FormatText(Text(kJoin2), productFolder.c_str(), Text(kRecordName));
}

bool ReadRecord(const std::string& productFolder, UninstallRecord& record, std::string& error)
{
    std::vector<uint8_t> bytes;
    platform::DWORD hostError = 0;
    std::string path = RecordPath(productFolder);
    // Files over kMaxRecord bytes are not read. On a read failure error is the record's path; on a
    // parse failure it is the bad line.
    if (!platform::ReadWindowsFile(path.c_str(), kMaxRecord, bytes, hostError))
    {
        error = path;
        return false;
    }
    return ParseRecord(std::string(bytes.begin(), bytes.end()), record, error);
}

bool WriteRecord(const UninstallRecord& record)
{
    std::string text = FormatRecord(record);
    std::string path = RecordPath(record.productFolder);
    // CREATE_ALWAYS replaces any earlier record. The whole text goes in one write, and a short
    // write or a failed close makes the result false.
    platform::HANDLE file =
        platform::CreateFileA(path.c_str(), platform::GENERIC_WRITE, 0, nullptr, platform::CREATE_ALWAYS,
                              platform::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == platform::INVALID_HANDLE_VALUE)
        return false;
    platform::DWORD written = 0;
    bool ok = platform::WriteFile(file, text.data(), platform::DWORD(text.size()), &written, nullptr) &&
              written == text.size();
    return platform::CloseHandle(file) && ok;
}

void UninstallRecorder::FolderReady(const std::string& path, bool made)
{
    // Only folders the install created are recorded, so a folder that already existed is never
    // removed by the uninstall.
    if (made)
        m_record.Add({RecordKind::Folder, path, "", 0, ""});
}

void UninstallRecorder::ProductFolderReady(const std::string& productFolder)
{
    m_record.productFolder = productFolder;
}

void UninstallRecorder::FileWritten(const std::string& path, uint64_t bytes, const std::string& sha256)
{
    m_record.Add({RecordKind::File, path, "", bytes, sha256});
}

void UninstallRecorder::ShortcutMade(const std::string& linkPath, const std::string& target, bool saved)
{
    // Only a shortcut that was saved is recorded; its target is not kept.
    if (saved)
        m_record.Add({RecordKind::Link, linkPath, "", 0, ""});
}

void UninstallRecorder::DesktopEntryMade(const std::string& hostPath, bool made)
{
    if (made)
        m_record.Add({RecordKind::Desktop, hostPath, "", 0, ""});
}

void UninstallRecorder::RegistryKeyMade(const std::string& key)
{
    m_record.Add({RecordKind::Key, key, "", 0, ""});
}

void UninstallRecorder::RegistryValue(const std::string& key, const std::string& name, RegistryWrite what)
{
    // Only values the install created go in; a value that existed before is left out, so the
    // uninstall leaves it.
    if (what == RegistryWrite::Created)
        m_record.Add({RecordKind::Value, key, name, 0, ""});
}

void UninstallRecorder::Ended(InstallOutcome outcome)
{
    if (m_record.productFolder.empty())
        return; // nothing was made where a record could go
    // The log's path is the product folder joined with the log file name, and it is added after
    // everything the install made.
    if (m_logInProductFolder)
        m_record.Add({RecordKind::Log,
                      FormatText(Text(kJoin2), m_record.productFolder.c_str(), Text(kLogFileName)), "", 0,
                      ""});
    // An earlier install's items stay: they are this product's too.
    UninstallRecord merged;
    std::string error;
    // A missing or unreadable earlier record gives an empty start, so only this install's items
    // are written.
    if (!ReadRecord(m_record.productFolder, merged, error))
        merged = UninstallRecord{};
    merged.productFolder = m_record.productFolder;
    // Add keeps earlier items in place and updates the ones this install wrote again; new items
    // follow at the end.
    for (const RecordItem& item : m_record.items)
        merged.Add(item);
    WriteRecord(merged);
}

} // namespace installer
