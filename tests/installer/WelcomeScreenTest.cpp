// The welcome screen in this process, on the headless display, with the test
// body as the user: a worker runs the screen as the install worker does, and
// the clicks are injected while the worker is held in its wait.

#include "installer/WelcomeScreen.h"
#include "tests/installer/InstallerTestSupport.h"
#include "tests/package/PackageImage.h"
#include "tests/toolkit/ApplicationFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class WelcomeScreenTest : public toolkit::testing::ApplicationTest
{
protected:
    WelcomeScreenTest()
    {
        m_startUp = [this](toolkit::ToolkitApplication& application) {
            m_pFirst = application.CreateWindow(100, 80, 700, 525, "Setup", "");
        };
    }

    // The screen's buttons in the order they were made: Install, Cancel.
    std::vector<const toolkit::RegistryEntry*> Buttons()
    {
        std::vector<const toolkit::RegistryEntry*> buttons;
        const toolkit::ObjectRegistry& registry = Manager().Registry();
        for (toolkit::RegistryEntry* e = registry.First(); e; e = toolkit::ObjectRegistry::Next(*e))
            if (e->IsAlive() && e->m_pButton)
                buttons.push_back(e);
        return buttons;
    }

    void Click(const toolkit::RegistryEntry& button)
    {
        platform::POINT middle{button.m_iX + button.m_iWidth / 2, button.m_iY + button.m_iHeight / 2};
        platform::ClientToScreen(m_pFirst->WindowHandle(), &middle);
        platform::InjectClick(middle.x, middle.y);
    }
};

// Cancel and then Install, both clicked before the worker looks at its
// buttons: Install is looked at first, so the choice is to install.
TEST_F(WelcomeScreenTest, BothButtonsClickedBeforeThePollInstall)
{
    Start();
    ASSERT_NE(m_pFirst, nullptr);
    package_test::TempDir dir;
    installer_test::Files files = installer_test::SampleFiles();
    std::string welcome = "One line without a carriage return";
    files["files/welcome.txt"] = std::vector<uint8_t>(welcome.begin(), welcome.end());
    const std::string path = package_test::BuildPackage(
        dir, installer_test::SampleManifest() + "file welcome.txt = files/welcome.txt\n", files,
        "welcome.voz");
    ASSERT_FALSE(path.empty());
    auto reader = package::CReadVOZ::OverFile(path);
    ASSERT_EQ(reader->ReadFile(), package::kVozOk);

    std::atomic<platform::HANDLE> worker{nullptr};
    std::promise<bool> choice;
    std::thread thread([&] {
        platform::HANDLE self = nullptr;
        platform::DuplicateHandle(platform::GetCurrentProcess(), platform::GetCurrentThread(),
                                  platform::GetCurrentProcess(), &self, 0, platform::FALSE,
                                  platform::DUPLICATE_SAME_ACCESS);
        worker = self;
        installer::WelcomeScreen screen(*m_pFirst, *reader, installer::DisplayDescription{});
        choice.set_value(screen.Run());
    });

    // Hold the worker: a suspension of our own on top of the one its wait
    // for events made (SuspendThread then answers 1).
    bool held = false;
    for (int attempt = 0; attempt < 1000 && !held; ++attempt)
    {
        if (platform::HANDLE h = worker.load())
        {
            held = platform::SuspendThread(h) == 1;
            if (!held)
                platform::ResumeThread(h);
        }
        if (!held)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(held) << "the worker never waited for its buttons";
    std::vector<const toolkit::RegistryEntry*> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    // Each click lands before the next is made, and the second is no double click.
    auto pressed = [](const toolkit::RegistryEntry* button) {
        for (int wait = 0; wait < 1000 && !button->m_pButton->m_iPressed.load(); ++wait)
            std::this_thread::sleep_for(10ms);
        return button->m_pButton->m_iPressed.load() == 1;
    };
    Click(*buttons[1]);
    EXPECT_TRUE(pressed(buttons[1]));
    std::this_thread::sleep_for(600ms);
    Click(*buttons[0]);
    EXPECT_TRUE(pressed(buttons[0]));
    platform::ResumeThread(worker.load());

    auto answer = choice.get_future();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    thread.join();
    platform::CloseHandle(worker.load());
}

} // namespace
