// Scripts that make windows and controls and wait for the user: buttons
// pressed by injected clicks, the mouse, dialogs, information windows, scroll
// bars, menus and the buffering calls.

#include "ScriptUiFixture.h"

#include "platform/Display.h"
#include "script/ui/InputDialog.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace scriptuitest {
namespace {

using namespace std::chrono_literals;

// Fixture for tests in which a script runs on a worker thread and blocks until the test does
// something on screen, such as clicking a control or pressing a dialog button.
class ControlScriptTest : public ScriptUiFixture
{
protected:
    // The oldest live object of the kind made after `after`, waiting up to a few
    // seconds for a script on another thread to make it.
    int WaitForObject(toolkit::ObjectKind kind, int after = 0)
    {
        // The loop makes up to 500 passes with a 10 ms sleep between them, so a caller waits about
        // five seconds at most before getting 0.
        for (int i = 0; i < 500; ++i)
        {
            // The `!found` guard keeps the first match in registry order, so later matches in the
            // same pass cannot overwrite it.
            int found = 0;
            // A matching entry must be alive, of the asked kind, have an id above `after` and
            // already have a window handle. An entry that is registered but has no window yet is
            // passed over until a later pass.
            for (toolkit::RegistryEntry* e = Manager().Registry().First(); e;
                 e = toolkit::ObjectRegistry::Next(*e))
                if (!found && e->IsAlive() && e->m_iKind == kind && e->Id() > after && e->m_hWnd)
                    found = e->Id();
            if (found)
                return found;
            std::this_thread::sleep_for(10ms);
        }
        // 0 means nothing turned up in time; every caller asserts on it before using the id.
        return 0;
    }

    // The screen point in the middle of a control of the first window.
    platform::POINT Middle(int id)
    {
        // The id must name a live entry with an owner. The result of the lookup is used without a
        // null check.
        toolkit::RegistryEntry* entry = Manager().Lookup(id);
        // The centre is taken in the owner's client coordinates. For example, a control at (20,
        // 20) that is 90 by 30 gives (65, 35).
        platform::POINT point{entry->m_iX + entry->m_iWidth / 2, entry->m_iY + entry->m_iHeight / 2};
        // `InjectClick` takes screen positions, so the client point of the owning window is
        // converted to the screen.
        platform::ClientToScreen(entry->m_pOwner->m_hWnd, &point);
        return point;
    }
};

// The script makes a button and waits for it, sleeping between looks; a click
// injected on the screen presses it and the script goes on.
TEST_F(ControlScriptTest, AButtonPressedByAClickWakesTheScriptWaitingForIt)
{
    std::string status;
    // The script loops in `xSleep` until its button is clicked, so it has to run off the test
    // thread, which injects the click.
    std::thread worker([&] {
        status = RunStatements(R"(
            b := CreateButton(20, 20, 90, 30, "Go");
            w := Button.GetWidth(b);
            repeat xSleep(10); until Window.MouseClicked(b) == 1;
            WriteStatus("pressed " + w);
        )",
                               "var b, w : Integer;");
    });
    const int button = WaitForObject(toolkit::ObjectKind::Button);
    ASSERT_NE(button, 0);
    // This short pause lets the script reach its waiting loop. The check that follows shows it has
    // not gone past the loop by itself.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(messages.find("pressed"), std::string::npos) << "the script waits";
    const platform::POINT at = Middle(button);
    platform::InjectClick(at.x, at.y);
    // The join returns only after the script saw the click. A click that missed the button would
    // leave this waiting forever.
    worker.join();
    EXPECT_EQ(status, "Ok.");
    // "pressed 90" shows that `Button.GetWidth` answered the 90 given to `CreateButton`.
    EXPECT_NE(messages.find("pressed 90"), std::string::npos) << messages;
}

TEST_F(ControlScriptTest, MousePositionAndClicksOfTheCurrentWindow)
{
    // The point (40, 30) is in the first window's client coordinates. The script should report the
    // same numbers back.
    platform::POINT at{40, 30};
    platform::ClientToScreen(Handle(m_iFirstId), &at);
    platform::InjectMouseMove(at.x, at.y);
    platform::InjectClick(at.x, at.y);
    // Let the user-interface thread take the input in.
    Manager().RunOnUiThread([] {});
    ASSERT_EQ(RunStatements(R"(
        seen := GetMousePos(x, y);
        c := MouseClicked();
        c2 := MouseClicked();
        WriteStatus("at " + x + "," + y + " seen " + seen + " clicked " + c + c2);
        mt();
    )",
                            "var x, y, seen, c, c2 : Integer;"),
              "Ok.");
    // "clicked 10" is `c` = 1 followed by `c2` = 0. The first `MouseClicked` reports the click and
    // the second one finds none.
    EXPECT_NE(messages.find("at 40,30 seen 1 clicked 10"), std::string::npos) << messages;
    // `mt()` writes a line with the current window and the mouse position it recorded.
    EXPECT_NE(messages.find("mt: window 1 mouse seen at (40, 30)"), std::string::npos) << messages;
}

TEST_F(ControlScriptTest, MessageBoxAnswersTheNameOfTheButton)
{
    // The variable is static so that the lambda, which captures nothing, can still write to it.
    static std::string shown;
    // The hook takes the place of the real message box and always answers OK. The script then sees
    // the button's name, "OK".
    ui.messageBox = [](platform::HWND, const char* text, const char* caption, platform::UINT) {
        shown = std::string(caption) + ": " + text;
        return platform::IDOK;
    };
    ASSERT_EQ(RunStatements("s := MessageBox(\"Saved.\", \"Notes\"); WriteStatus(\"answer \" + s);",
                            "var s : String;"),
              "Ok.");
    EXPECT_EQ(shown, "Notes: Saved.");
    EXPECT_NE(messages.find("answer OK"), std::string::npos) << messages;
}

TEST_F(ControlScriptTest, GetInputLineThroughTheHostsDialog)
{
    std::string seenTitle, seenPrompt, seenStart;
    // `answer` is captured by reference, so setting it to 0 further down changes what the hook
    // returns in the second run.
    int answer = 1;
    // `line` goes both ways: it arrives holding the script's String and whatever the hook leaves
    // in it is offered back.
    ui.inputLine = [&](const std::string& title, const std::string& prompt, std::string& line) {
        seenTitle = title;
        seenPrompt = prompt;
        seenStart = line;
        line = "typed text";
        return answer;
    };
    ASSERT_EQ(RunStatements(R"(
        s := "start";
        Dialog.SetParameters("Name please");
        r := Dialog.GetInputLine(s, "Your name:");
        WriteStatus("got " + r + " " + s);
    )",
                            "var s : String; r : Integer;"),
              "Ok.");
    EXPECT_EQ(seenTitle, "Name please");
    EXPECT_EQ(seenPrompt, "Your name:");
    EXPECT_EQ(seenStart, "start");
    EXPECT_NE(messages.find("got 1 typed text"), std::string::npos) << messages;
    // With 0 the hook reports Cancel, although it still writes "typed text" into the line.
    answer = 0;
    ASSERT_EQ(RunStatements(
                  "s := \"kept\"; r := Dialog.GetInputLine(s, \"?\"); WriteStatus(\"got \" + r + \" \" + s);",
                  "var s : String; r : Integer;"),
              "Ok.");
    // The script's String keeps "kept", so the edited line is dropped when the answer is 0.
    EXPECT_NE(messages.find("got 0 kept"), std::string::npos)
        << "Cancel leaves the String alone: " << messages;
}

// The toolkit dialog itself: the script waits in it until OK is pressed, and
// gets the edited line.
TEST_F(ControlScriptTest, TheInputDialogHandsBackTheEditedLine)
{
    std::string status;
    std::thread worker([&] {
        status = RunStatements(
            "s := \"abc\"; r := Dialog.GetInputLine(s, \"Type:\"); WriteStatus(\"got \" + r + \" \" + s);",
            "var s : String; r : Integer;");
    });
    // The first button made for the dialog is taken as OK and the next one after it as Cancel.
    // This relies on the order in which the toolkit creates them.
    const int ok = WaitForObject(toolkit::ObjectKind::Button);
    const int cancel = WaitForObject(toolkit::ObjectKind::Button, ok);
    ASSERT_NE(cancel, 0);
    // The dialog is found as the owner of its OK button.
    toolkit::RegistryEntry* dialog = Manager().Lookup(ok)->m_pOwner->m_pEntry;
    EXPECT_EQ(dialog->m_sTitle, "Input");
    // The edit control is changed on the user-interface thread, where the dialog's windows were
    // made.
    Manager().RunOnUiThread([&] {
        platform::HWND edit = platform::GetWindow(dialog->m_hWnd, platform::GW_CHILD);
        for (; edit; edit = platform::GetWindow(edit, platform::GW_HWNDNEXT))
        {
            // Class names longer than 15 characters are cut off, which is enough for comparing
            // against "Edit".
            char cls[16] = {};
            platform::GetClassNameA(edit, cls, sizeof cls);
            // Either spelling of the edit class is accepted.
            if (std::string(cls) == "Edit" || std::string(cls) == "edit")
                platform::SetWindowTextA(edit, "abc and more");
        }
    });
    ASSERT_EQ(Manager().PressButton(ok), 1);
    worker.join();
    EXPECT_EQ(status, "Ok.");
    EXPECT_NE(messages.find("got 1 abc and more"), std::string::npos) << messages;
    // After OK the dialog's entry is gone from the registry.
    EXPECT_EQ(Manager().Lookup(dialog->Id()), nullptr) << "the dialog is gone";
}

TEST_F(ControlScriptTest, InfoWindowShowsItsTextAndGoesAway)
{
    ASSERT_EQ(RunStatements(R"(
        h := InfoWindow("Status", "Working...");
        UpdateWindowText(h, "Done.");
        WriteStatus("info " + h);
    )",
                            "var h : Integer;"),
              "Ok.");
    const size_t at = messages.find("info ");
    ASSERT_NE(at, std::string::npos);
    // The id starts just after the 5 characters of "info ".
    const int id = std::stoi(messages.substr(at + 5));
    ASSERT_NE(Manager().LookupUserWindow(id), nullptr);
    EXPECT_EQ(Manager().Lookup(id)->m_sTitle, "Status");
    // The top-left 100 by 40 area of the information window must hold more than 10 counts of the
    // default text colour.
    EXPECT_GT(Count(id, platform::RECT{0, 0, 100, 40}, toolkit::kDefaultWindowText), 10) << "its text";
    // `KillWindow` is given the information window and also the first window, id 1.
    ASSERT_EQ(RunStatements("KillWindow(" + std::to_string(id) + "); KillWindow(1);"), "Ok.");
    EXPECT_EQ(Manager().LookupUserWindow(id), nullptr);
    EXPECT_NE(Manager().LookupUserWindow(1), nullptr) << "KillWindow closes only information windows";
}

TEST_F(ControlScriptTest, WindowsScrollBarsAndMenus)
{
    ASSERT_EQ(RunStatements(R"(
        w := Window.CreateWindow(1, 30, 40, 120, 80, "Second", "");
        Window.SetPos(w, 50, 60);
        Window.AdjustPos(w, 5, -10);
        x := Window.GetPosX(w); y := Window.GetPosY(w);
        cw := Window.GetWidth(w);
        Window.GetWindowSize(w, gw, gh);
        SetCurrentWindow(w);
        sw := GetWidth();
        ResetCurrentWindow();
        s := CreateScrollBar(0, 0, 100, 0, "horz bottom");
        ScrollBar.SetRange(s, 0, 10);
        ScrollBar.SetPos(s, 7);
        p := ScrollBar.GetPos(s);
        m := CreateMenu();
        a := Menu.AddItem(m, "File");
        v := Menu.Activate(m);
        if cw <> gw then FatalError("GetWindowSize"); if cw <> sw then FatalError("GetWidth");
        WriteStatus("pos " + x + "," + y + " size " + cw + " bar " + p + " menu " + a + v);
        ScrollBar.Close(s);
        Window.Hide(w);
    )",
                            "var w, x, y, cw, gw, gh, sw, s, p, m, a, v : Integer;"),
              "Ok.");
    // `SetPos` puts the window at (50, 60) and `AdjustPos` moves it by (5, -10), which gives
    // 55,50.
    EXPECT_NE(messages.find("pos 55,50 size "), std::string::npos) << messages;
    // "menu 11" is `a` = 1 followed by `v` = 1, right after the scroll bar position 7 set inside
    // the range 0 .. 10.
    EXPECT_NE(messages.find(" bar 7 menu 11"), std::string::npos) << messages;
    const size_t at = messages.find("size ");
    ASSERT_NE(at, std::string::npos);
    const int width = std::stoi(messages.substr(at + 5));
    // The parsed width must be the client width: more than 100 and no more than 120.
    EXPECT_GT(width, 100) << "the client width, inside the 120-pixel frame";
    EXPECT_LE(width, 120);
}

TEST_F(ControlScriptTest, BufferingCallsSetTheDrawingMode)
{
    struct Case
    {
        const char* call;
        toolkit::DrawingMode mode;
    };
    const Case cases[] = {
        {"AlwaysBuffer()", toolkit::DrawingMode::AlwaysOffScreen},
        {"DontBuffer()", toolkit::DrawingMode::AlwaysScreen},
        {"AutoBuffer()", toolkit::DrawingMode::FollowFocus},
        {"Window.AlwaysBuffer(1)", toolkit::DrawingMode::AlwaysOffScreen},
        {"Window.AutoBuffer(1)", toolkit::DrawingMode::FollowFocus},
    };
    // Each call must answer 1, or the script stops with `FatalError`. Each call must also leave
    // its mode on the first window; `Window.*(1)` targets id 1.
    for (const Case& c : cases)
    {
        ASSERT_EQ(RunStatements(std::string("r := ") + c.call + "; if r <> 1 then FatalError(\"answer\");",
                                "var r : Integer;"),
                  "Ok.")
            << c.call;
        EXPECT_EQ(Object(m_iFirstId).m_iDrawingMode.load(), c.mode) << c.call;
    }
    // `DontUpdate` clears the first window's visible flag.
    ASSERT_EQ(RunStatements("DontUpdate();"), "Ok.");
    EXPECT_FALSE(Object(m_iFirstId).m_bVisible.load());
    // `AutoUpdate` followed by `Update` sets the visible flag again.
    ASSERT_EQ(RunStatements("AutoUpdate(); Update();"), "Ok.");
    EXPECT_TRUE(Object(m_iFirstId).m_bVisible.load());
}

} // namespace
} // namespace scriptuitest
