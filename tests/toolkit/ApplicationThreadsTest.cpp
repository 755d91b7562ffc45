// Threads meeting in the toolkit, as the setup program's threads do (run these under
// ThreadSanitizer: the tsan preset): button callbacks on threads of their own, fired by
// clicks, printing into a text window; several workers printing into one text window
// while the user-interface thread paints it.

#include "ApplicationFixture.h"

#include "platform/Display.h"
#include "platform/Threads.h"
#include "toolkit/app/ButtonObject.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/TextWindow.h"
#include "toolkit/windows/TextWindowOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace std::chrono_literals;

class ApplicationThreads : public testing::ApplicationTest
{
protected:
    // Waits until the value reaches the count; false at the deadline.
    static bool Reaches(const std::atomic<int>& value, int count, std::chrono::seconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (value.load() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        return value.load() >= count;
    }

    // Every line held in the ring, oldest first (the current line is empty).
    static std::vector<std::string> Lines(const TextWindow& text)
    {
        std::vector<std::string> lines;
        for (int back = text.StoredLines(); back >= 1; --back)
            lines.push_back(text.LineText(back));
        return lines;
    }
};

// What the callbacks of one button share. Everything but `finished` is under the lock;
// `finished` is the last thing a callback touches.
struct Presses
{
    std::mutex lock;
    int count = 0;
    std::set<platform::DWORD> threads; // platform thread ids are never reused
    WindowObject* log = nullptr;
    std::atomic<int> finished{0};
};

void Pressed(void* data)
{
    auto& presses = *static_cast<Presses*>(data);
    int number = 0;
    {
        std::lock_guard guard(presses.lock);
        number = ++presses.count;
        presses.threads.insert(platform::GetCurrentThreadId());
    }
    // Printed from the callback's own thread, while the next click may already run another.
    presses.log->PrintFormatted("press %d\n", number);
    presses.finished.fetch_add(1);
}

TEST_F(ApplicationThreads, ClickedButtonRunsEachCallbackOnAThreadOfItsOwn)
{
    Start();
    auto log = m_pFirst->CreateChildWindow(200, 10, 180, 200, "Presses", "child textonly");
    ASSERT_NE(log, nullptr);
    auto button = m_pFirst->AddButton(40, 40, 100, 30, "Go", "name=Go");
    ASSERT_NE(button, nullptr);
    Presses presses;
    presses.log = log.get();
    ASSERT_EQ(Manager().SetButtonCallback(button->Id(), &Pressed, &presses, "AsThread"), 0);
    std::this_thread::sleep_for(50ms);

    const RegistryEntry* entry = Manager().Lookup(button->Id());
    platform::POINT middle{entry->m_iX + entry->m_iWidth / 2, entry->m_iY + entry->m_iHeight / 2};
    platform::ClientToScreen(m_pFirst->WindowHandle(), &middle);
    constexpr int kClicks = 5;
    for (int i = 0; i < kClicks; ++i)
    {
        platform::InjectClick(middle.x, middle.y);
        ASSERT_TRUE(Reaches(presses.finished, i + 1)) << "click " << i + 1 << " ran no callback";
        std::this_thread::sleep_for(600ms); // the next click is no double click
    }
    EXPECT_EQ(button->WasPressed(), 1);

    std::lock_guard guard(presses.lock);
    EXPECT_EQ(presses.count, kClicks);
    EXPECT_EQ(presses.threads.size(), static_cast<std::size_t>(kClicks)) << "a thread of its own each time";
    EXPECT_EQ(presses.threads.count(m_dwUiThreadId), 0u);
    EXPECT_EQ(presses.threads.count(platform::GetCurrentThreadId()), 0u);
    std::vector<std::string> expected;
    for (int i = 1; i <= kClicks; ++i)
        expected.push_back("press " + std::to_string(i));
    EXPECT_EQ(Lines(*FindTextWindow(Manager(), log->Id())), expected);
}

TEST_F(ApplicationThreads, WorkersPrintingIntoOneTextWindowLoseAndTearNoLine)
{
    Start();
    auto shared = m_pFirst->CreateChildWindow(10, 10, 300, 250, "Log", "child textonly");
    ASSERT_NE(shared, nullptr);
    TextWindow* text = FindTextWindow(Manager(), shared->Id());
    ASSERT_NE(text, nullptr);
    // Once the window's first paints are over, every later one paints printed lines.
    int paintsBefore = -1;
    while (paintsBefore != text->m_iPaints.load())
    {
        paintsBefore = text->m_iPaints.load();
        std::this_thread::sleep_for(100ms);
    }

    // Two workers format through the same window object (and so take turns with its
    // buffer); the third prints through an object of its own for the same window.
    constexpr int kWorkers = 3, kLines = 120;
    ASSERT_LE(kWorkers * kLines, TextWindow::kDefaultCapacity);
    auto lineOf = [](int worker, int i) {
        // Each worker's own letter fills the line: a torn line mixes letters.
        return "w" + std::to_string(worker) + " " + std::to_string(i) + " " +
               std::string(60, static_cast<char>('a' + worker));
    };
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back([&, w] {
            WindowObject own(Manager(), shared->Id());
            ++started;
            while (started.load() < kWorkers)
                std::this_thread::yield();
            for (int i = 0; i < kLines; ++i)
            {
                const std::string line = lineOf(w, i);
                if (w < 2)
                    shared->PrintFormatted("%s\n", line.c_str());
                else
                    own.Print((line + "\n").c_str());
                // Halfway, each waits until the refresh timer has painted: the second half
                // is printed while the user-interface thread paints what came before.
                if (i == kLines / 2)
                    Reaches(text->m_iPaints, paintsBefore + 1);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    const std::vector<std::string> lines = Lines(*text);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kWorkers * kLines));
    std::map<int, int> next; // each worker's lines arrive whole and in its own order
    for (const std::string& line : lines)
    {
        const int worker = line.size() > 1 ? line[1] - '0' : -1;
        ASSERT_TRUE(worker >= 0 && worker < kWorkers) << "torn: " << line;
        ASSERT_EQ(line, lineOf(worker, next[worker])) << "torn or out of order";
        ++next[worker];
    }
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(next[w], kLines) << "worker " << w;
    // Painted halfway, and again for what came after.
    EXPECT_TRUE(Reaches(text->m_iPaints, paintsBefore + 2));
}

} // namespace
} // namespace toolkit
