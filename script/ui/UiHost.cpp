// Registration of the user-interface built-ins, Write/Writeln into the current
// window, and the periodic redraw of the host window.
#include "script/ui/UiHost.h"

#include "script/ui/UiSupport.h"
#include "script/vm/CWebDriver.h"

#include "platform/User.h"

namespace scriptui {

using namespace detail;

namespace {

// Text of Write/Writeln: into the current window when there is one, else to
// the host's text sink as a console host does.
void WriteText(UiHost& ui, vm::BuiltinCall& call, const std::string& text)
{
    const int window = ui.manager ? ExistingCurrentWindow(ui) : 0;
    if (window != 0)
        toolkit::Print(Manager(ui), window, text.c_str());
    else if (call.host.text)
        call.host.text(text);
    call.host.outputLines++;
}

// True when the entry is the window `root` or lies under it.
bool UnderHost(const toolkit::RegistryEntry& entry, int root)
{
    if (root == 0)
        return true;
    const toolkit::RegistryEntry* at = &entry;
    // The chain of owners is short; the bound only guards against a cycle.
    for (int depth = 0; at && depth < 64; ++depth)
    {
        if (at->Id() == root)
            return true;
        at = at->m_pOwner ? at->m_pOwner->m_pEntry : nullptr;
    }
    return false;
}

} // namespace

void RedrawHostWindows(const UiHost& ui)
{
    if (!ui.manager)
        return;
    const toolkit::ObjectRegistry& registry = ui.manager->Registry();
    for (toolkit::RegistryEntry* entry = registry.First(); entry;
         entry = toolkit::ObjectRegistry::Next(*entry))
    {
        if (entry->IsAlive() && entry->m_iKind == toolkit::ObjectKind::UserWindow && entry->m_hWnd &&
            UnderHost(*entry, ui.hostWindow))
        {
            // A window whose refreshes the script holds (DontUpdate) shows
            // what the script last showed with Update: painting it now could
            // show a frame the script is still drawing off-screen.
            if (entry->m_pUserWindow && entry->m_pUserWindow->m_bOffScreen.load(std::memory_order_acquire) &&
                !entry->m_pUserWindow->m_bVisible.load(std::memory_order_acquire))
                continue;
            // Marks the window for painting; the user-interface thread paints it.
            platform::InvalidateRect(entry->m_hWnd, nullptr, platform::FALSE);
        }
    }
}

void RegisterUiBuiltins(vm::BuiltinRegistry& r, UiHost& ui)
{
    // Text goes to the current window once there is one; no window is opened for it.
    r.Add(-2, "Write", S, [&ui](vm::BuiltinCall& c) { WriteText(ui, c, c.StringArg(0)); });
    r.Add(-13, "Writeln", S, [&ui](vm::BuiltinCall& c) { WriteText(ui, c, c.StringArg(0) + "\n"); });
    RegisterWindowBuiltins(r, ui);
    RegisterDialogBuiltins(r, ui);
    RegisterDrawingBuiltins(r, ui);
    RegisterTextBuiltins(r, ui);
    RegisterMouseBuiltins(r, ui);
    RegisterControlBuiltins(r, ui);
    RegisterBufferBuiltins(r, ui);
    RegisterBitmapBuiltins(r, ui);
    r.AddRunStartHook([&ui] { ui.viewPort = ViewPort{}; });
}

void AttachUi(vm::CWebDriver& engine, UiHost& ui)
{
    RegisterUiBuiltins(engine.Registry(), ui);
    engine.Host().redraw = [&ui] { RedrawHostWindows(ui); };
}

} // namespace scriptui
