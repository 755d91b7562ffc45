// Option strings come from programs and scripts: any bytes must parse without a fault.
#include "toolkit/controls/Options.h"
#include "toolkit/windows/ScrollBarOptions.h"
#include "toolkit/windows/WindowOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Splits the input with split = data[0] % size. For size 10 and data[0] = 23, split is 3: the
// keyword is bytes 1 and 2, and the options are bytes 3 to 9.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte splits the input into a keyword and an option string.
    const std::size_t split = size ? data[0] % (size) : 0;
    // A split of 0 or 1 gives an empty keyword. The length constructors keep embedded zero bytes,
    // but each parser reads through c_str() and stops at the first one.
    const std::string keyword(reinterpret_cast<const char*>(data) + (size ? 1 : 0), split ? split - 1 : 0);
    const std::string options(reinterpret_cast<const char*>(data) + split, size - split);

    // A result may point at the terminating zero but never past it; each check traps on a pointer
    // out of range or a number outside its limits.
    const char* found = toolkit::FindOption(options.c_str(), keyword.c_str());
    if (found && (found < options.c_str() || found > options.c_str() + options.size()))
        __builtin_trap();
    const char* skipped = toolkit::SkipBlanks(options.c_str());
    if (skipped > options.c_str() + options.size())
        __builtin_trap();
    if (auto name = toolkit::ControlName(options.c_str());
        name && name->size() > toolkit::kMaxControlNameLength)
        __builtin_trap();
    const auto transparent = toolkit::ParseTransparentOption(options.c_str());
    if (transparent.m_iFaceAlpha &&
        (*transparent.m_iFaceAlpha < 0 || *transparent.m_iFaceAlpha > toolkit::kMaxOptionNumber))
        __builtin_trap();
    const auto window = toolkit::WindowOptions::Parse(options.c_str());
    if (window.m_iTransparencyA < 0 || window.m_iTransparencyB < 0)
        __builtin_trap();
    // Only has to return without a fault; its result is not checked.
    toolkit::ScrollBarOptions::Parse(options.c_str());
    return 0;
}
