// Giving windows and images a font specification.

#include "toolkit/controls/FontSpecification.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/TextWindowOperations.h"
#include "toolkit/windows/DrawingSupport.h"

#include <cstring>
#include <thread>

namespace toolkit {

using namespace platform;

namespace {

// One font operation at a time in the window system; the others wait their turn.
class FontOperation
{
public:
    // Spins until it swaps the list's busy flag from 0 to 1, yielding the thread between tries;
    // the destructor stores 0 again, so the flag is held for exactly the lifetime of the object
    // and font operations from different threads run one after another.
    explicit FontOperation(FontList& fonts) : m_fonts(fonts)
    {
        for (;;)
        {
            // On failure compare_exchange_weak writes the value it found into `idle`, and it may
            // also fail spuriously, so the expected value is reset to 0 on every pass.
            int idle = 0;
            if (m_fonts.m_iBusy.compare_exchange_weak(idle, 1, std::memory_order_acq_rel))
                return;
            std::this_thread::yield();
        }
    }
    // The release store pairs with the acquire in the constructor, so the next holder sees the
    // font list as this one left it.
    ~FontOperation() { m_fonts.m_iBusy.store(0, std::memory_order_release); }
    FontOperation(const FontOperation&) = delete;
    FontOperation& operator=(const FontOperation&) = delete;

private:
    FontList& m_fonts;
};

// Makes the font the window draws text with, in both of its surfaces.
void Install(UserWindow& window, HFONT font, FontListEntry* entry)
{
    // A null font leaves the window's font, font-list entry and line height unchanged.
    if (!font)
        return;
    drawing::BusyClaim claim(window);
    HFONT previous = window.m_hFont;
    FontListEntry* previousEntry = window.m_pFontEntry;
    window.m_hFont = font;
    for (HDC surface : {window.m_hScreen, window.m_hOffScreen})
    {
        if (surface)
            SelectObject(surface, font);
    }
    SIZE size{};
    // The line height is the height of "gH" in the off-screen surface; a window without that
    // surface keeps its old height.
    if (window.m_hOffScreen && GetTextExtentPoint32A(window.m_hOffScreen, "gH", 2, &size))
        window.m_iLineHeight = size.cy;
    // Fonts of the font list live as long as the window system; any other is the window's.
    if (previous && previous != font && !previousEntry)
        DeleteObject(previous);
    // The entry is recorded only after the deletion test, which needs the previous entry; a null
    // entry marks the installed font as the window's own, to be deleted when it is replaced.
    window.m_pFontEntry = entry;
}

int SetFontOf(WindowManager& manager, UserWindow* window, const char* text, const char* defineOnly,
              int* requested)
{
    if (!window)
        return 0;
    FontList& fonts = manager.System().Fonts();
    FontOperation operation(fonts);
    fonts.m_bFaceExists.store(false, std::memory_order_release);
    int localRequested = 0;
    // Writes go to the caller's int when one is given and to a local otherwise, so the rest of the
    // function never tests for null.
    int& variants = requested ? *requested : localRequested;
    variants = 0;
    std::string defineName;
    // A define name of 99 characters or more is dropped, and the call then installs the font as if
    // no name had been given.
    if (defineOnly && std::strlen(defineOnly) < 99)
        defineName = defineOnly;
    // With null text the variants stay 0 and nothing else changes, yet the answer is 1.
    if (!text)
        return 1;

    const FontSpecification spec = ParseFontSpecification(text);
    variants = spec.m_iRequested;

    // A face part that names a set already in the list takes a font from that set and makes none;
    // such a font is installed even when `defineOnly` is given.
    FontListEntry* named = spec.m_bHasFacePart ? fonts.Find(spec.m_sFacePart.c_str()) : nullptr;
    bool faceExists = false;
    if (spec.m_bHasFacePart && !named)
    {
        UserWindow* main = manager.MainUserWindow();
        faceExists = CheckFaceExists(fonts, spec.m_sFacePart, main ? main->m_hScreen : nullptr,
                                     [&manager](const std::string& line) { manager.Diagnostic(line); });
    }

    HFONT chosen = nullptr;
    FontListEntry* inUse = nullptr;
    if (named)
    {
        chosen = ChooseVariant(*named, spec);
        inUse = named;
    }
    else
    {
        // The new fonts are derived from the window's current font together with the face check
        // and the list's pitch-and-family setting.
        FontSet set = MakeFontSet(spec, window->m_hFont, faceExists,
                                  fonts.m_bPitchAndFamily.load(std::memory_order_acquire));
        chosen = set.m_hRegular;
        // A set name inside the specification wins over `defineOnly`.
        const std::string& setName = spec.m_sSetName.empty() ? defineName : spec.m_sSetName;
        // The set is appended only when it has a name and a regular font; the list then keeps all
        // four handles, so Install will not delete them.
        if (!setName.empty() && set.m_hRegular)
        {
            auto entry = std::make_unique<FontListEntry>();
            entry->m_sName = setName;
            entry->m_hRegular = set.m_hRegular;
            entry->m_hBold = set.m_hBold;
            entry->m_hItalic = set.m_hItalic;
            entry->m_hBoldItalic = set.m_hBoldItalic;
            inUse = &fonts.Append(std::move(entry));
        }
        else
        {
            // Variants without a set to keep them in would never be used again.
            for (HFONT variant : {set.m_hBold, set.m_hItalic, set.m_hBoldItalic})
            {
                if (variant)
                    DeleteObject(variant);
            }
        }
    }

    // For example, "Arial,20,name=Title" with no `defineOnly` appends the set as Title and
    // installs its regular font; passing `defineOnly` "Title" instead appends the same set but
    // installs nothing.
    if (defineName.empty() || named)
        Install(*window, chosen, inUse);
    else if (!inUse && chosen)
        DeleteObject(chosen); // neither kept nor installed
    return 1;
}

} // namespace

int SetFont(WindowManager& manager, int windowId, const char* spec, const char* defineOnly, int* requested)
{
    // A bad id makes Find answer null, and SetFontOf then answers 0, so no rebuild happens.
    const int answer = SetFontOf(manager, drawing::Find(manager, windowId, drawing::Accepts::Window), spec,
                                 defineOnly, requested);
    // A text window keeps fonts of its own made from the window's: make them again.
    if (answer != 0 && FindTextWindow(manager, windowId))
        TextWindowRebuildFonts(manager, windowId);
    return answer;
}

int SetImageFont(WindowManager& manager, int imageId, const char* spec, const char* defineOnly,
                 int* requested)
{
    return SetFontOf(manager, drawing::Find(manager, imageId, drawing::Accepts::Image), spec, defineOnly,
                     requested);
}

int SetFontCurrent(WindowManager& manager, const char* spec, const char* defineOnly, int* requested)
{
    // Going through SetFont means the current window's text window gets its fonts rebuilt as well.
    return SetFont(manager, manager.CurrentWindow(), spec, defineOnly, requested);
}

} // namespace toolkit
