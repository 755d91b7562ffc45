// Text windows by window id: what workers call to print into, read from, log and change a
// text window.

#include "toolkit/windows/TextWindowOperations.h"

#include "platform/Gdi.h"
#include "platform/User.h"
#include "toolkit/windows/Markup.h"
#include "toolkit/windows/RegistryEntry.h"
#include "toolkit/windows/TextWindow.h"
#include "toolkit/windows/UserWindow.h"
#include "toolkit/windows/WindowManager.h"

#include <array>
#include <string_view>

namespace toolkit {

using namespace platform;

// A window counts only when it exists, has a registry entry with the text-window subtype, carries
// a TextWindow, and that TextWindow's m_bCreated flag is set; anything else answers null.
TextWindow* FindTextWindow(WindowManager& manager, int id)
{
    UserWindow* window = manager.LookupUserWindow(id);
    if (!window || !window->m_pEntry || window->m_pEntry->m_iSubtype != kSubtypeTextWindow)
        return nullptr;
    TextWindow* text = window->m_pTextWindow.get();
    return text && text->m_bCreated.load(std::memory_order_acquire) ? text : nullptr;
}

int TextWindowAppend(WindowManager& manager, int id, const char* markup)
{
    TextWindow* text = FindTextWindow(manager, id);
    if (!text)
        return 0;
    // A null markup is printed as empty text rather than refused.
    const char* source = markup ? markup : "";
    // Each print translates into a buffer of its own: several workers may print at once.
    std::array<char, kTranslationBufferSize> buffer;
    // One translation yields both texts: the source, which the log gets, and the draw text, which
    // the ring stores.
    const MarkupDescriptor translated = TranslateMarkup(source, buffer.data(), buffer.size(),
                                                        manager.System().Colours(), manager.System().Fonts());
    text->Append(std::string_view(translated.m_pSource, translated.m_iSourceLength),
                 std::string_view(translated.m_pDraw, translated.m_iDrawLength));
    return 1;
}

const char* TextWindowReadLine(WindowManager& manager, int id)
{
    TextWindow* text = FindTextWindow(manager, id);
    if (!text)
        return nullptr;
    // The handle is copied so the lambda carries only the handle. Focus is moved by the
    // user-interface thread, while this worker then waits in ReadLine on GetKey for this id. The
    // pointer returned refers to the window's own result string.
    const HWND hwnd = text->m_hWnd;
    manager.RunOnUiThread([hwnd] { platform::SetFocus(hwnd); });
    return text->ReadLine([&manager, id] { return manager.GetKey(id); }).c_str();
}

int TextWindowOpenLog(WindowManager& manager, int id, const char* path, const TextWindowLog::Clock& clock)
{
    TextWindow* text = FindTextWindow(manager, id);
    if (!text)
        return 0;
    const RegistryEntry* entry = manager.Lookup(id);
    // A window without a registry entry logs with a null title and gets the untitled header.
    return text->OpenLog(path, entry ? entry->m_sTitle.c_str() : nullptr, clock);
}

int TextWindowCloseLog(WindowManager& manager, int id)
{
    TextWindow* text = FindTextWindow(manager, id);
    return text ? text->CloseLog() : 0;
}

int TextWindowSetCapacity(WindowManager& manager, int id, int lines)
{
    TextWindow* text = FindTextWindow(manager, id);
    return text ? text->SetCapacity(lines) : 0;
}

int TextWindowSetBackground(WindowManager& manager, int id, ColourRef colour)
{
    TextWindow* text = FindTextWindow(manager, id);
    if (!text)
        return 0;
    // The new brush is stored before the old one is deleted, so m_hBackgroundBrush never names a
    // deleted brush.
    manager.RunOnUiThread([text, colour] {
        HBRUSH old = text->m_hBackgroundBrush;
        text->m_rgbBackground = colour;
        text->m_hBackgroundBrush = CreateSolidBrush(colour);
        if (old)
            DeleteObject(old);
    });
    // Marking the window changed makes the refresh timer repaint it with the new colour.
    text->MarkChanged();
    return 1;
}

int TextWindowRebuildFonts(WindowManager& manager, int id)
{
    TextWindow* text = FindTextWindow(manager, id);
    UserWindow* window = manager.LookupUserWindow(id);
    if (!text || !window)
        return 0;
    // The order matters. The fonts come first, because RecomputeMetrics measures the new normal
    // font. The scroll bar then uses the new lines per page, and the paint uses both.
    manager.RunOnUiThread([text, window] {
        RebuildTextFonts(*text, window->m_hFont);
        RECT client{};
        GetClientRect(window->m_hWnd, &client);
        text->RecomputeMetrics(window->m_hOffScreen, client.bottom - client.top);
        text->UpdateScrollBar();
        PaintTextWindowNow(*window);
    });
    return 1;
}

int TextWindowShow(WindowManager& manager, int id, int command)
{
    TextWindow* text = FindTextWindow(manager, id);
    if (!text)
        return 0;
    const HWND hwnd = text->m_hWnd;
    manager.RunOnUiThread([hwnd, command] { platform::ShowWindow(hwnd, command); });
    return 1;
}

int TextWindowClose(WindowManager& manager, int id)
{
    TextWindow* text = FindTextWindow(manager, id);
    if (!text)
        return 0;
    // The ring is emptied before the manager closes the window.
    text->Clear();
    return manager.CloseWindow(id);
}

} // namespace toolkit
