// Every user-interface signature of the library has a handler that removes
// exactly the bytes its arguments take; and nothing else of the library is
// taken over except Write and Writeln.

#include "script/compiler/BuiltinTable.h"
#include "script/ui/UiHost.h"
#include "script/vm/BuiltinRegistry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

uint32_t ArgumentBytes(const std::string& signature)
{
    const size_t open = signature.find('('), close = signature.find(')');
    const std::string params = signature.substr(open + 1, close - open - 1);
    uint32_t bytes = 0;
    size_t start = 0;
    while (params.find_first_not_of(' ', start) != std::string::npos)
    {
        const size_t comma = params.find(',', start);
        std::string type;
        for (char ch : params.substr(start, comma == std::string::npos ? std::string::npos : comma - start))
            if (!std::isspace(uint8_t(ch)))
                type += char(std::tolower(uint8_t(ch)));
        bytes += type == "string" ? 256 : 4; // a String by value; every other argument is a word
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return bytes;
}

TEST(ScriptUiRegistration, EveryUserInterfaceSignatureHasAHandlerOfItsArgumentBytes)
{
    vm::BuiltinRegistry registry;
    scriptui::UiHost ui; // no window system: registering touches none
    scriptui::RegisterUiBuiltins(registry, ui);
    int checked = 0;
    for (size_t i = 0; i < script::kBuiltinCount; ++i)
    {
        const script::BuiltinSignature& sig = script::kBuiltinTable[i];
        const bool userInterface = sig.number <= -3000 && sig.number >= -3136;
        const vm::BuiltinRegistry::Entry* entry = registry.find(sig.number);
        if (!userInterface)
        {
            // Outside the range only Write, Writeln (into the current window) and
            // KeyPressed (the window's key buffer) are taken over by a window host.
            EXPECT_TRUE(!entry || sig.number == -2 || sig.number == -13 || sig.number == -514)
                << sig.signature;
            continue;
        }
        ASSERT_NE(entry, nullptr) << sig.signature;
        EXPECT_EQ(entry->argBytes, ArgumentBytes(sig.signature)) << sig.signature;
        ++checked;
    }
    EXPECT_EQ(checked, 126) << "every signature numbered -3000 .. -3136";
}

} // namespace
