#pragma once
// Runs a script with plain dispatch and with fused sequences, for tests that
// compare the two.
#include "script/compiler/Error.h"
#include "script/vm/CWebDriver.h"
#include "script/vm/DecodedCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vmtest {

// Runs the program with plain dispatch (outputs[0]) and fused (outputs[1]),
// each run ending "Ok.", and notes every handler the decoder chose for it.
inline void RunBothWays(const std::string& source, std::string outputs[2], std::set<vm::Handler>& used)
{
    for (int fused = 0; fused < 2; ++fused)
    {
        script::SetMessageSink(nullptr);
        vm::CWebDriver engine;
        engine.Init(nullptr, nullptr, 0);
        engine.Host().text = [&](std::string_view t) { outputs[fused] += t; };
        engine.GetInterpreter().SetFusion(fused == 1);
        ASSERT_EQ(engine.CompileText(source), 1) << engine.CompileErrorText() << "\n" << source;
        if (fused == 1)
        {
            vm::DecodedCode code;
            code.Decode(engine.Program()->Image());
            for (uint32_t w = 0; w < code.WordCount(); ++w)
                used.insert(code.begin()[w].handler);
        }
        engine.Run();
        EXPECT_EQ(engine.StatusText(), "Ok.") << (fused ? "fused" : "plain");
    }
}

} // namespace vmtest
