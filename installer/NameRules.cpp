/*
 * Checks the names a package supplies against the host's file-name rules and derives shortcut
 * names. IsPlainName applies cheap length and character tests first and calls IsDeviceName last.
 * LinkName cuts a target name at its first dot.
 */
#include "installer/NameRules.h"

#include <cctype>

namespace installer {

namespace {

bool IsDeviceName(std::string_view name)
{
    // The part before the first dot is compared with trailing spaces removed and case folded, so
    // "con .txt" matches CON.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    std::string upper;
    for (char c : base)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : kDevices)
        if (upper == device)
            return true;
    // Exactly one digit from 1 to 9 qualifies, so "COM1.log" is a device name but "COM0" and
    // "COM10" are not.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

} // namespace

bool IsPlainName(std::string_view name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too.
    if (name.empty() || name.size() > kMaxNameLength || name == "." ||
        name.find("..") != std::string_view::npos)
        return false;
    for (char c : name)
    {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 upward pass this test.
        if (u < 0x20 || u == 0x7F)
            return false;
        switch (c)
        {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return !IsDeviceName(name);
}

std::string LinkName(std::string_view targetName)
{
    return std::string(targetName.substr(0, targetName.find('.')));
}

} // namespace installer
