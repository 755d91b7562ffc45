// The toolkit's edit box: the styles its options give, typing through character filters
// (injected characters, as the message loop delivers them), reading the text back with
// and without a buffer, the log line of its procedure, and ids that are not edit boxes.

#include "UiThreadFixture.h"

#include "platform/Display.h"
#include "toolkit/windows/EditBoxControl.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing::UiThreadFixture;

class EditBoxTest : public UiThreadFixture
{
protected:
    // Style bits are read from the window and narrowed to DWORD.
    DWORD Style(int id) { return static_cast<DWORD>(GetWindowLongPtrA(Handle(id), GWL_STYLE)); }
    DWORD ExtendedStyle(int id) { return static_cast<DWORD>(GetWindowLongPtrA(Handle(id), GWL_EXSTYLE)); }

    // Clicks into the edit box, so that typed characters go to it.
    void ClickInto(int id)
    {
        // The entry's position is relative to the parent's client area, so the point goes through
        // the parent window to reach screen coordinates for the injected click.
        RegistryEntry* entry = Manager().Lookup(id);
        POINT point{entry->m_iX + 5, entry->m_iY + entry->m_iHeight / 2};
        ClientToScreen(Handle(m_iFirstId), &point);
        InjectClick(point.x, point.y);
        // The click is handled on the user-interface thread. GetFocus answers only for the calling
        // thread, so it is polled there through RunOnUiThread for up to 5 seconds.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        HWND focus = nullptr;
        while (std::chrono::steady_clock::now() < deadline)
        {
            Manager().RunOnUiThread([&] { focus = GetFocus(); });
            if (focus == Handle(id))
                return;
            std::this_thread::sleep_for(2ms);
        }
        ADD_FAILURE() << "the edit box did not get the keyboard focus";
    }

    void Type(const std::string& text)
    {
        // Each byte goes in as unsigned char, so characters above 127 are not sign-extended.
        for (unsigned char c : text)
            InjectChar(c);
    }

    // Waits until the counter reaches the value.
    static bool Reaches(const std::atomic<int>& counter, int value)
    {
        // Polls every 2 ms for up to 5 seconds and answers whether the value was reached.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (counter.load() < value && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        return counter.load() >= value;
    }
};

TEST_F(EditBoxTest, OptionsGiveTheirStyles)
{
    struct Case
    {
        const char* options;
        bool visible, multiLine, group;
        const char* name;
    };
    // Options are comma-separated, ignore case and allow spaces; "hidden" and "HIDE" both hide the
    // box.
    const Case cases[] = {
        {"", true, false, false, ""},
        {"MultiLine,hidden", false, true, false, ""},
        {"HIDE", false, false, false, ""},
        {"startgroup", true, false, true, ""},
        {"name=Entry, endgroup", true, false, false, "Entry"},
    };
    for (const Case& c : cases)
    {
        const int id = Manager().CreateEditBox(m_iFirstId, 10, 20, 150, 40, c.options);
        ASSERT_NE(id, 0) << c.options;
        const RegistryEntry* entry = Manager().Lookup(id);
        EXPECT_EQ(entry->m_iKind, ObjectKind::EditBox);
        EXPECT_EQ(entry->m_iCreationFlags, kControlCreationFlags);
        EXPECT_EQ(entry->m_sName, c.name) << c.options;
        EXPECT_EQ(IsWindowVisible(Handle(id)) != FALSE, c.visible) << c.options;
        const DWORD style = Style(id);
        EXPECT_EQ((style & ES_MULTILINE) != 0, c.multiLine) << c.options;
        EXPECT_EQ((style & WS_GROUP) != 0, c.group) << c.options;
        // Every box is a child that scrolls vertically and takes a tab stop, whatever its options.
        EXPECT_EQ(style & (WS_CHILD | ES_AUTOVSCROLL | WS_TABSTOP), WS_CHILD | ES_AUTOVSCROLL | WS_TABSTOP);
        EXPECT_TRUE(ExtendedStyle(id) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(GetParent(Handle(id)), Handle(m_iFirstId));
        char className[32] = {};
        GetClassNameA(Handle(id), className, sizeof className);
        EXPECT_STREQ(className, "ce_TesEditBox");
        EXPECT_EQ(entry->m_pEditBox->m_hOwnerWindow, Handle(m_iFirstId));
        // "endgroup" only sets this flag; unlike "startgroup" it adds no WS_GROUP, as the group
        // column shows.
        EXPECT_EQ(entry->m_pEditBox->m_bEndGroup,
                  std::string(c.options).find("endgroup") != std::string::npos);
    }
    // Every case uses the same rectangle, so the last right edge is 10 + 150 = 160 and the bottom
    // is 20 + 40 = 60.
    EXPECT_EQ(Manager().LastControlRight(), 160);
    EXPECT_EQ(Manager().LastControlBottom(), 60);

    // A hidden box shows when asked.
    const int hidden = Manager().CreateEditBox(m_iFirstId, 10, 80, 150, 24, "hidden");
    EXPECT_FALSE(IsWindowVisible(Handle(hidden)));
    EXPECT_EQ(Manager().ShowEditBox(hidden), 1);
    EXPECT_TRUE(IsWindowVisible(Handle(hidden)));
}

TEST_F(EditBoxTest, FiltersRefuseOrChangeTypedCharacters)
{
    const int id = Manager().CreateEditBox(m_iFirstId, 20, 20, 300, 28, nullptr);
    ASSERT_NE(id, 0);
    // Injected characters go to the focused window, so the box must hold the focus first.
    ClickInto(id);

    // Refusing every character: nothing arrives, but the filter saw each one.
    struct Seen
    {
        std::atomic<int> calls{0};
        void* extra = nullptr;
    } refused;
    // Returning 1 drops the character; the context is the Seen record and extra comes from the
    // registration.
    auto refuseAll = [](void* context, WPARAM*, LPARAM*, void* extra) {
        auto* seen = static_cast<Seen*>(context);
        seen->extra = extra;
        seen->calls.fetch_add(1);
        return 1;
    };
    int extra = 0;
    EXPECT_EQ(Manager().SetCharacterFilter(id, refuseAll, &refused, &extra), 1);
    Type("abc");
    // Characters arrive on the user-interface thread, so the test waits for the three filter calls
    // before checking.
    ASSERT_TRUE(Reaches(refused.calls, 3));
    EXPECT_EQ(refused.extra, &extra);
    EXPECT_EQ(Manager().EditTextLength(id), 0);

    // Upper-casing: the changed wParam goes on to the control.
    std::atomic<int> calls{0};
    // Returning 0 lets the character through, with any change the filter made to wParam.
    auto upperCase = [](void* context, WPARAM* wParam, LPARAM*, void*) {
        *wParam = static_cast<WPARAM>(std::toupper(static_cast<int>(*wParam)));
        static_cast<std::atomic<int>*>(context)->fetch_add(1);
        return 0;
    };
    Manager().SetCharacterFilter(id, upperCase, &calls, nullptr);
    Type("hello world");
    ASSERT_TRUE(Reaches(calls, 11));
    EXPECT_STREQ(Manager().GetEditText(id, nullptr, 0), "HELLO WORLD");

    // No filter: as typed.
    Manager().SetCharacterFilter(id, nullptr, nullptr, nullptr);
    Type("!x");
    // Without a filter there is no call count to wait on, so the wait is on the length instead: 11
    // characters plus 2 make 13.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (Manager().EditTextLength(id) < 13 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_STREQ(Manager().GetEditText(id, nullptr, 0), "HELLO WORLD!x");
}

TEST_F(EditBoxTest, GetTextWithAndWithoutABuffer)
{
    const int id = Manager().CreateEditBox(m_iFirstId, 20, 20, 300, 28, nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Manager().SetEditText(id, "abcdefgh"), 1);
    EXPECT_EQ(Manager().EditTextLength(id), 8);

    struct Case
    {
        int size;
        const char* expected;
    };
    // The size is the number of characters to copy, followed by a terminating zero. A size larger
    // than the text copies all of it, and 0 or a negative size gives an empty string.
    const Case cases[] = {{5, "abcde"}, {8, "abcdefgh"}, {20, "abcdefgh"}, {0, ""}, {-3, ""}};
    for (const Case& c : cases)
    {
        std::vector<char> buffer(32, '#');
        // The given buffer is returned as it is.
        EXPECT_EQ(Manager().GetEditText(id, buffer.data(), c.size), buffer.data());
        EXPECT_STREQ(buffer.data(), c.expected) << c.size;
        // Nothing is written past the size characters and their zero.
        const std::size_t room = static_cast<std::size_t>(std::max(c.size, 0)) + 1;
        for (std::size_t i = room; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '#') << c.size << " at " << i;
    }

    // Without a buffer the edit box owns one, replaced by the next such call.
    const char* whole = Manager().GetEditText(id, nullptr, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole, "abcdefgh");
    // 5000 characters, far longer than any earlier text, must still come back whole from the box's
    // own buffer.
    const std::string longer(5000, 'q');
    Manager().SetEditText(id, longer.c_str());
    EXPECT_EQ(Manager().EditTextLength(id), 5000);
    EXPECT_EQ(Manager().GetEditText(id, nullptr, 0), longer);

    EXPECT_EQ(Manager().ClearEditBox(id), 1);
    EXPECT_EQ(Manager().EditTextLength(id), 0);
    EXPECT_STREQ(Manager().GetEditText(id, nullptr, 0), "");
    // Null text empties the box like ClearEditBox.
    EXPECT_EQ(Manager().SetEditText(id, nullptr), 1);
    EXPECT_EQ(Manager().EditTextLength(id), 0);
}

TEST_F(EditBoxTest, ProcedureLogsEveryMessageByName)
{
    const int id = Manager().CreateEditBox(m_iFirstId, 20, 20, 300, 28, nullptr);
    ASSERT_NE(id, 0);
    std::mutex lock;
    std::vector<std::string> lines;
    // The sink is called from the user-interface thread, so the lines are guarded by a mutex.
    Manager().SetDiagnosticSink([&](const std::string& line) {
        std::lock_guard guard(lock);
        lines.push_back(line);
    });
    // SendMessageA waits until the message is handled, so the log line and the character exist
    // when it returns.
    SendMessageA(Handle(id), WM_CHAR, 'z', 0);
    Manager().SetDiagnosticSink(nullptr);
    std::lock_guard guard(lock);
    // The line carries the sink's style tags around the label.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "{magenta}{italic}EditBox Message{/}{/} = WM_CHAR"),
              lines.end());
    EXPECT_EQ(Manager().EditTextLength(id), 1);
}

TEST_F(EditBoxTest, BadIdsAndRemoval)
{
    const int id = Manager().CreateEditBox(m_iFirstId, 20, 20, 300, 28, nullptr);
    const int button = Manager().CreateButton(m_iFirstId, 20, 60, 80, 30, "OK", nullptr);
    ASSERT_NE(id, 0);
    ASSERT_NE(button, 0);
    // Creation needs an existing window as parent: 0, an edit box and an unknown id are each
    // refused.
    EXPECT_EQ(Manager().CreateEditBox(0, 0, 0, 10, 10, nullptr), 0);
    EXPECT_EQ(Manager().CreateEditBox(id, 0, 0, 10, 10, nullptr), 0) << "an edit box owns no edit box";
    EXPECT_EQ(Manager().CreateEditBox(9999, 0, 0, 10, 10, nullptr), 0);

    Manager().SetEditText(id, "kept");
    const char* owned = Manager().GetEditText(id, nullptr, 0);
    ASSERT_STREQ(owned, "kept");
    HWND window = Handle(id);
    const EditBoxData* data = Manager().Lookup(id)->m_pEditBox.get();
    // Removal destroys the edit box's window.
    Manager().Remove(id);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(data->m_pTextBuffer, nullptr) << "the text buffer goes with the edit box";

    char buffer[8] = "#######";
    // Each refused id: 0, the parent window, a button, the removed box and an unknown id.
    for (int bad : {0, m_iFirstId, button, id, 9999})
    {
        EXPECT_EQ(Manager().SetCharacterFilter(bad, nullptr, nullptr, nullptr), 0) << bad;
        EXPECT_EQ(Manager().ShowEditBox(bad), 0) << bad;
        EXPECT_EQ(Manager().ClearEditBox(bad), 0) << bad;
        EXPECT_EQ(Manager().SetEditText(bad, "x"), 0) << bad;
        EXPECT_EQ(Manager().EditTextLength(bad), 0) << bad;
        EXPECT_EQ(Manager().GetEditText(bad, nullptr, 0), nullptr) << bad;
        EXPECT_EQ(Manager().GetEditText(bad, buffer, 4), nullptr) << bad;
    }
    // A refused call leaves the caller's buffer untouched.
    EXPECT_STREQ(buffer, "#######");
}

} // namespace
} // namespace toolkit
