#include "installer/WelcomeScreen.h"

#include "installer/Texts.h"
#include "package/BlockCipher.h"
#include "platform/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace installer {

namespace {

// Longest line of the welcome text printed at once.
constexpr size_t kMaxWelcomeLine = 510;

} // namespace

void WelcomeScreen::Build()
{
    platform::RECT client{};
    platform::GetClientRect(m_main.WindowHandle(), &client);
    const int w = client.right;
    const int h = client.bottom;

    m_main.BringToFront();
    m_main.AlwaysOffScreen();
    m_main.SetFont(Text(kMainFont));
    m_main.Clear(static_cast<int>(platform::GetSysColor(platform::COLOR_BTNFACE)), -1);
    m_main.SetTextColour(platform::GetSysColor(platform::COLOR_BTNTEXT));

    m_install = m_main.AddButton(20, h - 45, -30, 0, Text(kInstallLabel), "");
    int cancelX = m_main.LastControlRight() + 20;
    m_cancel = m_main.AddButton(cancelX, h - 45, -30, 0, Text(kCancelLabel), "");

    m_text = m_main.CreateChildWindow(20, 150, w - 40, h - 235, "", Text(kTextWindowOptions));

    m_main.SetPenPosition(20, h - 75);
    m_main.Print(Text(kLineAboveButtons));

    if (m_text)
        m_text->SetFont(Text(kTextWindowFont));
    m_main.SetFont(Text(kHeadingFont));

    std::string heading = Text(kHeading);
    platform::SIZE extent{};
    platform::GetTextExtentPoint32A(m_main.DrawingContext(), heading.c_str(), int(heading.size()), &extent);
    m_main.SetPenPosition((w - extent.cx) / 2, 120);
    m_main.Print(heading.c_str());

    PackagePicture picture(m_reader, m_display);
    picture.SetDrawTarget(m_main.DrawingContext());
    int32_t banner = m_reader.FindEntry(Text(kBannerEntry));
    if (banner >= 0)
        picture.DrawPicture(m_main.WindowHandle(), 0, 0, banner);

    m_main.Show();
    PrintWelcomeText();
    m_main.ForceRefresh();

    // For the start-up benchmark (bench/installer): QV_WELCOME_MARK's text
    // goes to standard error once the screen is up. Nothing else reads it.
    if (const char* mark = std::getenv("QV_WELCOME_MARK"))
    {
        std::fprintf(stderr, "%s\n", mark);
        std::fflush(stderr);
    }
}

void WelcomeScreen::PrintWelcomeText()
{
    int32_t size = 0;
    int32_t position = m_reader.FindEntry(Text(kWelcomeEntry), &size);
    if (position < 0 || !m_text)
        return;
    std::vector<char> text(size_t(size) + 1, '\0');
    if (m_reader.SeekToEntry(position) != package::kVozOk ||
        m_reader.Read(text.data(), size_t(size)) != package::kVozOk)
    {
        m_reader.Close();
        return;
    }
    m_reader.Close();
    package::DecipherEntry(reinterpret_cast<uint8_t*>(text.data()), size_t(size), uint32_t(position), 0);
    // Lines end with CR LF: the CR becomes the line's end, the LF is skipped.
    std::string line;
    for (int32_t i = 0; i < size; ++i)
    {
        char c = text[size_t(i)];
        if (c == '\r')
        {
            line += '\n';
            m_text->Print(line.c_str());
            line.clear();
            if (i + 1 < size && text[size_t(i) + 1] == '\n')
                ++i;
            continue;
        }
        if (c == '\0')
            break;
        line += c;
        if (line.size() == kMaxWelcomeLine)
        {
            m_text->Print(line.c_str());
            line.clear();
        }
    }
    if (!line.empty())
        m_text->Print(line.c_str());
}

bool WelcomeScreen::Run()
{
    if (!m_text)
        Build();
    // The buttons are looked at before each wait: a click that came while the
    // screen was being built (or before the last wait began) is not left
    // waiting for another event. Install is looked at first.
    const std::string events = Text(kEventList);
    for (;;)
    {
        if (m_install && m_install->WasPressed())
            return true;
        if (m_cancel && m_cancel->WasPressed())
            return false;
        m_main.WaitForEvents(events.c_str());
    }
}

} // namespace installer
