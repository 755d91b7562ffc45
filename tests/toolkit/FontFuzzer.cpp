// Font specifications come from programs and scripts: any text must give a font or leave
// the window as it was, never a fault. Set font runs on a headless window, then the window
// prints with what it got.
#include "FuzzWindowHost.h"

#include "toolkit/controls/FontSpecification.h"
#include "toolkit/windows/Drawing.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    toolkit::WindowManager& manager = toolkit::fuzzing::Host();
    // An odd first byte asks for a define-only set.
    const bool defineOnly = size > 0 && (data[0] & 1);
    const std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);

    const toolkit::FontSpecification spec = toolkit::ParseFontSpecification(text.c_str());
    if (spec.m_sFacePart.size() > toolkit::FontSpecification::kMaxFacePart ||
        spec.m_sSetName.size() > toolkit::FontSpecification::kMaxSetName)
        __builtin_trap();

    int requested = -1;
    if (toolkit::SetFont(manager, 1, text.c_str(), defineOnly ? "FUZZSET" : nullptr, &requested) != 1)
        __builtin_trap();
    if (requested < 0 || requested > 3)
        __builtin_trap();
    toolkit::SetPenPosition(manager, 1, 0, 0);
    toolkit::Print(manager, 1, "Font {bold}test{/} {italic}gH{/}");
    return 0;
}
