#pragma once

#include "platform/Display.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/RegistryEntry.h"
#include "toolkit/windows/WindowManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace toolkit::testing {

// An application on a user-interface thread of its own, as a program's start-up makes it:
// the thread makes the application and (by default) its first window, then runs the
// message loop; the test body plays the worker.
class ApplicationTest : public ::testing::Test
{
protected:
    static constexpr int kX = 100, kY = 80, kWidth = 400, kHeight = 300;

    // What the user-interface thread does before its message loop.
    std::function<void(ToolkitApplication&)> m_startUp = [this](ToolkitApplication& application) {
        m_pFirst = application.CreateWindow(kX, kY, kWidth, kHeight, "Main", "");
    };

    void SetUp() override
    {
        platform::SelectPresenter(platform::PresenterKind::Headless);
        ASSERT_FALSE(ToolkitApplication::FirstWindowMade()) << "an earlier application left it made";
    }

    void Start()
    {
        std::promise<void> ready;
        m_uiThread = std::thread([this, &ready] {
            m_pApplication = std::make_unique<ToolkitApplication>();
            m_dwUiThreadId = platform::GetCurrentThreadId();
            m_startUp(*m_pApplication);
            ready.set_value();
            platform::MSG message{};
            while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
            {
                platform::TranslateMessage(&message);
                platform::DispatchMessageA(&message);
            }
            m_pApplication.reset();
        });
        ready.get_future().wait();
    }

    void TearDown() override
    {
        if (!m_uiThread.joinable())
            return;
        platform::PostThreadMessageA(m_dwUiThreadId, platform::WM_QUIT, 0, 0);
        m_uiThread.join();
        EXPECT_FALSE(ToolkitApplication::FirstWindowMade()) << "the next application starts over";
    }

    ToolkitApplication& Application() { return *m_pApplication; }
    WindowManager& Manager() { return m_pApplication->Manager(); }
    platform::HWND Handle(int id)
    {
        const RegistryEntry* entry = Manager().Lookup(id);
        return entry ? entry->m_hWnd : nullptr;
    }

    std::unique_ptr<ToolkitApplication> m_pApplication;
    std::unique_ptr<WindowObject> m_pFirst;
    std::thread m_uiThread;
    platform::DWORD m_dwUiThreadId = 0;
};

} // namespace toolkit::testing
