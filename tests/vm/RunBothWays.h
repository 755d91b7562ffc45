#pragma once
// Runs a script with plain dispatch and with fused sequences, for tests that
// compare the two.
#include "script/compiler/Error.h"
#include "script/vm/CWebDriver.h"
#include "script/vm/DecodedCode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

namespace vmtest {

// Runs the program once, plain (fused = false) or with fused sequences,
// adding its text output to output; answers the engine's status text.
inline std::string RunOnce(const std::string& source, bool fused, std::string& output)
{
    script::SetMessageSink(nullptr);
    vm::CWebDriver engine;
    engine.Init(nullptr, nullptr, 0);
    engine.Host().text = [&](std::string_view t) { output += t; };
    engine.GetInterpreter().SetFusion(fused);
    if (engine.CompileText(source) != 1)
    {
        ADD_FAILURE() << engine.CompileErrorText() << "\n" << source;
        return "not compiled";
    }
    engine.Run();
    return engine.StatusText();
}

// Runs the program with plain dispatch (outputs[0]) and fused (outputs[1]),
// each run ending "Ok." with the same output, and notes every handler the
// decoder chose for it.
inline void RunBothWays(const std::string& source, std::string outputs[2], std::set<vm::Handler>& used)
{
    for (int fused = 0; fused < 2; ++fused)
        EXPECT_EQ(RunOnce(source, fused == 1, outputs[fused]), "Ok.") << (fused ? "fused" : "plain");
    EXPECT_EQ(outputs[0], outputs[1]) << "plain and fused runs differ";
    script::SetMessageSink(nullptr);
    vm::CWebDriver engine;
    engine.Init(nullptr, nullptr, 0);
    ASSERT_EQ(engine.CompileText(source), 1);
    vm::DecodedCode code;
    code.Decode(engine.Program()->Image());
    for (uint32_t w = 0; w < code.WordCount(); ++w)
        used.insert(code.begin()[w].handler);
}

// Expects the decoder to have chosen each of `handlers` for the program.
inline void ExpectChosen(const std::set<vm::Handler>& used, std::initializer_list<vm::Handler> handlers)
{
    for (vm::Handler h : handlers)
        EXPECT_TRUE(used.count(h)) << "fused handler " << int(h) << " not chosen";
}

} // namespace vmtest
