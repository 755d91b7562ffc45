/*
 * Converts between ShellLinkData and the bytes of a Shell Link file. BuildShellLink writes the
 * packed header. For a drive-letter target it then writes a LinkInfo block holding a VolumeID with
 * an empty label and the ANSI path. Each non-empty string follows as a counted UTF-16 record, then
 * a zero terminal block. The LinkFlags bits it sets decide which records appear. ParseShellLink
 * walks the same sequence with one moving offset, checks each read against the buffer's size, and
 * steps over an item ID list. Both depend on the packed structs matching the file layout byte for
 * byte on a little-endian host.
 */
#include "platform/ShellLinkFile.h"

#include "platform/CodePage.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

// The packed structs and integers are copied to and from the buffer as raw memory, so their fields
// are in the file's byte order only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the link format is little-endian");

#pragma pack(push, 1)
// Fixed start of every link. ParseShellLink rejects a file whose HeaderSize or LinkCLSID differ
// from what BuildShellLink writes.
struct ShellLinkHeader
{
    std::uint32_t HeaderSize;
    std::uint8_t LinkCLSID[16];
    std::uint32_t LinkFlags;
    std::uint32_t FileAttributes;
    std::uint64_t CreationTime;
    std::uint64_t AccessTime;
    std::uint64_t WriteTime;
    std::uint32_t FileSize;
    std::int32_t IconIndex;
    std::uint32_t ShowCommand;
    std::uint16_t HotKey;
    std::uint16_t Reserved1;
    std::uint32_t Reserved2;
    std::uint32_t Reserved3;
};

// Every offset in this header counts from the start of the LinkInfo block, not from the start of
// the file.
struct LinkInfoHeader
{
    std::uint32_t LinkInfoSize;
    std::uint32_t LinkInfoHeaderSize;
    std::uint32_t LinkInfoFlags;
    std::uint32_t VolumeIDOffset;
    std::uint32_t LocalBasePathOffset;
    std::uint32_t CommonNetworkRelativeLinkOffset;
    std::uint32_t CommonPathSuffixOffset;
};

struct VolumeIDHeader
{
    std::uint32_t VolumeIDSize;
    std::uint32_t DriveType;
    std::uint32_t DriveSerialNumber;
    std::uint32_t VolumeLabelOffset;
};
#pragma pack(pop)

static_assert(sizeof(ShellLinkHeader) == 76, "ShellLinkHeader is 76 bytes");
static_assert(sizeof(LinkInfoHeader) == 28, "LinkInfo's header without the Unicode offsets is 28 bytes");
static_assert(sizeof(VolumeIDHeader) == 16, "VolumeID's fixed part is 16 bytes");

// 00021401-0000-0000-C000-000000000046 as stored (Data1..3 little-endian).
constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr std::uint32_t HasLinkTargetIDList = 0x00000001;
constexpr std::uint32_t HasLinkInfo = 0x00000002;
constexpr std::uint32_t HasName = 0x00000004;
constexpr std::uint32_t HasRelativePath = 0x00000008;
constexpr std::uint32_t HasWorkingDir = 0x00000010;
constexpr std::uint32_t HasArguments = 0x00000020;
constexpr std::uint32_t HasIconLocation = 0x00000040;
constexpr std::uint32_t IsUnicode = 0x00000080;
constexpr std::uint32_t VolumeIDAndLocalBasePath = 0x00000001;
constexpr std::uint32_t DRIVE_FIXED = 3;
// The largest length a 16-bit count can hold. BuildShellLink returns an empty result instead of
// letting a longer string's count wrap.
constexpr std::size_t kMaxStringChars = 0xFFFF;

// Appends the object representation of value; for the packed structs and fixed-width integers
// these are its little-endian bytes.
template <typename T>
void Append(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Writes one StringData record: a 16-bit count of UTF-16 units, then the units, with no
// terminator.
void AppendString(std::vector<std::uint8_t>& out, const std::string& text)
{
    std::u16string wide = Windows1252ToUtf16(text);
    Append(out, static_cast<std::uint16_t>(wide.size()));
    for (char16_t c : wide)
        Append(out, static_cast<std::uint16_t>(c));
}

// True only for a letter, a colon and a separator, as in "C:\\x" or "c:/x". Both "C:x" and
// "\\\\h\\s" give false, so such a target is stored as a relative path.
bool HasDrive(const std::string& path)
{
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

template <typename T>
bool Read(const std::vector<std::uint8_t>& bytes, std::size_t at, T& value)
{
    // Written as two tests so that an at beyond the end cannot underflow the subtraction. On
    // false, value is left untouched.
    if (at > bytes.size() || bytes.size() - at < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return true;
}

// A NUL-terminated ANSI text that lies within [at, end).
bool ReadAnsi(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end, std::string& out)
{
    out.clear();
    for (; at < end && at < bytes.size(); ++at)
    {
        if (bytes[at] == 0)
            return true;
        out += static_cast<char>(bytes[at]);
    }
    // Running into end or the buffer's end before a NUL counts as failure, so a path cut short by
    // LinkInfoSize is rejected.
    return false;
}

// On success, advances at past the record. For example, a Unicode count of 5 consumes 2 + 10
// bytes. Records without IsUnicode use one byte per character.
bool ReadString(const std::vector<std::uint8_t>& bytes, std::size_t& at, bool unicode, std::string& out)
{
    std::uint16_t count = 0;
    if (!Read(bytes, at, count))
        return false;
    at += 2;
    std::size_t size = static_cast<std::size_t>(count) * (unicode ? 2 : 1);
    if (bytes.size() - at < size)
        return false;
    out.clear();
    if (!unicode)
    {
        out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    else
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            // Each unit is assembled low byte first and mapped back to one 1252 byte. A unit with
            // no 1252 form becomes '?'.
            char16_t c = static_cast<char16_t>(bytes[at + 2 * i] | (bytes[at + 2 * i + 1] << 8));
            int b = CodePointToWindows1252(c);
            out += static_cast<char>(b < 0 ? '?' : b);
        }
    }
    at += size;
    return true;
}

} // namespace

std::vector<std::uint8_t> BuildShellLink(const ShellLinkData& link)
{
    // Checked before anything is built, so every count written later fits in 16 bits.
    for (const std::string* text : {&link.m_sDescription, &link.m_sWorkingDirectory, &link.m_sArguments,
                                    &link.m_sIconLocation, &link.m_sTarget})
        if (text->size() > kMaxStringChars)
            return {};
    // A drive-letter target goes into LinkInfo. Any other non-empty target becomes a relative-path
    // string, and an empty target is stored nowhere.
    bool local = HasDrive(link.m_sTarget);
    ShellLinkHeader header{};
    header.HeaderSize = sizeof(ShellLinkHeader);
    std::memcpy(header.LinkCLSID, kLinkClsid, sizeof kLinkClsid);
    // Strings are always written as UTF-16, so IsUnicode is set on every link built here.
    header.LinkFlags = IsUnicode;
    if (local)
        header.LinkFlags |= HasLinkInfo;
    else if (!link.m_sTarget.empty())
        header.LinkFlags |= HasRelativePath;
    if (!link.m_sDescription.empty())
        header.LinkFlags |= HasName;
    if (!link.m_sWorkingDirectory.empty())
        header.LinkFlags |= HasWorkingDir;
    if (!link.m_sArguments.empty())
        header.LinkFlags |= HasArguments;
    if (!link.m_sIconLocation.empty())
        header.LinkFlags |= HasIconLocation;
    header.FileAttributes = link.m_dwFileAttributes;
    header.CreationTime = link.m_creationTime;
    header.AccessTime = link.m_accessTime;
    header.WriteTime = link.m_writeTime;
    header.FileSize = link.m_dwFileSize;
    header.IconIndex = link.m_iIconIndex;
    header.ShowCommand = static_cast<std::uint32_t>(link.m_iShowCommand);
    header.HotKey = link.m_wHotKey;

    std::vector<std::uint8_t> out;
    Append(out, header);
    if (local)
    {
        // Worked numbers for target "C:\\a.exe" (8 bytes): VolumeID is 16 + 1 label byte = 17 at
        // offset 28. The base path starts at 45 with its NUL at 53. The empty suffix sits at 54,
        // and LinkInfoSize is 55.
        const std::uint32_t volumeIdSize = sizeof(VolumeIDHeader) + 1; // an empty label
        LinkInfoHeader info{};
        info.LinkInfoHeaderSize = sizeof(LinkInfoHeader);
        info.LinkInfoFlags = VolumeIDAndLocalBasePath;
        info.VolumeIDOffset = sizeof(LinkInfoHeader);
        info.LocalBasePathOffset = info.VolumeIDOffset + volumeIdSize;
        info.CommonNetworkRelativeLinkOffset = 0;
        info.CommonPathSuffixOffset =
            info.LocalBasePathOffset + static_cast<std::uint32_t>(link.m_sTarget.size()) + 1;
        info.LinkInfoSize = info.CommonPathSuffixOffset + 1;
        Append(out, info);
        VolumeIDHeader volume{};
        volume.VolumeIDSize = volumeIdSize;
        volume.DriveType = DRIVE_FIXED;
        volume.DriveSerialNumber = link.m_dwVolumeSerial;
        volume.VolumeLabelOffset = sizeof(VolumeIDHeader);
        Append(out, volume);
        out.push_back(0); // volume label ""
        // The target bytes are copied as they are, in code page 1252, unlike the string records,
        // which are converted to UTF-16.
        out.insert(out.end(), link.m_sTarget.begin(), link.m_sTarget.end());
        out.push_back(0);
        out.push_back(0); // common path suffix ""
    }
    // These records must stay in this order, because ParseShellLink reads them in the same
    // sequence.
    if (header.LinkFlags & HasName)
        AppendString(out, link.m_sDescription);
    if (header.LinkFlags & HasRelativePath)
        AppendString(out, link.m_sTarget);
    if (header.LinkFlags & HasWorkingDir)
        AppendString(out, link.m_sWorkingDirectory);
    if (header.LinkFlags & HasArguments)
        AppendString(out, link.m_sArguments);
    if (header.LinkFlags & HasIconLocation)
        AppendString(out, link.m_sIconLocation);
    Append(out, std::uint32_t{0}); // TerminalBlock
    return out;
}

bool ParseShellLink(const std::vector<std::uint8_t>& bytes, ShellLinkData& link)
{
    // link is reset first. After a false return it keeps the fields that were filled before the
    // failure.
    link = ShellLinkData{};
    ShellLinkHeader header;
    if (!Read(bytes, 0, header) || header.HeaderSize != sizeof(ShellLinkHeader) ||
        std::memcmp(header.LinkCLSID, kLinkClsid, sizeof kLinkClsid) != 0)
        return false;
    link.m_dwFileAttributes = header.FileAttributes;
    link.m_creationTime = header.CreationTime;
    link.m_accessTime = header.AccessTime;
    link.m_writeTime = header.WriteTime;
    link.m_dwFileSize = header.FileSize;
    link.m_iIconIndex = header.IconIndex;
    link.m_iShowCommand = static_cast<int>(header.ShowCommand);
    link.m_wHotKey = header.HotKey;
    std::size_t at = sizeof(ShellLinkHeader);
    // The item ID list is only stepped over: a 16-bit size followed by that many bytes, whose
    // contents are not read.
    if (header.LinkFlags & HasLinkTargetIDList)
    {
        std::uint16_t size = 0;
        if (!Read(bytes, at, size))
            return false;
        at += 2u + size;
    }
    if (header.LinkFlags & HasLinkInfo)
    {
        LinkInfoHeader info;
        // LinkInfoSize must cover at least the header and fit within the remaining bytes. end then
        // bounds both ANSI reads inside the block.
        if (!Read(bytes, at, info) || info.LinkInfoSize < sizeof(LinkInfoHeader) ||
            bytes.size() - at < info.LinkInfoSize)
            return false;
        std::size_t end = at + info.LinkInfoSize;
        if (info.LinkInfoFlags & VolumeIDAndLocalBasePath)
        {
            std::string base, suffix;
            if (!ReadAnsi(bytes, at + info.LocalBasePathOffset, end, base) ||
                !ReadAnsi(bytes, at + info.CommonPathSuffixOffset, end, suffix))
                return false;
            // BuildShellLink's empty suffix makes this equal to the stored base path.
            link.m_sTarget = base + suffix;
            VolumeIDHeader volume;
            // The serial is optional. A failed read leaves it 0 instead of rejecting the link.
            if (Read(bytes, at + info.VolumeIDOffset, volume))
                link.m_dwVolumeSerial = volume.DriveSerialNumber;
        }
        at = end;
    }
    bool unicode = (header.LinkFlags & IsUnicode) != 0;
    if ((header.LinkFlags & HasName) && !ReadString(bytes, at, unicode, link.m_sDescription))
        return false;
    std::string relative;
    if ((header.LinkFlags & HasRelativePath) && !ReadString(bytes, at, unicode, relative))
        return false;
    // A target from LinkInfo takes precedence. The relative path is used only when LinkInfo
    // supplied none.
    if (link.m_sTarget.empty())
        link.m_sTarget = relative;
    if ((header.LinkFlags & HasWorkingDir) && !ReadString(bytes, at, unicode, link.m_sWorkingDirectory))
        return false;
    if ((header.LinkFlags & HasArguments) && !ReadString(bytes, at, unicode, link.m_sArguments))
        return false;
    if ((header.LinkFlags & HasIconLocation) && !ReadString(bytes, at, unicode, link.m_sIconLocation))
        return false;
    return true;
}

} // namespace platform
