/*
 * Tests BindTheme, which loads a theme library through a ThemeLibraryLoader and keeps its three
 * drawing functions only when all three are found. Also tests the WindowSystem started by the
 * UI-thread fixture, checking its registered window classes, GDI fonts and pens, and named colour
 * table. FakeThemeLoader lets the binding test choose which functions exist and whether the
 * library loads at all. It also counts how often the library is freed.
 */
#include "UiThreadFixture.h"

#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Theme.h"
#include "toolkit/controls/ThemeBinding.h"
#include "toolkit/controls/WindowSystem.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace toolkit {
namespace {

using namespace platform;

// A theme library made of whichever functions the test lists.
class FakeThemeLoader final : public ThemeLibraryLoader
{
public:
    // functions lists the names Find will resolve; passing loads as false makes Load return null.
    explicit FakeThemeLoader(std::set<std::string> functions, bool loads = true)
        : m_functions(std::move(functions)), m_bLoads(loads)
    {}
    void* Load(const char* library) override
    {
        m_sLoaded = library;
        // Returns the fake itself as a non-null handle, or null when loading should fail, and
        // records which library name was asked for.
        return m_bLoads ? this : nullptr;
    }
    void* Find(void*, const char* function) override
    {
        // Every listed name resolves to the same empty function, because the tests only check
        // whether pointers are null.
        return m_functions.count(function) ? reinterpret_cast<void*>(&Dummy) : nullptr;
    }
    void Free(void*) override { ++m_iFreed; }

    static void Dummy() {}
    std::set<std::string> m_functions;
    bool m_bLoads;
    std::string m_sLoaded;
    int m_iFreed = 0;
};

TEST(ThemeBinding, AllThreeFunctionsOrNothing)
{
    FakeThemeLoader full({"OpenThemeData", "DrawThemeBackground", "DrawThemeText"});
    ThemeBinding bound = BindTheme(&full);
    EXPECT_EQ(full.m_sLoaded, "uxTheme.dll");
    EXPECT_TRUE(bound.IsBound());
    EXPECT_NE(bound.m_pOpenThemeData, nullptr);
    EXPECT_NE(bound.m_pDrawThemeBackground, nullptr);
    EXPECT_NE(bound.m_pDrawThemeText, nullptr);
    UnbindTheme(bound, &full);
    EXPECT_EQ(full.m_iFreed, 1);
    EXPECT_FALSE(bound.IsBound());

    // Dropping any one of the three functions must leave all three pointers null and still free
    // the library exactly once.
    for (const char* missing : {"OpenThemeData", "DrawThemeBackground", "DrawThemeText"})
    {
        std::set<std::string> functions{"OpenThemeData", "DrawThemeBackground", "DrawThemeText"};
        functions.erase(missing);
        FakeThemeLoader partial(functions);
        const ThemeBinding binding = BindTheme(&partial);
        EXPECT_FALSE(binding.IsBound()) << missing;
        EXPECT_EQ(binding.m_pOpenThemeData, nullptr);
        EXPECT_EQ(binding.m_pDrawThemeBackground, nullptr);
        EXPECT_EQ(binding.m_pDrawThemeText, nullptr);
        EXPECT_EQ(partial.m_iFreed, 1) << "the library is given back";
    }

    FakeThemeLoader absent({"OpenThemeData", "DrawThemeBackground", "DrawThemeText"}, false);
    EXPECT_FALSE(BindTheme(&absent).IsBound());
    // A library that never loaded is never freed.
    EXPECT_EQ(absent.m_iFreed, 0);
    EXPECT_EQ(BindTheme(nullptr).IsBound(), platform::ThemeLibraryPresent())
        << "the platform's theme engine, unless QV_THEME=classic";
    // The caller's QV_THEME is saved so it can be put back at the end. If it was unset, the later
    // unsetenv already leaves it that way.
    const char* before = std::getenv("QV_THEME");
    std::string saved = before ? before : "";
    setenv("QV_THEME", "classic", 1);
    EXPECT_FALSE(BindTheme(nullptr).IsBound()) << "classic: no theme library";
    unsetenv("QV_THEME");
    ThemeBinding engine = BindTheme(nullptr);
    EXPECT_TRUE(engine.IsBound()) << "our own engine by default";
    UnbindTheme(engine, nullptr);
    if (before)
        setenv("QV_THEME", saved.c_str(), 1);
}

using WindowSystemTest = testing::UiThreadFixture;

TEST_F(WindowSystemTest, StartUpRegistersClassesObjectsAndColours)
{
    WindowSystem& system = Manager().System();
    EXPECT_EQ(WindowSystem::Current(), &system);
    EXPECT_EQ(system.Theme().IsBound(), platform::ThemeLibraryPresent());
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    // Each of the four classes must exist in the system's instance and have no background brush of
    // its own.
    for (const char* name : {"ce_VerEdiWin", "ce_UserWin", "ce_TesButton", "ce_TesEditBox"})
    {
        EXPECT_TRUE(GetClassInfoExA(system.Instance(), name, &info)) << name;
        EXPECT_EQ(info.hbrBackground, nullptr) << name;
    }
    for (const char* name : {"ce_VerEdiWin", "ce_UserWin"})
    {
        ASSERT_TRUE(GetClassInfoExA(system.Instance(), name, &info)) << name;
        EXPECT_NE(info.hIcon, nullptr) << name;
        // The two top-level classes use icon resource 128 from the executable and the standard
        // arrow cursor.
        EXPECT_EQ(info.hIcon, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128))) << name;
        EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW)) << name;
        EXPECT_NE(info.hCursor, nullptr) << name;
    }
    GetClassInfoExA(system.Instance(), "ce_UserWin", &info);
    EXPECT_EQ(info.style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_NE(system.BaseButtonProcedure(), nullptr);
    EXPECT_NE(system.BaseEditProcedure(), nullptr);

    EXPECT_NE(system.DefaultFont(), nullptr);
    EXPECT_EQ(system.ListBoxFont(), system.DefaultFont());
    LOGFONTA font{};
    ASSERT_NE(GetObjectA(system.DefaultFont(), sizeof font, &font), 0);
    // The default font must be an 18-by-7 Arial at weight 700, and the list box font is the very
    // same handle.
    EXPECT_EQ(font.lfHeight, 18);
    EXPECT_EQ(font.lfWidth, 7);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    for (HPEN pen : {system.HighlightPen(), system.DarkShadowPen(), system.ShadowPen()})
        EXPECT_NE(pen, nullptr);

    // DefineColour returns 1 for GREEN and 0 for Teal, and LookUpColour then finds Teal under its
    // lower-case name.
    EXPECT_EQ(system.LookUpColour("lightblue"), 0xFF8080u);
    EXPECT_EQ(system.DefineColour("GREEN", 0x00FF00), 1);
    EXPECT_EQ(system.DefineColour("Teal", 0x808000), 0);
    EXPECT_EQ(system.LookUpColour("teal"), 0x808000u);
}

TEST(WindowSystemColours, SystemColourByIndex)
{
    EXPECT_EQ(WindowSystem::SystemColour(1), GetSysColor(COLOR_MENU));
    // Of the indices tried, only 1 maps to a platform colour. Every other one, including negative
    // and out-of-range values, gives 0x808080.
    for (int index : {0, 2, 4, 15, -1, 1000})
        EXPECT_EQ(WindowSystem::SystemColour(index), 0x808080u) << index;
}

} // namespace
} // namespace toolkit
