/*
 * Reads and writes the text of one REGEDIT4 registry file as a list of sections. Parse splits the
 * text into lines and joins hex lines that continue with a backslash. It turns "[path]" lines into
 * RegistryKey entries and value lines into RegistryValue entries, and keeps any other line raw in
 * its place. Serialize writes everything back, with ValueLine choosing the quoted, dword or hex
 * form for each value. After Parse, m_keys[0] is always the pathless key that holds lines before
 * the first section. Pointers from FindKey and FindValue point into vectors, so AddKey,
 * RemoveEmptyKey and SetValue can invalidate them.
 */
#include "platform/RegistryFile.h"

#include "platform/WinError.h"

#include "platform/CodePage.h"

#include <cstdio>

namespace platform {

namespace {

// Recognised only as the very first line; anywhere else it is kept as a raw line.
constexpr const char* kHeader = "REGEDIT4";
constexpr const char* kEol = "\r\n";
// Bytes per line of a hex value before it continues on the next line.
constexpr std::size_t kHexBytesPerLine = 25;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Reads a quoted text at text[at] (on the opening quote); moves at past the
// closing quote. False when it does not close.
bool ReadQuoted(const std::string& text, std::size_t& at, std::string& out)
{
    out.clear();
    if (at >= text.size() || text[at] != '"')
        return false;
    for (++at; at < text.size(); ++at)
    {
        char c = text[at];
        if (c == '"')
        {
            ++at;
            return true;
        }
        if (c == '\\' && at + 1 < text.size() && (text[at + 1] == '\\' || text[at + 1] == '"'))
            c = text[++at];
        out += c;
    }
    return false;
}

// The inverse of ReadQuoted: a"b becomes "a\"b", and a\b becomes "a\\b".
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Returns -1 for a non-hex character, and every caller checks for that before using the result.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "01,02,ff" (spaces allowed) -> bytes.
bool ParseHexBytes(const std::string& text, std::string& out)
{
    out.clear();
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    };
    skipSpace();
    if (at == text.size())
        return true;
    while (true)
    {
        skipSpace();
        if (at + 1 >= text.size() || HexDigit(text[at]) < 0 || HexDigit(text[at + 1]) < 0)
            return false;
        out += static_cast<char>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
        at += 2;
        skipSpace();
        if (at == text.size())
            return true;
        if (text[at++] != ',')
            return false;
    }
}

// The data after "=": true when it is a form we know.
bool ParseData(const std::string& text, RegistryValue& value)
{
    std::size_t at = 0;
    if (!text.empty() && text[0] == '"')
    {
        std::string data;
        if (!ReadQuoted(text, at, data) || at != text.size())
            return false;
        value.m_dwType = REG_SZ;
        value.m_data = data + '\0';
        return true;
    }
    if (StartsWith(text, "dword:"))
    {
        std::string digits = text.substr(6);
        if (digits.empty() || digits.size() > 8)
            return false;
        DWORD number = 0;
        for (char c : digits)
        {
            if (HexDigit(c) < 0)
                return false;
            number = number * 16 + static_cast<DWORD>(HexDigit(c));
        }
        value.m_dwType = REG_DWORD;
        value.m_data.assign(reinterpret_cast<const char*>(&number), 4);
        return true;
    }
    if (StartsWith(text, "hex:"))
    {
        value.m_dwType = REG_BINARY;
        return ParseHexBytes(text.substr(4), value.m_data);
    }
    if (StartsWith(text, "hex("))
    {
        std::size_t close = text.find("):", 4);
        // close == 4 is the empty "hex():". close > 12 would allow more than 8 hex digits, which
        // would overflow a DWORD.
        if (close == std::string::npos || close == 4 || close > 12)
            return false;
        DWORD type = 0;
        for (std::size_t i = 4; i < close; ++i)
        {
            if (HexDigit(text[i]) < 0)
                return false;
            type = type * 16 + static_cast<DWORD>(HexDigit(text[i]));
        }
        value.m_dwType = type;
        return ParseHexBytes(text.substr(close + 2), value.m_data);
    }
    return false;
}

// One line "name"=data or @=data; false when it is not one.
bool ParseValueLine(const std::string& line, RegistryValue& value)
{
    std::size_t at = 0;
    if (StartsWith(line, "@="))
    {
        value.m_sName.clear();
        at = 2;
    }
    else
    {
        if (!ReadQuoted(line, at, value.m_sName) || at >= line.size() || line[at] != '=')
            return false;
        ++at;
    }
    return ParseData(line.substr(at), value);
}

// "ab\0" fits, but "a\nb\0", "a\0b\0" or data with no final NUL do not, and ValueLine writes those
// as hex(1).
bool QuotedFormFits(const RegistryValue& value)
{
    const std::string& d = value.m_data;
    if (d.empty() || d.back() != '\0')
        return false;
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
        if (d[i] == '\0' || d[i] == '\r' || d[i] == '\n')
            return false;
    return true;
}

// A continuation is inserted only between bytes, never after the last one. Empty data yields the
// bare prefix, such as "hex:".
std::string HexForm(const std::string& prefix, const std::string& data)
{
    std::string out = prefix;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(data[i]));
        out += byte;
        if (i + 1 < data.size())
        {
            out += ',';
            if ((i + 1) % kHexBytesPerLine == 0)
                out += std::string("\\") + kEol + "  ";
        }
    }
    return out;
}

// A REG_DWORD is printed from its four bytes taken as little-endian, so 0a 00 00 00 becomes
// dword:0000000a. A REG_DWORD of any other length falls through to hex(4).
std::string ValueLine(const RegistryValue& value)
{
    std::string line = value.m_sName.empty() ? "@=" : Quote(value.m_sName) + "=";
    if (value.m_dwType == REG_SZ && QuotedFormFits(value))
        return line + Quote(value.m_data.substr(0, value.m_data.size() - 1));
    if (value.m_dwType == REG_DWORD && value.m_data.size() == 4)
    {
        DWORD number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.m_data[static_cast<std::size_t>(i)]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return line + text;
    }
    if (value.m_dwType == REG_BINARY)
        return HexForm(line + "hex:", value.m_data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.m_dwType);
    return HexForm(line + prefix, value.m_data);
}

// The components of a key path.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= path.size())
    {
        std::size_t end = path.find('\\', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at)
            out.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// True when path is prefix or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& prefix)
{
    auto p = Components(path);
    auto q = Components(prefix);
    if (p.size() < q.size())
        return false;
    for (std::size_t i = 0; i < q.size(); ++i)
        if (!RegistryNamesEqual(p[i], q[i]))
            return false;
    return true;
}

} // namespace

// Folds case byte by byte with Windows1252Upper, so names of different byte lengths are never
// equal.
bool RegistryNamesEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Windows1252Upper(static_cast<unsigned char>(a[i])) !=
            Windows1252Upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void RegistryText::Parse(const std::string& text)
{
    // Entry 0 is the pathless key. Lines before the first section land here, and because values
    // require current > 0, they are always kept raw.
    m_keys.clear();
    m_keys.push_back(RegistryKey{});
    std::size_t at = 0;
    std::size_t current = 0; // the section whose lines these are
    bool first = true;
    while (at < text.size())
    {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // When the last line has no LF, at becomes size + 1, which ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A hex value goes on over lines that end with a backslash, as regedit
        // reads it; the joined line is one line from then on (a backslash at
        // the very end is dropped), so that writing it back changes nothing.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos)
        {
            line.pop_back();
            if (at >= text.size())
            {
                while (!line.empty() && line.back() == '\\')
                    line.pop_back();
                break;
            }
            end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string next = text.substr(at, end - at);
            at = end + 1;
            if (!next.empty() && next.back() == '\r')
                next.pop_back();
            std::size_t start = next.find_first_not_of(" \t");
            line += start == std::string::npos ? "" : next.substr(start);
        }
        // Blank lines are dropped, not kept. Serialize supplies the blank lines between sections.
        if (first && line == kHeader)
        {
            first = false;
            continue;
        }
        first = false;
        if (line.empty())
            continue;
        // "[x]" is the shortest section line. "[-path]" deletion lines fail the '-' test and stay
        // as raw lines in the current section.
        if (line.size() >= 3 && line.front() == '[' && line.back() == ']' && line[1] != '-')
        {
            std::string path = line.substr(1, line.size() - 2);
            // A section named twice: its values join the first one.
            if (RegistryKey* existing = FindKey(path))
            {
                current = static_cast<std::size_t>(existing - m_keys.data());
            }
            else
            {
                m_keys.push_back(RegistryKey{path, {}});
                current = m_keys.size() - 1;
            }
            continue;
        }
        RegistryEntry entry;
        // A name that repeats within a section overwrites the first entry through SetValue. The
        // later data wins, and only one line is written back.
        if (current > 0 && ParseValueLine(line, entry.m_value))
        {
            SetValue(m_keys[current], entry.m_value);
            continue;
        }
        // A raw line keeps its place among the values, so it is written back in the same order.
        entry.m_bRaw = true;
        entry.m_sLine = line;
        m_keys[current].m_entries.push_back(entry);
    }
}

// Writes the header and a blank line, then each section followed by a blank line. The pathless key
// is written, without a section line, only when it holds raw lines.
std::string RegistryText::Serialize() const
{
    std::string out = std::string(kHeader) + kEol + kEol;
    for (const auto& key : m_keys)
    {
        if (key.m_sPath.empty() && key.m_entries.empty())
            continue;
        if (!key.m_sPath.empty())
            out += "[" + key.m_sPath + "]" + kEol;
        for (const auto& entry : key.m_entries)
            out += (entry.m_bRaw ? entry.m_sLine : ValueLine(entry.m_value)) + kEol;
        out += kEol;
    }
    return out;
}

// Linear search that returns the first match. The pathless key is skipped, so "" never finds it.
RegistryKey* RegistryText::FindKey(const std::string& path)
{
    for (auto& key : m_keys)
        if (!key.m_sPath.empty() && RegistryNamesEqual(key.m_sPath, path))
            return &key;
    return nullptr;
}

// A parent with no section of its own still exists when a section lies below it. With only
// [HKEY_CURRENT_USER\A\B] present, HKEY_CURRENT_USER\A exists.
bool RegistryText::KeyExists(const std::string& path) const
{
    for (const auto& key : m_keys)
        if (!key.m_sPath.empty() && IsAtOrBelow(key.m_sPath, path))
            return true;
    return false;
}

DWORD RegistryText::RemoveEmptyKey(const std::string& path)
{
    if (!KeyExists(path))
        return ERROR_FILE_NOT_FOUND;
    RegistryKey* own = FindKey(path);
    // Any other section at or below path means the key is not empty. This also catches a key that
    // exists only through sections below it: own is null there, so this loop returns
    // ERROR_DIR_NOT_EMPTY.
    for (const auto& key : m_keys)
        if (&key != own && !key.m_sPath.empty() && IsAtOrBelow(key.m_sPath, path))
            return ERROR_DIR_NOT_EMPTY; // a key below it
    // Raw lines count as contents here, just as values do.
    if (!own || !own->m_entries.empty())
        return own ? ERROR_DIR_NOT_EMPTY : ERROR_FILE_NOT_FOUND;
    // The index comes from the pointer's distance to data(), and erasing shifts every later key
    // down.
    m_keys.erase(m_keys.begin() + (own - m_keys.data()));
    return ERROR_SUCCESS;
}

// Asking for hkey_current_user\software\Foo when a [HKEY_CURRENT_USER\Software] section exists
// yields HKEY_CURRENT_USER\Software\Foo. When several sections match, the last one in order sets
// the spelling. Parents get no sections of their own, because KeyExists already counts them
// through this one.
RegistryKey& RegistryText::AddKey(const std::string& path)
{
    if (RegistryKey* key = FindKey(path))
        return *key;
    // Each component takes the spelling of a section that already names it.
    auto wanted = Components(path);
    for (const auto& key : m_keys)
    {
        auto have = Components(key.m_sPath);
        for (std::size_t i = 0;
             i < have.size() && i < wanted.size() && RegistryNamesEqual(have[i], wanted[i]); ++i)
            wanted[i] = have[i];
    }
    std::string spelled;
    for (const auto& name : wanted)
        spelled += (spelled.empty() ? "" : "\\") + name;
    // Keeps the pathless key at index 0 when AddKey runs before any Parse. The returned reference
    // lasts only until the next push_back.
    if (m_keys.empty())
        m_keys.push_back(RegistryKey{});
    m_keys.push_back(RegistryKey{spelled, {}});
    return m_keys.back();
}

// Raw lines are skipped, and "" finds the default value.
RegistryValue* RegistryText::FindValue(RegistryKey& key, const std::string& name)
{
    for (auto& entry : key.m_entries)
        if (!entry.m_bRaw && RegistryNamesEqual(entry.m_value.m_sName, name))
            return &entry.m_value;
    return nullptr;
}

// An existing value keeps its name spelling and position and takes only the new type and data. A
// new value is appended at the end of the section.
void RegistryText::SetValue(RegistryKey& key, const RegistryValue& value)
{
    if (RegistryValue* existing = FindValue(key, value.m_sName))
    {
        existing->m_dwType = value.m_dwType;
        existing->m_data = value.m_data;
        return;
    }
    RegistryEntry entry;
    entry.m_value = value;
    key.m_entries.push_back(entry);
}

} // namespace platform
