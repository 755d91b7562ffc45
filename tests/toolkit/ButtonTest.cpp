// The toolkit's button: theme states and blending as tables, themed and old-style
// pictures pixel by pixel (drawn into a memory context through the owner's draw
// request), automatic size, and presses from injected clicks seen by a waiting worker.

#include "UiThreadFixture.h"

#include "platform/Gdi.h"
#include "platform/Theme.h"
#include "toolkit/windows/ButtonControl.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing::UiThreadFixture;

// Expected theme states for owner-draw state bits: ODS_SELECTED counts as pressed only together
// with ODS_FOCUS, ODS_HOTLIGHT gives the hot state only without focus, and the disabled flag
// yields PBS_DISABLED whatever bits are set.
TEST(ButtonStates, ThemeStateFromDrawState)
{
    struct Case
    {
        UINT state;
        bool disabled;
        int expected;
    };
    const Case cases[] = {
        {0, false, PBS_NORMAL},
        {ODS_HOTLIGHT, false, PBS_HOT},
        {ODS_HOTLIGHT | ODS_FOCUS, false, PBS_NORMAL},
        {ODS_SELECTED, false, PBS_NORMAL},
        {ODS_SELECTED | ODS_FOCUS, false, PBS_PRESSED},
        {ODS_SELECTED | ODS_FOCUS | ODS_HOTLIGHT, false, PBS_PRESSED},
        {ODS_SELECTED | ODS_FOCUS, true, PBS_DISABLED},
        {ODS_HOTLIGHT, true, PBS_DISABLED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonThemeState(c.state, c.disabled), c.expected) << c.state << " " << c.disabled;
}

// Each row parses an option string, derives the theme state from the parsed disabled flag and asks
// for the alpha. Spaces around '=' and '/' are accepted. Without a hot value, hot keeps the face
// alpha while pressed takes the hot alpha, which defaults to 0. A value of 300 keeps its low 8
// bits (300 - 256 = 44), and a disabled button stays at its face alpha even when hot.
TEST(ButtonStates, BlendOpacity)
{
    struct Case
    {
        const char* options;
        UINT state;
        int expected;
    };
    const Case cases[] = {
        {"transparent=128/hot=255", 0, 128},
        {"transparent=128/hot=255", ODS_HOTLIGHT, 255},
        {"transparent=128/hot=255", ODS_SELECTED | ODS_FOCUS, 255},
        {"transparent = 128 / hot = 255", ODS_HOTLIGHT, 255},
        {"transparent=128", ODS_HOTLIGHT, 128},           // no hot alpha: the face alpha
        {"transparent=128", ODS_SELECTED | ODS_FOCUS, 0}, // pressed: the hot alpha even when 0
        {"transparent=300", 0, 44},                       // low 8 bits
        {"transparent=100/hot=200,disabled", ODS_HOTLIGHT, 100},
    };
    for (const Case& c : cases)
    {
        ButtonData button;
        ReadButtonOptions(c.options, button);
        const int state = ButtonThemeState(c.state, button.m_bDisabled);
        EXPECT_EQ(ButtonBlendOpacity(c.state, state, button.m_iFaceAlpha, button.m_iHotAlpha), c.expected)
            << c.options << " state " << c.state;
    }
}

// With no option string a button is owner drawn and themed, not transparent, with face alpha -1
// and hot alpha 0. Mixed case and spaces after commas are accepted, and a bare 'transparent'
// leaves the face alpha at -1.
TEST(ButtonOptions, Fields)
{
    ButtonData plain;
    ReadButtonOptions(nullptr, plain);
    EXPECT_TRUE(plain.m_bOwnerDrawn);
    EXPECT_TRUE(plain.m_bThemed);
    EXPECT_FALSE(plain.m_bTransparent);
    EXPECT_EQ(plain.m_iFaceAlpha, -1);
    EXPECT_EQ(plain.m_iHotAlpha, 0);

    ButtonData all;
    ReadButtonOptions("Depressed, SYSTEM, hide, transparent, oldstyle, disabled", all);
    EXPECT_TRUE(all.m_bRecessed);
    EXPECT_FALSE(all.m_bOwnerDrawn);
    EXPECT_TRUE(all.m_bHide);
    EXPECT_TRUE(all.m_bTransparent);
    EXPECT_EQ(all.m_iFaceAlpha, -1);
    EXPECT_FALSE(all.m_bThemed);
    EXPECT_TRUE(all.m_bDisabled);
}

// A memory picture that a button is drawn into, and its pixels.
class Picture
{
public:
    // Holds a memory context with a bitmap of the given size selected into it, filled once with
    // the background so that pixels the button leaves alone still read as that colour.
    Picture(int width, int height, COLORREF background) : m_iWidth(width), m_iHeight(height)
    {
        m_hDc = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateCompatibleBitmap(m_hDc, width, height);
        m_hOld = SelectObject(m_hDc, m_hBitmap);
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, width, height};
        FillRect(m_hDc, &all, brush);
        DeleteObject(brush);
    }
    ~Picture()
    {
        // The bitmap is selected out again before it and the context are deleted, as GDI requires.
        SelectObject(m_hDc, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDc);
    }
    HDC Dc() const { return m_hDc; }
    COLORREF At(int x, int y) const { return GetPixel(m_hDc, x, y); }
    int m_iWidth, m_iHeight;

private:
    HDC m_hDc;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
};

// Extracts the 8-bit channel at the given bit offset: for 0x123456, shift 8 gives 0x34 and shift
// 16 gives 0x12.
int Channel(COLORREF colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

// Compares only the three low channels and ignores the top byte; with tolerance 3, 0x808080 and
// 0x838080 are near, but 0x808080 and 0x848080 are not.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

class ButtonTest : public UiThreadFixture
{
protected:
    static constexpr int kWidth = 80, kHeight = 30;

    // Draws the button into the picture as its owner does for WM_DRAWITEM.
    void Draw(int id, Picture& picture, UINT state, UINT action = ODA_DRAWENTIRE)
    {
        // An unknown id makes the helper return without drawing, after recording a fatal failure.
        // The item rectangle comes from the registry's stored size, so automatically sized buttons
        // are drawn at the size they were given.
        RegistryEntry* entry = Manager().Lookup(id);
        ASSERT_NE(entry, nullptr);
        // The draw request goes through RunOnUiThread, DrawButton is handed the owner's
        // user-window record, and it must report the item as handled.
        Manager().RunOnUiThread([&] {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.itemAction = action;
            item.itemState = state;
            item.hwndItem = entry->m_hWnd;
            item.hDC = picture.Dc();
            item.rcItem = RECT{0, 0, entry->m_iWidth, entry->m_iHeight};
            EXPECT_TRUE(Manager().DrawButton(*Manager().LookupUserWindow(m_iFirstId), item));
        });
    }

    // The screen point at the middle of a button.
    POINT Middle(int id)
    {
        RegistryEntry* entry = Manager().Lookup(id);
        // Centre in the owner's client coordinates, converted to screen coordinates for injected
        // input: a button at x 40 with width 100 is probed at client x 90.
        POINT point{entry->m_iX + entry->m_iWidth / 2, entry->m_iY + entry->m_iHeight / 2};
        ClientToScreen(Handle(m_iFirstId), &point);
        return point;
    }

    // Waits until the button's pressed flag is set, without clearing it, and its click has
    // ended (the press sets the flag; until the release is dispatched the button holds the
    // mouse capture, and a click injected then would go to it).
    bool PressedSoon(int id)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The flag is only loaded here, so a later WasPressed still reads it and clears it.
            if (Manager().Lookup(id)->m_pButton->m_iPressed.load() && !GetCapture())
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

// Draws an enabled and a disabled button in each state and compares four probes (top middle, left
// middle, bottom middle and one pixel in from the corner) with the theme's own push-button
// background.
TEST_F(ButtonTest, ThemedStatesMatchTheThemeAndPressOnlyWhenEnabled)
{
    const int id = Manager().CreateButton(m_iFirstId, 10, 10, kWidth, kHeight, "", nullptr);
    const int disabled = Manager().CreateButton(m_iFirstId, 10, 50, kWidth, kHeight, "", "disabled");
    ASSERT_NE(id, 0);
    ASSERT_TRUE(Manager().Lookup(id)->m_pButton->m_bThemed) << "the platform's theme is on in tests";
    struct Case
    {
        int button;
        UINT state;
        int themeState;
    };
    const Case cases[] = {
        {id, 0, PBS_NORMAL},
        {id, ODS_HOTLIGHT, PBS_HOT},
        {id, ODS_SELECTED | ODS_FOCUS, PBS_PRESSED},
        {disabled, ODS_SELECTED | ODS_FOCUS, PBS_DISABLED},
    };
    HANDLE theme = OpenThemeData(nullptr, L"Button");
    ASSERT_NE(theme, nullptr);
    for (const Case& c : cases)
    {
        Picture drawn(kWidth, kHeight, 0x123456), expected(kWidth, kHeight, 0x123456);
        Draw(c.button, drawn, c.state, ODA_SELECT);
        const RECT rect{0, 0, kWidth - 1, kHeight - 1};
        DrawThemeBackground(theme, expected.Dc(), BP_PUSHBUTTON, c.themeState, &rect, &rect);
        for (POINT p :
             {POINT{kWidth / 2, 2}, POINT{3, kHeight / 2}, POINT{kWidth / 2, kHeight - 3}, POINT{1, 1}})
            EXPECT_EQ(drawn.At(p.x, p.y), expected.At(p.x, p.y)) << "state " << c.themeState << " at " << p.x;
        // Drawing the enabled button selected and focused counts as one press, read and cleared
        // here; the disabled button drawn in that state records none.
        EXPECT_EQ(Manager().WasPressed(c.button), c.themeState == PBS_PRESSED ? 1 : 0) << c.themeState;
    }
    CloseThemeData(theme);
}

TEST_F(ButtonTest, BlendedFaceOverTheSnapshot)
{
    // The window's background shows through a face drawn at opacity 128.
    const int id = Manager().CreateButton(m_iFirstId, 20, 20, -10, -6, "", "transparent=128/hot=255");
    ASSERT_NE(id, 0);
    RegistryEntry* entry = Manager().Lookup(id);
    // The transparent button must hold a snapshot; a zero here would leave nothing to blend the
    // face over.
    ASSERT_NE(entry->m_pButton->m_iSnapshot, 0);
    const int w = entry->m_iWidth, h = entry->m_iHeight;
    HANDLE theme = OpenThemeData(nullptr, L"Button");
    Picture face(w, h, kDefaultWindowBackground);
    const RECT rect{0, 0, w - 1, h - 1};
    DrawThemeBackground(theme, face.Dc(), BP_PUSHBUTTON, PBS_NORMAL, &rect, &rect);
    CloseThemeData(theme);

    // Both targets start black, so a result near the blended value shows the face was mixed with
    // the window background rather than with the target's own pixels.
    Picture normal(w, h, 0), hot(w, h, 0);
    Draw(id, normal, 0);
    Draw(id, hot, ODS_HOTLIGHT);
    const POINT p{w / 2, 2};
    const COLORREF background = kDefaultWindowBackground, solid = face.At(p.x, p.y);
    COLORREF half = 0;
    // Per channel, (background × 127 + face × 128) / 255: a background channel of 240 and a face
    // channel of 200 give 56080 / 255 = 219 after integer division.
    for (int shift : {0, 8, 16})
        half |= static_cast<COLORREF>((Channel(background, shift) * 127 + Channel(solid, shift) * 128) / 255)
                << shift;
    EXPECT_TRUE(Near(normal.At(p.x, p.y), half, 3)) << std::hex << normal.At(p.x, p.y) << " " << half;
    // A hot alpha of 255 makes the hot draw match the theme's hot face over the window background,
    // within 2 per channel.
    Picture hotFace(w, h, kDefaultWindowBackground);
    HANDLE again = OpenThemeData(nullptr, L"Button");
    DrawThemeBackground(again, hotFace.Dc(), BP_PUSHBUTTON, PBS_HOT, &rect, &rect);
    CloseThemeData(again);
    EXPECT_TRUE(Near(hot.At(p.x, p.y), hotFace.At(p.x, p.y), 2)) << "opaque while hot";
}

TEST_F(ButtonTest, OldStyleFramesPixelByPixel)
{
    // The variable is set only around the creation and removed at once, so the classic look is
    // chosen when the button is created and later tests start without it.
    setenv("QV_THEME", "classic", 1);
    const int id = Manager().CreateButton(m_iFirstId, 10, 10, kWidth, kHeight, "", nullptr);
    unsetenv("QV_THEME");
    ASSERT_NE(id, 0);
    ASSERT_FALSE(Manager().Lookup(id)->m_pButton->m_bThemed);
    const COLORREF face = 0x00A0B0, white = 0xFFFFFF, dark = 0x404040, grey = 0x808080;
    ASSERT_EQ(Manager().SetControlFaceColour(id, face), 1);
    const int w = kWidth, h = kHeight;
    struct Probe
    {
        int x, y;
        COLORREF colour;
    };
    Picture raised(w, h, 0x111111), pushed(w, h, 0x111111);
    // Showing the button drew it once already, so the face is filled now.
    Draw(id, raised, 0);
    // Raised frame: white along the outer top and left, dark along the outer bottom and right,
    // grey one pixel inside on the bottom and right, and the face colour elsewhere.
    const Probe raisedProbes[] = {
        {0, 0, white},    {5, 0, white},    {w - 1, 0, white},    {0, 5, white},    {0, h - 1, dark},
        {5, h - 1, dark}, {w - 1, 5, dark}, {w - 1, h - 1, dark}, {1, h - 2, grey}, {5, h - 2, grey},
        {w - 2, 5, grey}, {w - 2, 1, face}, {w / 2, h / 2, face}, {1, 1, face},
    };
    for (const Probe& p : raisedProbes)
        EXPECT_EQ(raised.At(p.x, p.y), p.colour) << "raised " << p.x << "," << p.y;

    Draw(id, pushed, ODS_SELECTED | ODS_FOCUS, ODA_SELECT);
    // Pushed frame, the reverse: dark outer top and left, white outer bottom and right, grey one
    // pixel inside on the top and left, with some corner pixels left in the face colour.
    const Probe pushedProbes[] = {
        {w - 1, 0, white}, {w - 1, 5, white}, {5, h - 1, white}, {0, h - 1, face}, {0, h - 2, dark},
        {0, 0, dark},      {5, 0, dark},      {w - 2, 0, face},  {1, h - 3, grey}, {1, 1, grey},
        {5, 1, grey},      {w - 3, 1, face},  {2, 2, face},
    };
    for (const Probe& p : pushedProbes)
        EXPECT_EQ(pushed.At(p.x, p.y), p.colour) << "pushed " << p.x << "," << p.y;
    // The pushed draw recorded one press; WasPressed clears it, so asking again answers 0.
    EXPECT_EQ(Manager().WasPressed(id), 1);
    EXPECT_EQ(Manager().WasPressed(id), 0);
}

// Each automatically sized old-style button has black text on a 0x808000 face and is drawn over a
// picture of that colour; its inside is scanned for white, black and 0xC0C0C0 pixels. Recessed
// captions show white and black, disabled ones only the light colour, plain ones only black.
TEST_F(ButtonTest, RecessedAndDisabledCaptions)
{
    struct Case
    {
        const char* options;
        bool white, black, light;
    };
    const Case cases[] = {
        {"oldstyle,recessed", true, true, false},
        {"oldstyle,disabled", false, false, true},
        {"oldstyle", false, true, false}, // the default text colour on the face
    };
    for (const Case& c : cases)
    {
        const int id = Manager().CreateButton(m_iFirstId, 10, 10, -20, -10, "Engraved", c.options);
        ASSERT_NE(id, 0);
        Manager().SetControlTextColour(id, 0x000000);
        Manager().SetControlFaceColour(id, 0x808000);
        RegistryEntry* entry = Manager().Lookup(id);
        Picture picture(entry->m_iWidth, entry->m_iHeight, 0x808000);
        Draw(id, picture, 0);
        bool white = false, black = false, light = false;
        // The two-pixel margin skips the frame, whose outer white and inner grey lines would
        // otherwise count as caption pixels.
        for (int y = 2; y < entry->m_iHeight - 2; ++y)
            for (int x = 2; x < entry->m_iWidth - 2; ++x)
            {
                const COLORREF pixel = picture.At(x, y);
                white |= pixel == 0xFFFFFF;
                black |= pixel == 0x000000;
                light |= pixel == 0xC0C0C0;
            }
        EXPECT_EQ(white, c.white) << c.options;
        EXPECT_EQ(black, c.black) << c.options;
        EXPECT_EQ(light, c.light) << c.options;
    }
}

// Compares the captured window at a probe near the top with the theme's hot and normal references
// while the mouse moves on, off and back; the tracking flag is read through RunOnUiThread.
TEST_F(ButtonTest, HoverDrawsHotAndLeavingDrawsNormal)
{
    const int id = Manager().CreateButton(m_iFirstId, 40, 40, kWidth, kHeight, "", nullptr);
    ASSERT_NE(id, 0);
    HWND button = Handle(id);
    HANDLE theme = OpenThemeData(nullptr, L"Button");
    Picture hot(kWidth, kHeight, 0), normal(kWidth, kHeight, 0);
    const RECT rect{0, 0, kWidth - 1, kHeight - 1};
    DrawThemeBackground(theme, hot.Dc(), BP_PUSHBUTTON, PBS_HOT, &rect, &rect);
    DrawThemeBackground(theme, normal.Dc(), BP_PUSHBUTTON, PBS_NORMAL, &rect, &rect);
    CloseThemeData(theme);
    const POINT probe{kWidth / 2, 3};
    ASSERT_NE(hot.At(probe.x, probe.y), normal.At(probe.x, probe.y));
    // Polls window captures for up to 5 seconds until the probe pixel has the colour.
    auto shows = [&](COLORREF colour) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline)
        {
            int width = 0, height = 0;
            std::string pixels;
            if (CaptureWindow(button, &width, &height, &pixels))
            {
                std::uint32_t rgb = 0;
                // Captured pixels are 4 bytes each, row after row: in an 80-wide capture the probe
                // at (40, 3) starts at byte (3 × 80 + 40) × 4 = 1120.
                std::memcpy(&rgb, pixels.data() + (static_cast<std::size_t>(probe.y) * width + probe.x) * 4,
                            4);
                // The capture holds red in bits 16 to 23 and blue in the low byte, so the channels
                // are swapped into RGB order before comparing with GetPixel colours.
                if (RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) == colour)
                    return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    std::this_thread::sleep_for(50ms);
    const POINT over = Middle(id);
    InjectMouseMove(over.x, over.y);
    EXPECT_TRUE(shows(hot.At(probe.x, probe.y))) << "hot under the mouse";
    InjectMouseMove(over.x, over.y + kHeight * 3);
    EXPECT_TRUE(shows(normal.At(probe.x, probe.y))) << "normal once the mouse left";
    bool tracking = true;
    Manager().RunOnUiThread([&] { tracking = Manager().Lookup(id)->m_pButton->m_bTracking; });
    EXPECT_FALSE(tracking);
    InjectMouseMove(over.x, over.y);
    EXPECT_TRUE(shows(hot.At(probe.x, probe.y))) << "hot again";
    Manager().RunOnUiThread([&] { tracking = Manager().Lookup(id)->m_pButton->m_bTracking; });
    EXPECT_TRUE(tracking) << "armed again on entry";
}

// Sends WM_ERASEBKGND with a picture filled 0x010203. The transparent button (snapshot, no face
// alpha) and the plain one paint the default window background, the old-style one leaves the
// picture as it was, and all three answer 1.
TEST_F(ButtonTest, EraseBackgroundPaintsTheSnapshotOrTheWindowColour)
{
    const int transparent = Manager().CreateButton(m_iFirstId, 20, 20, -10, -6, "", "transparent");
    const int plain = Manager().CreateButton(m_iFirstId, 20, 80, kWidth, kHeight, "", nullptr);
    const int old = Manager().CreateButton(m_iFirstId, 20, 140, kWidth, kHeight, "", "oldstyle");
    ASSERT_NE(Manager().Lookup(transparent)->m_pButton->m_iSnapshot, 0);
    EXPECT_EQ(Manager().Lookup(transparent)->m_pButton->m_iFaceAlpha, -1);
    struct Case
    {
        int id;
        COLORREF expected;
    };
    for (const Case& c : {Case{transparent, kDefaultWindowBackground}, Case{plain, kDefaultWindowBackground},
                          Case{old, 0x010203}})
    {
        Picture picture(kWidth, kHeight, 0x010203);
        LRESULT answer = 0;
        Manager().RunOnUiThread([&] {
            answer = SendMessageA(Handle(c.id), WM_ERASEBKGND, reinterpret_cast<WPARAM>(picture.Dc()), 0);
        });
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(picture.At(5, 5), c.expected) << c.id;
    }
}

// With width -30 and height 0, the width is the caption extent plus the border frame, the largest
// character width and 30, and the height is caption height plus frame plus half that width: a 40 ×
// 13 caption, frame 2 and width 15 give 87 by 22, with text at x (87 − 40) / 2 = 23.
TEST_F(ButtonTest, AutomaticSizeAndCentredCaption)
{
    const int id = Manager().CreateButton(m_iFirstId, 30, 40, -30, 0, "Install", "oldstyle");
    ASSERT_NE(id, 0);
    RegistryEntry* entry = Manager().Lookup(id);
    int maxWidth = 0, frameX = 0, frameY = 0;
    SIZE caption{};
    Manager().RunOnUiThread([&] {
        // The metrics are taken before the owner's font is selected, so tmMaxCharWidth comes from
        // the window's default font while the extent is measured in the owner's font.
        HDC dc = GetDC(entry->m_hWnd);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        maxWidth = metrics.tmMaxCharWidth;
        HGDIOBJ old = SelectObject(dc, Manager().LookupUserWindow(m_iFirstId)->m_hFont);
        GetTextExtentPoint32A(dc, "Install", 7, &caption);
        SelectObject(dc, old);
        ReleaseDC(entry->m_hWnd, dc);
        RECT frame{};
        // The frame is what a bordered child window adds around its client area, with no menu.
        AdjustWindowRectEx(&frame, WS_CHILD | WS_VISIBLE | WS_BORDER, FALSE, 0);
        frameX = frame.right - frame.left;
        frameY = frame.bottom - frame.top;
    });
    ASSERT_GT(caption.cx, 0);
    EXPECT_EQ(entry->m_iWidth, caption.cx + frameX + maxWidth + 30);
    EXPECT_EQ(entry->m_iHeight, caption.cy + frameY + maxWidth / 2);
    EXPECT_EQ(entry->m_pButton->m_iTextX, (entry->m_iWidth - caption.cx) / 2);
    EXPECT_EQ(entry->m_pButton->m_iTextY, (entry->m_iHeight - caption.cy) / 2);
    RECT window{};
    GetClientRect(entry->m_hWnd, &window);
    EXPECT_EQ(window.right, entry->m_iWidth);
    EXPECT_EQ(Manager().LastControlRight(), 30 + entry->m_iWidth);
    EXPECT_EQ(Manager().LastControlBottom(), 40 + entry->m_iHeight);
    EXPECT_EQ(Manager().LastControlWidth(), entry->m_iWidth);

    // Both sizes given: the owner's font, centred all the same.
    const int fixed = Manager().CreateButton(m_iFirstId, 30, 100, 200, 40, "Install", nullptr);
    EXPECT_EQ(Manager().Lookup(fixed)->m_pButton->m_iTextX, (200 - caption.cx) / 2);
    EXPECT_NE(Manager().Lookup(fixed)->m_pButton->m_hFont, nullptr);
}

// A caption of 999 characters is accepted; one of 1000 is refused and the old caption is kept.
// Owner id 0 or a button as owner creates nothing, and 0, the owner's id and an unknown id answer
// 0 to every button call.
TEST_F(ButtonTest, CaptionsAndBadIds)
{
    const int id = Manager().CreateButton(m_iFirstId, 10, 10, 100, 30, "Next", "name=Next");
    ASSERT_NE(id, 0);
    EXPECT_EQ(Manager().CreateButton(0, 0, 0, 10, 10, "x", nullptr), 0);
    EXPECT_EQ(Manager().CreateButton(id, 0, 0, 10, 10, "x", nullptr), 0) << "a button owns no button";
    EXPECT_STREQ(Manager().ButtonCaption(id), "Next");
    EXPECT_EQ(Manager().SetButtonCaption(id, std::string(1000, 'x').c_str()), 0);
    EXPECT_STREQ(Manager().ButtonCaption(id), "Next");
    EXPECT_EQ(Manager().SetButtonCaption(id, std::string(999, 'x').c_str()), 1);
    EXPECT_EQ(Manager().SetButtonCaption(id, "Back"), 1);
    EXPECT_STREQ(Manager().ButtonCaption(id), "Back");
    EXPECT_EQ(Manager().ButtonCaption(m_iFirstId), nullptr);
    for (int bad : {0, m_iFirstId, 9999})
    {
        EXPECT_EQ(Manager().PressButton(bad), 0);
        EXPECT_EQ(Manager().WasPressed(bad), 0);
        EXPECT_EQ(Manager().RepaintButton(bad), 0);
        EXPECT_EQ(Manager().SetButtonCaption(bad, "x"), 0);
    }
    EXPECT_EQ(Manager().RepaintButton(id), 1);
    EXPECT_EQ(Manager().PressButton(id), 1);
    EXPECT_EQ(Manager().ClearPressed(id), 0);
    EXPECT_EQ(Manager().WasPressed(id), 0);

    // A removed button is a bad id, and its window and font are gone.
    HWND window = Handle(id);
    const ButtonData* data = Manager().Lookup(id)->m_pButton.get();
    Manager().Remove(id);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Manager().Lookup(id), nullptr);
    EXPECT_EQ(data->m_hFont, nullptr);
    EXPECT_EQ(Manager().PressButton(id), 0);
    EXPECT_EQ(Manager().ButtonCaption(id), nullptr);
}

// Each BN_CLICKED or BN_DOUBLECLICKED naming the button flips every bit of its state word,
// whichever window receives it, so the word runs 0, ~0, 0, ~0.
TEST_F(ButtonTest, CommandNotificationsInvertTheStateWord)
{
    const int id = Manager().CreateButton(m_iFirstId, 10, 10, 100, 30, "Go", nullptr);
    ASSERT_NE(id, 0);
    const ButtonData& button = *Manager().Lookup(id)->m_pButton;
    auto notify = [&](HWND owner, WORD code) {
        SendMessageA(owner, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(Handle(id)));
    };
    EXPECT_EQ(button.m_iStateWord.load(), 0);
    notify(Handle(m_iFirstId), BN_CLICKED);
    EXPECT_EQ(button.m_iStateWord.load(), ~0);
    notify(Manager().MainWindow(), BN_CLICKED);
    EXPECT_EQ(button.m_iStateWord.load(), 0) << "the main window's procedure inverts it too";
    notify(Handle(m_iFirstId), BN_DOUBLECLICKED);
    EXPECT_EQ(button.m_iStateWord.load(), ~0);
}

TEST_F(ButtonTest, WorkerWakesOnClickAndNoClickIsLost)
{
    const int id = Manager().CreateButton(m_iFirstId, 40, 40, 100, 30, "Go", "name=Go");
    const int other = Manager().CreateButton(m_iFirstId, 40, 120, 100, 30, "Other", "name=Other");
    ASSERT_NE(id, 0);
    ASSERT_NE(other, 0);
    std::this_thread::sleep_for(50ms);

    std::atomic<int> woken{-1};
    // WaitForEvents blocks until an event named Go arrives for the owner window; its answer is
    // stored here, and -1 means it has not returned yet.
    std::thread worker([&] { woken.store(Manager().WaitForEvents(m_iFirstId, "Go")); });
    // Wait until the worker is suspended in its wait: a click before that is not an event
    // it waits for. A slow machine may take long; if it never suspends, removing the window
    // answers the wait so that the test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!Manager().WaitStatus().m_iWaiterSuspended.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    if (!Manager().WaitStatus().m_iWaiterSuspended.load())
    {
        Manager().Remove(m_iFirstId);
        worker.join();
        FAIL() << "the worker never suspended in its wait";
    }
    const POINT elsewhere = Middle(other);
    InjectClick(elsewhere.x, elsewhere.y);
    ASSERT_TRUE(PressedSoon(other));
    EXPECT_EQ(woken.load(), -1) << "another button's press does not wake a wait on this one";
    const POINT at = Middle(id);
    InjectClick(at.x, at.y);
    // join returns once the click on Go has ended the wait, which answers 1; the press also stays
    // in the button's flag for one WasPressed.
    worker.join();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_EQ(Manager().WasPressed(id), 1);
    EXPECT_EQ(Manager().WasPressed(id), 0);

    // Nobody waits: the click is kept in the flag until the worker polls.
    InjectClick(at.x, at.y);
    ASSERT_TRUE(PressedSoon(id));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Manager().WasPressed(id), 1);
    // The earlier click on the other button was never read, since PressedSoon does not clear the
    // flag, so it is still reported here.
    EXPECT_EQ(Manager().WasPressed(other), 1);
}

// With no options a click runs the callback on the user-interface thread, with AsThread on a
// thread that is neither that one nor the test's, and PressButton with empty options runs it on
// the caller's thread.
TEST_F(ButtonTest, CallbackAsThreadRunsOnItsOwnThread)
{
    const int id = Manager().CreateButton(m_iFirstId, 40, 40, 100, 30, "Go", nullptr);
    ASSERT_NE(id, 0);
    struct Seen
    {
        // A promise can be set only once, so each registration gets its own record; a second run
        // into the same one would throw.
        std::promise<std::thread::id> thread;
    };
    Seen onUi, onThread, direct;
    auto record = [](void* data) { static_cast<Seen*>(data)->thread.set_value(std::this_thread::get_id()); };
    std::thread::id uiThread;
    Manager().RunOnUiThread([&] { uiThread = std::this_thread::get_id(); });

    // A click runs it on the user-interface thread, or on a thread of its own.
    EXPECT_EQ(Manager().SetButtonCallback(id, record, &onUi, nullptr), 0);
    std::this_thread::sleep_for(50ms);
    POINT at = Middle(id);
    InjectClick(at.x, at.y);
    auto ui = onUi.thread.get_future();
    ASSERT_EQ(ui.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(ui.get(), uiThread);

    Manager().SetButtonCallback(id, record, &onThread, "AsThread, AsClass");
    std::this_thread::sleep_for(600ms); // no double click
    InjectClick(at.x, at.y);
    auto own = onThread.thread.get_future();
    ASSERT_EQ(own.wait_for(5s), std::future_status::ready);
    const std::thread::id ownThread = own.get();
    EXPECT_NE(ownThread, uiThread);
    EXPECT_NE(ownThread, std::this_thread::get_id());

    // Press runs it on the caller's thread without "AsThread".
    Manager().SetButtonCallback(id, record, &direct, "");
    EXPECT_EQ(Manager().PressButton(id), 1);
    EXPECT_EQ(direct.thread.get_future().get(), std::this_thread::get_id());
}

} // namespace
} // namespace toolkit
