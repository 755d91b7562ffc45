// Fuzz target: the REGEDIT4 reader and the Shell Link reader on any bytes.
// A registry text, once written by us, reads back to the same text; a link
// that reads is written again and reads back to the same strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegistryFile.h"
#include "platform/ShellLinkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    platform::RegistryText first;
    first.Parse(text);
    std::string once = first.Serialize();
    platform::RegistryText second;
    second.Parse(once);
    if (second.Serialize() != once)
        __builtin_trap();

    std::vector<std::uint8_t> bytes(data, data + size);
    platform::ShellLinkData link;
    if (platform::ParseShellLink(bytes, link))
    {
        std::vector<std::uint8_t> rebuilt = platform::BuildShellLink(link);
        platform::ShellLinkData again;
        if (!rebuilt.empty() &&
            (!platform::ParseShellLink(rebuilt, again) || again.m_sTarget != link.m_sTarget ||
             again.m_sDescription != link.m_sDescription || again.m_sArguments != link.m_sArguments ||
             again.m_sWorkingDirectory != link.m_sWorkingDirectory ||
             again.m_sIconLocation != link.m_sIconLocation))
            __builtin_trap();
    }
    return 0;
}
