/*
 * Gives script tests an engine wired to the drawing fixture's window manager. SetUp starts the
 * base fixture, sends the engine's message output into messages and its windowless text into text,
 * and points the user-interface host at the first window before attaching it. TearDown undoes
 * these steps in reverse order. Run and RunStatements compile and run scripts on the test thread.
 * At reads a pixel in the text area's coordinates, and ScreenShowsTarget compares a capture of the
 * screen with the window's drawing target.
 */
#include "ScriptUiFixture.h"

#include "script/compiler/Error.h"

#include <cstring>

namespace scriptuitest {

void ScriptUiFixture::SetUp()
{
    DrawingFixture::SetUp();
    script::SetMessageSink([this](std::string_view line) {
        messages += line;
        messages += '\n';
    });
    ASSERT_EQ(engine.Init(nullptr, nullptr, 0), 0);
    engine.Compiler().SetEcho(false); // the message output holds only what scripts send
    engine.Host().text = [this](std::string_view s) { text += s; };
    // Both fields are set before AttachUi hands ui to the engine.
    ui.manager = m_pManager.get();
    ui.hostWindow = m_iFirstId;
    scriptui::AttachUi(engine, ui);
}

void ScriptUiFixture::TearDown()
{
    // The engine is released while the message sink and the base fixture's manager are still in
    // place.
    engine.Release();
    script::SetMessageSink(nullptr);
    DrawingFixture::TearDown();
}

std::string ScriptUiFixture::Run(const std::string& script)
{
    if (!engine.CompileText(script))
    {
        ADD_FAILURE() << "does not compile: " << engine.CompileErrorText() << "\n" << script;
        return "compile error";
    }
    // Cleared only after a successful compile, so messages holds only what this run sent.
    messages.clear();
    engine.Run();
    return engine.StatusText();
}

std::string ScriptUiFixture::RunStatements(const std::string& statements, const std::string& globals)
{
    return Run(globals + "\nBegin\n" + statements + "\nEnd;\n");
}

toolkit::ColourRef ScriptUiFixture::At(int x, int y)
{
    const toolkit::UserWindow& window = Object(m_iFirstId);
    return Pixel(m_iFirstId, x + window.m_rcTextArea.left, y + window.m_rcTextArea.top);
}

bool ScriptUiFixture::ScreenShowsTarget(int id)
{
    platform::HWND window = Handle(id);
    platform::RECT frame{};
    platform::GetWindowRect(window, &frame);
    platform::POINT client{0, 0};
    platform::ClientToScreen(window, &client);
    int width = 0, height = 0;
    std::string shown;
    if (!platform::CaptureWindow(window, &width, &height, &shown))
        return false;
    int clientWidth = 0;
    const std::vector<toolkit::ColourRef> target = Picture(id, &clientWidth);
    const int clientHeight = static_cast<int>(target.size()) / clientWidth;
    for (int y = 0; y < clientHeight; ++y)
        for (int x = 0; x < clientWidth; ++x)
        {
            // Offsets the client origin from the frame's top-left corner to index the capture.
            const std::size_t at =
                static_cast<std::size_t>(client.y - frame.top + y) * width + (client.x - frame.left + x);
            std::uint32_t rgb = 0;
            std::memcpy(&rgb, shown.data() + at * 4, 4);
            const toolkit::ColourRef shownColour =
                ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
            if (shownColour != target[static_cast<std::size_t>(y) * clientWidth + x])
                return false;
        }
    return true;
}

} // namespace scriptuitest
