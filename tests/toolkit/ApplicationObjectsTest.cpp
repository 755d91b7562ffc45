// The application objects: the first-window rule, window objects forwarding by id,
// formatted printing bounded by the object's buffer, buttons and the current window.

#include "ApplicationFixture.h"

#include "toolkit/app/ButtonObject.h"
#include "toolkit/app/CurrentWindow.h"
#include "toolkit/app/ListBoxObject.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"

#include "platform/Display.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/windows/RegistryEntry.h"
#include "toolkit/windows/TextWindow.h"
#include "toolkit/windows/TextWindowOperations.h"
#include "toolkit/windows/WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace toolkit {
namespace {

using namespace std::chrono_literals;
using testing::ApplicationTest;

TEST_F(ApplicationTest, FirstWindowIsTheFrameAndLaterOnesAreChildrenOfWindowOne)
{
    Start();
    ASSERT_NE(m_pFirst, nullptr);
    EXPECT_EQ(m_pFirst->Id(), 1);
    EXPECT_TRUE(ToolkitApplication::FirstWindowMade());
    ASSERT_NE(Manager().MainWindow(), nullptr) << "the frame's hidden main window";
    EXPECT_EQ(Manager().MainUserWindow(), Manager().LookupUserWindow(1));
    EXPECT_EQ(Manager().CurrentWindow(), 1);
    EXPECT_EQ(m_pFirst->WindowHandle(), Handle(1));

    // Later windows, asked for by the worker, belong to window 1.
    auto second = Application().CreateWindow(10, 20, 120, 90, "Second", "");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Id(), 2);
    EXPECT_EQ(Manager().Lookup(2)->m_pOwner, Manager().LookupUserWindow(1));
    EXPECT_EQ(platform::GetWindow(Handle(2), platform::GW_OWNER), Handle(1));
    EXPECT_EQ(Manager().MainUserWindow(), Manager().LookupUserWindow(1)) << "still the first window";

    // A window object's child windows belong to it.
    auto child = second->CreateChildWindow(5, 5, 50, 40, "Child", "child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Id(), 3);
    EXPECT_EQ(Manager().Lookup(3)->m_pOwner, Manager().LookupUserWindow(2));
    EXPECT_EQ(platform::GetParent(Handle(3)), Handle(2));
    EXPECT_EQ(Manager().LookupUserWindow(3)->m_iDrawingMode.load(), DrawingMode::FollowFocus);
}

TEST_F(ApplicationTest, FirstWindowIsTheFrameWhateverTheParentAndWorkersWaitForIt)
{
    // Two workers ask for windows at once before the frame exists: they wait for the
    // frame and get ordinary windows of window 1, never a frame of their own.
    std::future<std::unique_ptr<WindowObject>> early[2];
    std::unique_ptr<WindowObject> asChild;
    m_startUp = [&](ToolkitApplication& application) {
        for (auto& worker : early)
            worker = std::async(std::launch::async, [&application] {
                return application.CreateWindow(30, 30, 100, 60, "Early", "");
            });
        std::this_thread::sleep_for(50ms); // most likely the workers wait by now
        // The first window asked for as a child of a window that does not exist yet.
        asChild =
            ToolkitApplication::MakeWindow(application.Manager(), 7, kX, kY, kWidth, kHeight, "Main", "");
    };
    Start();
    ASSERT_NE(asChild, nullptr);
    EXPECT_EQ(asChild->Id(), 1);
    EXPECT_EQ(Manager().MainUserWindow(), Manager().LookupUserWindow(1));
    std::set<int> ids;
    for (auto& worker : early)
    {
        ASSERT_EQ(worker.wait_for(10s), std::future_status::ready);
        const auto window = worker.get();
        ASSERT_NE(window, nullptr);
        ids.insert(window->Id());
        EXPECT_EQ(Manager().Lookup(window->Id())->m_pOwner, Manager().LookupUserWindow(1));
    }
    EXPECT_EQ(ids, (std::set<int>{2, 3}));
}

TEST_F(ApplicationTest, IdZeroGivesNull)
{
    Start();
    // Too large to make: the window system answers 0.
    EXPECT_EQ(Application().CreateWindow(0, 0, WindowManager::kMaxExtent + 1, 10, "Huge", ""), nullptr);
    auto second = Application().CreateWindow(10, 10, 100, 100, "Second", "");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Close(), 1);
    EXPECT_EQ(second->CreateChildWindow(0, 0, 10, 10, "x", "child"), nullptr) << "its parent is gone";
    EXPECT_EQ(second->AddButton(0, 0, 10, 10, "x", nullptr), nullptr);
    EXPECT_EQ(second->Print("x"), 0);
    EXPECT_EQ(second->PrintFormatted("%d", 1), 0);
    EXPECT_EQ(second->WindowHandle(), nullptr);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ApplicationTest, PrintFormattedReachesTheWindowAndIsCutAtTheBuffer)
{
    Start();
    auto text = m_pFirst->CreateChildWindow(10, 10, 300, 200, "Log", "child textonly");
    ASSERT_NE(text, nullptr);
    TextWindow* ring = FindTextWindow(Manager(), text->Id());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(text->PrintFormatted("%s has %d lines, %.1f%%\n", "ring", 3, 99.5), 1);
    EXPECT_EQ(ring->LineText(1), "ring has 3 lines, 99.5%");

    // A formatted text longer than the buffer is cut at its end: the log holds the markup
    // as printed, so it shows exactly what was formatted.
    char pattern[] = "/tmp/qv_app_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern, log = folder / "print.log";
    ASSERT_EQ(TextWindowOpenLog(Manager(), text->Id(), log.c_str()), 1);
    const std::string huge(WindowObject::kFormatBufferSize + 5000, 'x');
    EXPECT_EQ(text->PrintFormatted("%s%s", huge.c_str(), "END"), 1);
    EXPECT_EQ(text->PrintFormatted("after %d\n", 1), 1);
    ASSERT_EQ(TextWindowCloseLog(Manager(), text->Id()), 1);
    const std::string written = ReadAll(log);
    std::filesystem::remove_all(folder);
    const std::string cut(WindowObject::kFormatBufferSize - 1, 'x');
    EXPECT_NE(written.find(cut + "\r\nafter 1\n\r\n"), std::string::npos);
    EXPECT_EQ(written.find(cut + "x"), std::string::npos);
    EXPECT_EQ(written.find("END"), std::string::npos);
    // Too long for a line of the ring: it stored nothing, the next print did.
    EXPECT_EQ(ring->LineText(1), "after 1");
    EXPECT_EQ(ring->LineText(2), "ring has 3 lines, 99.5%");

    // An ordinary window: the text is drawn at the pen, which moves on.
    UserWindow* first = Manager().LookupUserWindow(1);
    ASSERT_EQ(m_pFirst->SetPenPosition(0, 0), 1);
    EXPECT_EQ(m_pFirst->PrintFormatted("%05d", 42), 1);
    EXPECT_GT(first->m_iPenX, 0);
    EXPECT_EQ(first->m_iPenY, 0);
}

TEST_F(ApplicationTest, CallsForwardAndAnswerWhatTheOperationAnswers)
{
    Start();
    auto button = m_pFirst->AddButton(30, 40, -10, -6, "Next", "name=Next");
    ASSERT_NE(button, nullptr);
    const RegistryEntry* entry = Manager().Lookup(button->Id());
    ASSERT_EQ(entry->m_iKind, ObjectKind::Button);
    EXPECT_EQ(m_pFirst->LastControlRight(), 30 + entry->m_iWidth);
    EXPECT_EQ(m_pFirst->LastControlBottom(), 40 + entry->m_iHeight);
    EXPECT_EQ(m_pFirst->LastControlWidth(), entry->m_iWidth);
    EXPECT_EQ(button->WasPressed(), 0);
    ASSERT_EQ(Manager().PressButton(button->Id()), 1);
    EXPECT_EQ(button->WasPressed(), 1);
    EXPECT_EQ(button->WasPressed(), 0) << "reading clears it";

    // The mouse, one coordinate per call.
    platform::POINT at{70, 150};
    platform::ClientToScreen(Handle(1), &at);
    platform::InjectMouseMove(at.x, at.y);
    for (int i = 0; i < 500 && m_pFirst->MouseX() != 70; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(m_pFirst->MouseX(), 70);
    EXPECT_EQ(m_pFirst->MouseY(), 150);

    // Run on the user-interface thread: through window 1, with the object first.
    struct Seen
    {
        void* object = nullptr;
        std::thread::id thread;
    } seen;
    auto second = Application().CreateWindow(10, 10, 100, 100, "Second", "");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->RunOnUserInterfaceThread(
                  [](void* object, void* data) {
                      static_cast<Seen*>(data)->object = object;
                      static_cast<Seen*>(data)->thread = std::this_thread::get_id();
                  },
                  &seen),
              0);
    EXPECT_EQ(seen.object, second.get());
    EXPECT_EQ(seen.thread, m_uiThread.get_id());

    EXPECT_EQ(second->DrawingContext(), Manager().DrawingContext(second->Id()));
    EXPECT_NE(second->DrawingContext(), nullptr);
    EXPECT_EQ(second->AlwaysOffScreen(), 1);
    EXPECT_EQ(Manager().LookupUserWindow(second->Id())->m_iDrawingMode.load(), DrawingMode::AlwaysOffScreen);
    EXPECT_EQ(second->Hide(), 1);
    EXPECT_FALSE(platform::IsWindowVisible(second->WindowHandle()));
    EXPECT_EQ(second->Show(), 1);
    EXPECT_TRUE(platform::IsWindowVisible(second->WindowHandle()));
    EXPECT_EQ(second->SetBackgroundColour(0x00FF00), 1);
    EXPECT_EQ(Manager().LookupUserWindow(second->Id())->m_rgbBackground.load(), 0x00FF00u);

    // A close callback runs when the window is closed.
    struct Closed
    {
        std::atomic<int> calls{0};
    } closed;
    EXPECT_EQ(second->SetCloseCallback([](void* data) { ++static_cast<Closed*>(data)->calls; }, &closed), 1);
    EXPECT_EQ(second->Close(), 1);
    EXPECT_EQ(closed.calls.load(), 1);
    EXPECT_EQ(second->Show(), 0) << "closed";
}

TEST_F(ApplicationTest, ListBoxesAndTheirPanes)
{
    Start();
    // The application's list boxes go into window 1, a window object's into its window.
    auto list = Application().AddListBox(10, 10, 150, 100, "sunken");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Manager().Lookup(list->Id())->m_iKind, ObjectKind::ListBox);
    EXPECT_EQ(Manager().Lookup(list->Id())->m_pOwner, Manager().LookupUserWindow(1));
    EXPECT_EQ(m_pFirst->LastControlRight(), 160);
    auto second = Application().CreateWindow(10, 10, 200, 150, "Second", "");
    ASSERT_NE(second, nullptr);
    auto inSecond = second->AddListBox(5, 5, 100, 80, "");
    ASSERT_NE(inSecond, nullptr);
    EXPECT_EQ(Manager().Lookup(inSecond->Id())->m_pOwner, Manager().LookupUserWindow(second->Id()));

    // Attaching a pane: it is drawn off-screen from now on.
    auto pane = m_pFirst->CreateChildWindow(200, 10, 150, 100, "Pane", "child");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(list->AttachWindow(*pane), 1);
    EXPECT_EQ(Manager().LookupUserWindow(pane->Id())->m_iDrawingMode.load(), DrawingMode::AlwaysOffScreen);

    // Nothing for windows that are gone.
    ASSERT_EQ(second->Close(), 1);
    EXPECT_EQ(second->AddListBox(5, 5, 100, 80, ""), nullptr);
    EXPECT_EQ(list->AttachWindow(*second), 0);
}

TEST_F(ApplicationTest, CurrentWindowCalls)
{
    Start();
    EXPECT_EQ(CurrentWindow::FirstWindowHandle(), Handle(1));
    UserWindow* first = Manager().LookupUserWindow(1);
    EXPECT_EQ(CurrentWindow::SetTextBackgroundMode(1), 1);
    EXPECT_EQ(CurrentWindow::Clear(), 1);
    const int before = first->m_iPenY;
    EXPECT_EQ(CurrentWindow::PrintLine("one line"), 1);
    EXPECT_GT(first->m_iPenY, before) << "the newline moved the pen down";
    EXPECT_EQ(first->m_iPenX, 0);
    EXPECT_EQ(CurrentWindow::Print("more"), 1);
    EXPECT_GT(first->m_iPenX, 0);
    EXPECT_EQ(CurrentWindow::SetFont("Arial,30"), 1);

    // Into a text window when that is current.
    auto text = m_pFirst->CreateChildWindow(10, 10, 200, 100, "Text", "child textonly");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(Manager().SetCurrentWindow(text->Id()), 1);
    EXPECT_EQ(CurrentWindow::PrintLine("into the ring"), 1);
    EXPECT_EQ(FindTextWindow(Manager(), text->Id())->LineText(1), "into the ring");
}

} // namespace
} // namespace toolkit
