// Compiles any text as a script and runs it with an instruction budget. Every
// outcome is acceptable except a crash, a sanitizer report or a hang.
#include "script/compiler/Error.h"
#include "script/vm/CWebDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
    {
        return 0;
    }
    script::SetMessageSink(nullptr);
    vm::CWebDriver engine;
    if (engine.Init(nullptr, nullptr, 0) != 0)
    {
        return 0;
    }
    engine.Host().commandLine = {"fuzz.tes", "a"};
    engine.SetInstructionBudget(200000);
    engine.GetInterpreter().SetRequestHandOffMs(0);
    // No sleeping and no network: requests finish at once.
    auto nothing = [](vm::ThreadSlot&, vm::RequestState&) { return int32_t(0); };
    engine.Registry().SetRequestExecutor(vm::kRequestSleep, nothing);
    engine.Registry().SetRequestExecutor(vm::kRequestDownload, nothing);
    engine.Registry().Add(-805, "Web.DownloadFile", 512, [](vm::BuiltinCall&) {});
    std::string text(reinterpret_cast<const char*>(data), size);
    if (engine.CompileText(text))
    {
        engine.Run();
        engine.Execute("Writeln(\"again\");");
    }
    engine.Release();
    return 0;
}
