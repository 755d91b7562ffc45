// Markup text comes from programs, scripts and packages: any bytes must translate and
// print without a fault, and the translation never leaves its 1,001-byte buffer.
#include "FuzzWindowHost.h"

#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/Markup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    toolkit::WindowManager& manager = toolkit::fuzzing::Host();
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A buffer of exactly the window's size, on the heap, so that any write past it shows.
    auto buffer = std::make_unique<char[]>(toolkit::kTranslationBufferSize);
    toolkit::WindowSystem& system = manager.System();
    const toolkit::MarkupDescriptor markup = toolkit::TranslateMarkup(
        text.c_str(), buffer.get(), toolkit::kTranslationBufferSize, system.Colours(), system.Fonts());
    if (markup.m_pDraw == buffer.get() &&
        (markup.m_iDrawLength >= toolkit::kTranslationBufferSize || buffer[markup.m_iDrawLength] != '\0'))
        __builtin_trap();
    if (markup.m_pDraw != buffer.get() && markup.m_pDraw != text.c_str())
        __builtin_trap();

    toolkit::SetPenPosition(manager, 1, 0, 0);
    toolkit::Print(manager, 1, text.c_str());
    toolkit::Print(manager, 2, text.c_str(), true);
    return 0;
}
