// libFuzzer target: compiles arbitrary text as a script. Every input must end
// in a program or a reported error: no crash, no hang, no unbounded memory.
// Inputs that include files are skipped so the fuzzer never reads the disk.

#include "script/compiler/Compiler.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (upper.find("INCLUDE") != std::string::npos)
    {
        return 0;
    }
    script::Compiler compiler;
    compiler.SetEcho(false);
    auto program = compiler.CompileText(text);
    if (program)
    {
        // A continue compile against the result exercises mode 1 too.
        compiler.CompileContinue(*program, text);
    }
    return 0;
}
