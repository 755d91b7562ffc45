// Events and waits: the event names and the wait-list reading as tables, the key buffer,
// and waits of a worker thread (the test body) while the user-interface thread runs its
// message loop and input arrives as it does from a user.

#include "UiThreadFixture.h"

#include "platform/Gdi.h"
#include "toolkit/controls/Events.h"
#include "toolkit/controls/KeyBuffer.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::UiThreadFixture;

// Collects each name that ForEachWaitName hands to its callback, in the order the names are read.
// The function's return value, which is false when reading stopped early, goes to *complete only
// when a pointer is given.
std::vector<std::string> WaitNames(const char* list, bool* complete = nullptr)
{
    std::vector<std::string> names;
    const bool read = ForEachWaitName(list, [&](std::string_view name) { names.emplace_back(name); });
    if (complete)
        *complete = read;
    return names;
}

TEST(EventNames, TableKindsAndCase)
{
    // The first and last entries of kEventNames fix where the table starts and ends.
    EXPECT_STREQ(kEventNames.front().m_sName, "AnyMouse");
    EXPECT_STREQ(kEventNames.back().m_sName, "AnyScrollBar");
    // Each name maps to a kind number, and several names share one kind: "MOUSEMOVE" and
    // "AnyMouseMovement" both give 2, and "mouseclick" and "MouseDown" both give 1. Case does not
    // matter.
    const struct
    {
        const char* name;
        int kind;
    } cases[] = {
        {"AnyMouse", 0},   {"mouse", 0},   {"MOUSEMOVE", 2},      {"AnyMouseMovement", 2}, {"mouseclick", 1},
        {"MouseDown", 1},  {"MouseUp", 3}, {"LeftMouseClick", 4}, {"RightMouseClick", 5},  {"AllButtons", 6},
        {"anylistbox", 7}, {"Timer", 8},   {"AnyTimer", 8},       {"AnyScrollBar", 9},
    };
    for (const auto& c : cases)
    {
        // EventKindOf gives an optional-like result. ASSERT_TRUE stops the test before *kind is
        // read on an empty one.
        const auto kind = EventKindOf(c.name);
        ASSERT_TRUE(kind) << c.name;
        EXPECT_EQ(*kind, c.kind) << c.name;
    }
    // Only an exact match, apart from case, counts. A trailing blank, an inner blank, a prefix
    // such as "Mous" or empty text give no kind.
    for (const char* unknown : {"AnyKey", "Mouse Click", "MouseClick ", "", "Mous"})
        EXPECT_FALSE(EventKindOf(unknown)) << '"' << unknown << '"';
}

TEST(WaitListReading, NamesAndSeparators)
{
    // Commas and leading whitespace (blank, tab or newline) separate names, and empty pieces are
    // skipped. Blanks inside a name or at its end stay in it, and a control character such as \x01
    // also ends a name. The literal is split after \x01 so that the following 'b' is not read as
    // another hex digit of the escape.
    const struct
    {
        const char* list;
        std::vector<std::string> names;
    } cases[] = {
        {"MouseClick, MouseMove", {"MouseClick", "MouseMove"}},
        {"MouseClick MouseMove", {"MouseClick MouseMove"}}, // blanks inside a name belong to it
        {"  ,,next\t,\nOK Button,", {"next", "OK Button"}},
        {"MouseClick ,x", {"MouseClick ", "x"}}, // a blank before the comma stays in the name
        {"", {}},
        {" , \t", {}},
        {"a\x01"
         "b",
         {"a", "b"}},
    };
    for (const auto& c : cases)
    {
        bool complete = false;
        EXPECT_EQ(WaitNames(c.list, &complete), c.names) << c.list;
        // Every list in the table is read to its end, so reading is complete for all of them.
        EXPECT_TRUE(complete);
    }
    // A null list reads as no names; completeness is not asked for.
    EXPECT_TRUE(WaitNames(nullptr).empty());
}

TEST(WaitListReading, NamesOf200CharactersEndTheWait)
{
    // kMaxWaitNameLength - 1 characters is the longest name accepted. One character more ends the
    // whole reading.
    const std::string longest(kMaxWaitNameLength - 1, 'x');
    const std::string tooLong(kMaxWaitNameLength, 'x');
    bool complete = false;
    EXPECT_THAT(WaitNames(longest.c_str(), &complete), ElementsAre(longest));
    EXPECT_TRUE(complete);
    const std::string list = "MouseClick, " + tooLong + ", MouseMove";
    // Names read before the over-long one are kept, those after it are dropped, and reading is
    // marked incomplete.
    EXPECT_THAT(WaitNames(list.c_str(), &complete), ElementsAre("MouseClick")) << "stops at the long name";
    EXPECT_FALSE(complete);
}

TEST(KeyBuffer, SeventeenPushesKeepTheNewestSixteen)
{
    KeyBuffer keys;
    EXPECT_FALSE(keys.Available());
    // Pop answers 0 on an empty buffer, which is why the key codes pushed start at 1.
    EXPECT_EQ(keys.Pop(), 0) << "empty";
    std::vector<KeyBuffer::PushResult> pushes;
    for (int code = 1; code <= 17; ++code)
        pushes.push_back(keys.Push(code));
    // The 16th push, code 16, reports that its position advanced to 16 and wrapped to 0. This
    // shows the buffer holds 16 keys.
    EXPECT_EQ(pushes[15].m_iAdvanced, 16) << "position before wrapping";
    EXPECT_EQ(pushes[15].m_iPosition, 0);
    EXPECT_EQ(pushes[15].m_iCount, 16);
    // The 17th push overwrites the oldest key, code 1, so the count stays at 16 and Position()
    // moves on to 1.
    EXPECT_EQ(pushes[16].m_iCount, 16) << "full: the count stays";
    EXPECT_EQ(keys.Position(), 1);
    std::vector<int> read;
    for (int i = 0; i < 16; ++i)
        read.push_back(keys.Pop());
    // After the overwrite, reading gives codes 2 through 17 in pushing order.
    std::vector<int> expected;
    for (int code = 2; code <= 17; ++code)
        expected.push_back(code);
    EXPECT_THAT(read, ElementsAreArray(expected));
    EXPECT_EQ(keys.Pop(), 0) << "the 17th read";
    EXPECT_FALSE(keys.Available());
    keys.Push(5);
    // Clear drops the pushed 5 and resets the position to 0.
    keys.Clear();
    EXPECT_EQ(keys.Pop(), 0);
    EXPECT_EQ(keys.Position(), 0);
}

TEST(KeyBuffer, ReaderOnAnotherThreadSeesKeysInOrder)
{
    // One thread pushes as the window procedure does, another pops as a worker does; the
    // keys read come in pushing order (some may be overwritten when the reader lags).
    KeyBuffer keys;
    // Enough keys that pushing and popping overlap in time.
    constexpr int kKeys = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int code = 1; code <= kKeys; ++code)
            keys.Push(code);
        done.store(true);
    });
    int last = 0;
    bool ordered = true;
    // The loop keeps popping until the writer has finished and the buffer is drained. Because done
    // is set only after the last push, a true done means Available() sees every key.
    while (!done.load() || keys.Available())
    {
        // A 0 from Pop only means nothing was there, since the codes pushed start at 1.
        if (const int code = keys.Pop())
        {
            // Overwrites may skip codes, but a code read is always larger than the one before it.
            ordered = ordered && code > last;
            last = code;
        }
    }
    writer.join();
    EXPECT_TRUE(ordered);
    // The newest key is never overwritten, so the last code pushed is always the last one read.
    EXPECT_EQ(last, kKeys);
}

// ---- Waits on a running user-interface thread ----

class EventsTest : public UiThreadFixture
{
protected:
    // A worker thread that waits for events on a window.
    class Waiter
    {
    public:
        // The thread starts inside the initialiser list. It can write m_iResult safely because
        // m_thread is declared after all other members and is therefore constructed last. The list
        // is moved into the lambda, so its c_str() stays valid while the thread waits.
        Waiter(WindowManager& manager, int id, std::string list)
            : m_manager(manager), m_iWindow(id), m_thread([this, &manager, id, list = std::move(list)] {
                  m_iResult.store(manager.WaitForEvents(id, list.c_str()));
              })
        {}
        ~Waiter()
        {
            // A waiter that was never woken goes on when its window goes away.
            if (m_iResult.load() < 0)
                m_manager.Remove(m_iWindow);
            // The thread is joined here, after a still-waiting window has been removed so that
            // WaitForEvents can return.
            if (m_thread.joinable())
                m_thread.join();
        }
        // The wait's answer, or -1 while it still waits (after `patience`).
        int Result(std::chrono::milliseconds patience = 5s)
        {
            const auto deadline = std::chrono::steady_clock::now() + patience;
            // Polls every 2 ms until an answer arrives or the deadline passes. An answer written
            // later still shows up in a later call.
            while (m_iResult.load() < 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(2ms);
            return m_iResult.load();
        }

    private:
        WindowManager& m_manager;
        int m_iWindow;
        // -1 means still waiting; the answers the tests expect from WaitForEvents are 0 and 1.
        std::atomic<int> m_iResult{-1};
        std::thread m_thread;
    };

    // The wait records of a window, read on the user-interface thread.
    std::vector<WaitRecord> Records(int id)
    {
        // Only the records whose handle matches this window are copied, so the result can be used
        // after the lambda returns. RunOnUiThread has to finish the work before it returns.
        std::vector<WaitRecord> records;
        HWND window = Handle(id);
        Manager().RunOnUiThread([&] {
            for (const WaitRecord& record : Manager().Waits().Records())
                if (record.m_hWnd == window)
                    records.push_back(record);
        });
        return records;
    }
    std::vector<int> Kinds(int id)
    {
        std::vector<int> kinds;
        // Kinds come out in the order the records are held, which the tests compare to the order
        // of the wait list.
        for (const WaitRecord& record : Records(id))
            kinds.push_back(record.m_iKind);
        return kinds;
    }
    // Waits until the window has registered waits (the worker is suspended then).
    bool Registered(int id)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // A window counts as registered only when it has records and the waiter-suspended
            // count is 1; otherwise it polls every 2 ms for up to 5 s.
            if (!Records(id).empty() && Manager().WaitStatus().m_iWaiterSuspended.load() == 1)
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // A point of the window's client area on the screen.
    POINT OnScreen(int id, int x = 40, int y = 30)
    {
        POINT point{x, y};
        // Injected input uses screen coordinates, so the client point (by default 40, 30) is
        // converted first.
        ClientToScreen(Handle(id), &point);
        return point;
    }
    int NewWindow(int x = 520, int y = 100)
    {
        // CreateWindow gives 0 on failure. EXPECT_NE is used rather than ASSERT_NE so the helper
        // can still return the id.
        const int id = Manager().CreateWindow(0, x, y, 200, 150, "Waits", "");
        EXPECT_NE(id, 0);
        return id;
    }
    void Deliver(int kind, int id, const RegistryEntry* object = nullptr)
    {
        HWND window = Handle(id);
        // The event is delivered on the user-interface thread, the thread on which the wait
        // records are read.
        Manager().RunOnUiThread([&] { Manager().DeliverEvent(kind, window, object); });
    }
    // Until buttons exist: an object with a name in the window, as a button would be.
    RegistryEntry& NamedObject(int id, const char* name)
    {
        // A registry entry with the button kind, the control creation flags, a name and this
        // window as owner, so a named wait can match it.
        auto entry = std::make_unique<RegistryEntry>();
        entry->m_iKind = ObjectKind::Button;
        entry->m_iCreationFlags = kControlCreationFlags;
        entry->m_sName = name;
        entry->m_pOwner = Manager().LookupUserWindow(id);
        // Registry() is const, hence the const_cast. Append takes ownership and returns the stored
        // entry, which the tests keep referring to.
        return const_cast<ObjectRegistry&>(Manager().Registry()).Append(std::move(entry));
    }
};

TEST_F(EventsTest, MouseClickOrMouseMoveWakesOnAMove)
{
    const int id = NewWindow();
    Waiter waiter(Manager(), id, "MouseClick, MouseMove");
    ASSERT_TRUE(Registered(id));
    EXPECT_THAT(Kinds(id), ElementsAre(kEventMouseClick, kEventMouseMove));
    // The short patience only confirms that nothing wakes the worker before any input arrives.
    EXPECT_EQ(waiter.Result(50ms), -1) << "nothing happened yet";
    const POINT at = OnScreen(id);
    InjectMouseMove(at.x, at.y);
    EXPECT_EQ(waiter.Result(), 1);
    // Waking removes every record of the wait, including the MouseClick one that was not matched.
    EXPECT_TRUE(Records(id).empty()) << "both records are gone";
    EXPECT_EQ(Manager().WaitStatus().m_iWaiterSuspended.load(), 0);
}

TEST_F(EventsTest, NamesIgnoreCaseAndAClickWakes)
{
    const int id = NewWindow();
    Waiter waiter(Manager(), id, "mouseclick");
    ASSERT_TRUE(Registered(id));
    EXPECT_THAT(Kinds(id), ElementsAre(kEventMouseClick));
    const POINT at = OnScreen(id);
    InjectMouseButton(at.x, at.y, MouseButton::Left, true);
    EXPECT_EQ(waiter.Result(), 1);
    // Releases the button so that it is not held down during later tests.
    InjectMouseButton(at.x, at.y, MouseButton::Left, false);
}

TEST_F(EventsTest, ListsThatRegisterNothingAnswerAtOnce)
{
    const int id = NewWindow();
    const std::string longest(kMaxWaitNameLength - 1, 'x');
    const std::string tooLong(kMaxWaitNameLength, 'x');
    const std::string clickThenTooLong = "MouseClick, " + tooLong;
    const struct
    {
        const char* list;
        int answer;
    } cases[] = {
        {"MouseClick MouseMove", 1}, // one name, and no event has it
        {"AnyKey", 1},
        {"", 1},
        {longest.c_str(), 1},
        {tooLong.c_str(), 0},
        {clickThenTooLong.c_str(), 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Manager().WaitForEvents(id, c.list), c.answer) << c.list;
        EXPECT_TRUE(Records(id).empty()) << c.list << ": nothing stays registered";
    }
    // Id 0, an image id and a call made on the user-interface thread itself are all refused with
    // 0.
    EXPECT_EQ(Manager().WaitForEvents(0, "MouseClick"), 0) << "no window";
    EXPECT_EQ(Manager().WaitForEvents(Manager().CreateImage(8, 8), "MouseClick"), 0) << "an image";
    int onUiThread = -1;
    Manager().RunOnUiThread([&] { onUiThread = Manager().WaitForEvents(id, "MouseClick"); });
    EXPECT_EQ(onUiThread, 0) << "the user-interface thread never waits";
}

TEST_F(EventsTest, ANamedObjectWakesOnlyForItself)
{
    const int id = NewWindow();
    const RegistryEntry& next = NamedObject(id, "Next");
    const RegistryEntry& back = NamedObject(id, "Back");
    Waiter waiter(Manager(), id, "next");
    ASSERT_TRUE(Registered(id));
    // Only one record is made, of the named-object kind, and it stores the name as the object
    // itself spells it, "Next", not the "next" of the list.
    const auto records = Records(id);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_iKind, kEventNamedObject);
    EXPECT_EQ(records[0].m_sName, "Next") << "the object's own spelling";

    // The button "Back" does not wake the wait, and its record stays registered.
    Deliver(kEventButton, id, &back);
    EXPECT_EQ(waiter.Result(100ms), -1) << "another button";
    EXPECT_EQ(Records(id).size(), 1u);
    Deliver(kEventButton, id, &next);
    EXPECT_EQ(waiter.Result(), 1);

    // With "AnyButton" listed as well, any button wakes.
    Waiter any(Manager(), id, "Next, AnyButton");
    ASSERT_TRUE(Registered(id));
    EXPECT_THAT(Kinds(id), ElementsAre(kEventNamedObject, kEventButton));
    Deliver(kEventButton, id, &back);
    EXPECT_EQ(any.Result(), 1);
}

TEST_F(EventsTest, AnotherWindowsEventDoesNotWake)
{
    // The second window is placed 300 pixels lower, which is more than the 150-pixel height, so
    // the two do not overlap and each click reaches only its own window.
    const int id = NewWindow(520, 100);
    const int other = NewWindow(520, 400);
    Waiter waiter(Manager(), id, "MouseClick");
    ASSERT_TRUE(Registered(id));
    const POINT elsewhere = OnScreen(other);
    InjectClick(elsewhere.x, elsewhere.y);
    EXPECT_EQ(waiter.Result(200ms), -1);
    EXPECT_EQ(Records(id).size(), 1u);
    const POINT here = OnScreen(id);
    InjectClick(here.x, here.y);
    EXPECT_EQ(waiter.Result(), 1);
}

TEST_F(EventsTest, TimerAndRightClickNeverWakeAndAClosedWindowLetsGo)
{
    const int id = NewWindow();
    Waiter waiter(Manager(), id, "Timer, RightMouseClick");
    ASSERT_TRUE(Registered(id));
    EXPECT_THAT(Kinds(id), ElementsAre(kEventTimer, kEventRightMouseClick));
    const POINT at = OnScreen(id);
    // A right click and a 1 ms timer (id 7) both arrive, yet neither wakes a waiter for "Timer"
    // and "RightMouseClick".
    InjectClick(at.x, at.y, MouseButton::Right);
    HWND window = Handle(id);
    Manager().RunOnUiThread([&] { SetTimer(window, 7, 1, nullptr); });
    EXPECT_EQ(waiter.Result(200ms), -1);
    // No event can come once the window is gone: its waiter goes on.
    Manager().Remove(id);
    // Removing the window answers 1, so the Waiter destructor sees an answer and does not remove
    // the window again.
    EXPECT_EQ(waiter.Result(), 1);
}

TEST_F(EventsTest, ScrollingWakesAnyScroll)
{
    const int id = NewWindow();
    // The zero position and size with "vert right" place the bar at the window's right edge.
    const int bar = Manager().CreateScrollBar(id, 0, 0, 0, 0, "vert right");
    ASSERT_NE(bar, 0);
    Waiter waiter(Manager(), id, "AnyScroll");
    ASSERT_TRUE(Registered(id));
    // What the bar tells its window for each part clicked, and where it is afterwards.
    SendMessageA(Handle(id), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(Handle(bar)));
    EXPECT_EQ(waiter.Result(), 1);
    // Each case starts from where the previous one left the bar, so the rows depend on their
    // order. PAGEDOWN from 50 gives 60, THUMBTRACK with 7 gives 7, and PAGEUP from 7 and LINEUP at
    // 0 both end at 0.
    const struct
    {
        WORD code, thumb;
        int position;
    } cases[] = {
        {SB_LINEUP, 0, 50}, {SB_PAGEDOWN, 0, 60}, {SB_THUMBTRACK, 7, 7}, {SB_PAGEUP, 0, 0}, {SB_LINEUP, 0, 0},
    };
    for (const auto& c : cases)
    {
        SendMessageA(Handle(id), WM_VSCROLL, MAKEWPARAM(c.code, c.thumb),
                     reinterpret_cast<LPARAM>(Handle(bar)));
        EXPECT_EQ(GetScrollPos(Handle(bar), SB_CTL), c.position) << "code " << c.code;
    }
}

TEST_F(EventsTest, RunOnTheUserInterfaceThreadAndMessageBoxes)
{
    const int id = NewWindow();
    struct Call
    {
        std::thread::id thread;
        int value = 0;
    } call;
    int data = 41;
    // The function runs on the user-interface thread with both pointers passed through. For a
    // valid window the call answers 0.
    EXPECT_EQ(Manager().RunOnUserInterfaceThread(
                  id,
                  [](void* object, void* more) {
                      auto* c = static_cast<Call*>(object);
                      c->thread = std::this_thread::get_id();
                      c->value = *static_cast<int*>(more) + 1;
                  },
                  &call, &data),
              0);
    EXPECT_EQ(call.value, 42);
    EXPECT_NE(call.thread, std::this_thread::get_id());

    bool called = false;
    // For an unknown window id the function is never called.
    Manager().RunOnUserInterfaceThread(
        12345, [](void* object, void*) { *static_cast<bool*>(object) = true; }, &called, nullptr);
    EXPECT_FALSE(called) << "bad window";

    // The message box runs on the user-interface thread, owned by the window given.
    static std::atomic<HWND> s_owner{nullptr};
    static std::atomic<bool> s_onUiThread{false};
    static const WindowManager* s_manager = nullptr;
    s_manager = &Manager();
    const auto dialog = [](HWND owner, const char* text, const char* caption, UINT type) {
        s_owner.store(owner);
        s_onUiThread.store(s_manager->OnUiThread());
        // Answers 6 only for exactly the text, caption and type passed below and 1 otherwise, so
        // the expected 6 shows that all three reach the dialog unchanged.
        return std::string(text) == "Install?" && std::string(caption) == "Setup" && type == 4 ? 6 : 1;
    };
    EXPECT_EQ(Manager().MessageBoxWith(dialog, id, "Install?", "Setup", 4), 6);
    EXPECT_EQ(s_owner.load(), Handle(id));
    EXPECT_TRUE(s_onUiThread.load());
    s_owner.store(nullptr);
    // For an unknown window the call answers 0 and the dialog function is never called.
    EXPECT_EQ(Manager().MessageBoxWith(dialog, 999, "x", "y", 0), 0) << "no such window";
    EXPECT_EQ(s_owner.load(), nullptr) << "no box came up";
}

TEST_F(EventsTest, AMessageBoxOwnedByTheWindowAnswersTheButtonPressed)
{
    const int id = NewWindow();
    std::atomic<int> answer{-1};
    std::thread worker(
        [&] { answer = Manager().MessageBox(id, "Install now?", "Setup", MB_YESNO | MB_ICONQUESTION); });
    // The box comes up on the user-interface thread, owned by the window, which is
    // disabled while it is up; the user presses "Yes".
    HWND box = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Polls every 5 ms, for up to 5 s, for an active window of the system dialog class "#32770".
    while (!box && std::chrono::steady_clock::now() < deadline)
    {
        HWND active = GetActiveWindow();
        char name[32] = {};
        if (active && GetClassNameA(active, name, sizeof name) && std::string(name) == "#32770")
            box = active;
        else
            std::this_thread::sleep_for(5ms);
    }
    if (!box)
    {
        // Detached so that leaving the test does not destroy a joinable std::thread, which would
        // call std::terminate; FAIL() then returns from the test.
        worker.detach();
        FAIL() << "no message box";
    }
    char caption[32] = {};
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Setup");
    EXPECT_EQ(GetWindow(box, GW_OWNER), Handle(id));
    EXPECT_FALSE(IsWindowEnabled(Handle(id)));
    EXPECT_EQ(answer.load(), -1) << "the worker waits for the answer";
    RECT yes{};
    GetWindowRect(GetDlgItem(box, IDYES), &yes);
    // Clicks the centre of the box's Yes button, as a user would.
    InjectClick((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
    worker.join();
    EXPECT_EQ(answer.load(), IDYES);
    EXPECT_TRUE(IsWindowEnabled(Handle(id)));
    EXPECT_EQ(Manager().MessageBox(999, "x", "y", MB_OK), 0)
        << "a window that is not there: no box, no answer";
}

TEST_F(EventsTest, KeysTypedIntoTheWindow)
{
    const int id = NewWindow();
    // The window is brought to the front so the injected keys reach it.
    ASSERT_EQ(Manager().BringToFront(id), 1);
    EXPECT_EQ(Manager().KeyAvailable(id), 0);
    EXPECT_EQ(Manager().ReadKey(id), 0);
    // What the window procedure pushes for each key, and what a worker reads.
    InjectKey(VK_SHIFT, true);
    InjectKey(VK_UP, true);
    InjectKey(VK_UP, false);
    InjectKey(VK_DOWN, true);
    InjectKey(VK_LEFT, true);
    InjectKey(VK_SHIFT, false);
    InjectKey(VK_UP, true);
    InjectKey(VK_RIGHT, true);
    InjectKey(VK_PRIOR, true);
    InjectKey(VK_NEXT, true);
    InjectKey(VK_HOME, true); // not kept
    InjectChar('a');
    std::vector<int> read;
    for (int i = 0; i < 8; ++i)
        read.push_back(Manager().GetKey(id)); // waits for keys still on their way
    EXPECT_THAT(read, ElementsAre(kKeyShiftUp, kKeyShiftDown, kKeyLeft, kKeyUp, kKeyRight, kKeyPageUp,
                                  kKeyPageDown, 'a'));
    EXPECT_EQ(Manager().ReadKey(id), 0);
    EXPECT_EQ(Manager().KeyAvailable(id), 0);
}

TEST_F(EventsTest, MouseFlagsAndPosition)
{
    const int id = NewWindow();
    HWND window = Handle(id);
    // The mouse messages as the window gets them (sent: handled when the send returns).
    const auto move = [&](int x, int y) { SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    const auto press = [&] { SendMessageA(window, WM_LBUTTONDOWN, 0, 0); };
    int x = -1, y = -1;
    // MousePosition answers 0 until some mouse message has given the window a position.
    EXPECT_EQ(Manager().MousePosition(id, &x, &y), 0) << "not seen yet";
    EXPECT_EQ(Manager().WasMoved(id), 0);
    move(33, 44);
    press();
    EXPECT_EQ(Manager().WasMoved(id), 1);
    // Reading WasMoved clears the flag, and a move to the same point does not set it again.
    EXPECT_EQ(Manager().WasMoved(id), 0) << "cleared by reading";
    move(33, 44);
    EXPECT_EQ(Manager().WasMoved(id), 0) << "the same place is no move";
    move(34, 44);
    // Reading the position returns it and also clears the moved flag.
    EXPECT_EQ(Manager().MousePosition(id, &x, &y), 1);
    EXPECT_EQ(x, 34);
    EXPECT_EQ(y, 44);
    EXPECT_EQ(Manager().WasMoved(id), 0) << "cleared by the position";
    // The press sent earlier is still recorded, because the move checks above did not clear the
    // click flag.
    EXPECT_EQ(Manager().WasClicked(id), 1);
    EXPECT_EQ(Manager().WasClicked(id), 0);
    SendMessageA(window, WM_MBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(Manager().WasClicked(id), 1) << "a middle double-click counts as a click";
    move(1, 2);
    press();
    // ClearMouseFlags clears both the click flag and the moved flag.
    EXPECT_EQ(Manager().ClearMouseFlags(id), 1);
    EXPECT_EQ(Manager().WasClicked(id), 0);
    EXPECT_EQ(Manager().WasMoved(id), 0);
    ASSERT_EQ(Manager().SetCurrentWindow(id), 1);
    press();
    EXPECT_EQ(Manager().WasClickedInCurrent(), 1);
    EXPECT_EQ(Manager().MousePositionInCurrent(&x, &y), 1);
    // The current-window forms read the same window's state. The x of 1 comes from move(1, 2),
    // since ClearMouseFlags does not reset the position.
    EXPECT_EQ(x, 1);
    for (int bad : {0, 999})
    {
        // Id 0 and the unknown id 999 answer 0 from every reading call.
        EXPECT_EQ(Manager().WasClicked(bad), 0);
        EXPECT_EQ(Manager().WasMoved(bad), 0);
        EXPECT_EQ(Manager().MousePosition(bad, &x, &y), 0);
        EXPECT_EQ(Manager().ClearMouseFlags(bad), 0);
        EXPECT_EQ(Manager().KeyAvailable(bad), 0);
        EXPECT_EQ(Manager().ReadKey(bad), 0);
        EXPECT_EQ(Manager().GetKey(bad), 0);
    }
}

} // namespace
} // namespace toolkit
