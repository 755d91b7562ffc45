#pragma once

#include "platform/Display.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/windows/WindowManager.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace toolkit::testing {

// Runs a window manager on a user-interface thread of its own, with its main window
// and first user window open, while the test body plays the worker thread that asks
// for windows, as the programs do.
class UiThreadFixture : public ::testing::Test
{
protected:
    static constexpr int kFrameX = 100, kFrameY = 80, kFrameWidth = 400, kFrameHeight = 300;

    void SetUp() override
    {
        platform::SelectPresenter(platform::PresenterKind::Headless);
        std::promise<void> ready;
        m_uiThread = std::thread([this, &ready] {
            m_pManager = std::make_unique<WindowManager>();
            m_iFirstId = m_pManager->OpenFrame(kFrameX, kFrameY, kFrameWidth, kFrameHeight, "Main", "");
            m_dwUiThreadId = platform::GetCurrentThreadId();
            ready.set_value();
            platform::MSG message{};
            while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
            {
                platform::TranslateMessage(&message);
                platform::DispatchMessageA(&message);
            }
            m_pManager.reset();
        });
        ready.get_future().wait();
    }

    void TearDown() override
    {
        if (!m_uiThread.joinable())
            return; // the test ended the program itself
        platform::PostThreadMessageA(m_dwUiThreadId, platform::WM_QUIT, 0, 0);
        m_uiThread.join();
    }

    WindowManager& Manager() { return *m_pManager; }

    platform::HWND Handle(int id)
    {
        RegistryEntry* entry = Manager().Lookup(id);
        return entry ? entry->m_hWnd : nullptr;
    }

    std::unique_ptr<WindowManager> m_pManager;
    std::thread m_uiThread;
    platform::DWORD m_dwUiThreadId = 0;
    int m_iFirstId = 0;
};

} // namespace toolkit::testing
