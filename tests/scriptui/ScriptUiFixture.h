#pragma once
// A window manager on its own user-interface thread (tests/toolkit's fixture),
// an engine whose user-interface built-ins draw through it, and the test body
// as the worker thread that runs scripts.

#include "tests/toolkit/DrawingFixture.h"

#include "script/ui/UiHost.h"
#include "script/vm/CWebDriver.h"

#include <string>

namespace scriptuitest {

class ScriptUiFixture : public toolkit::testing::DrawingFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles and runs the script on this thread; the run's status text
    // ("Ok." when it ended well). A script that does not compile fails the test.
    std::string Run(const std::string& script);
    // The same for statements: "Begin <statements> End;" with the given globals.
    std::string RunStatements(const std::string& statements, const std::string& globals = "");

    // A pixel of the first window, in the coordinates scripts use (the text area's).
    toolkit::ColourRef At(int x, int y);
    // Whether the screen shows the window's client area as its drawing target holds it.
    bool ScreenShowsTarget(int id);

    vm::CWebDriver engine;
    scriptui::UiHost ui;
    std::string text;     // Write/Writeln with no window
    std::string messages; // the engine's message output
};

} // namespace scriptuitest
