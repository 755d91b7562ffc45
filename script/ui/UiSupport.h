#pragma once
// What the groups of user-interface built-ins share: reading arguments by
// their place in the signature, registering with the argument bytes worked out
// from the signature, the current window, colours, coordinates kept in a range
// no drawing arithmetic can overflow, and the drawing hold.

#include "script/ui/UiHost.h"
#include "script/vm/BuiltinRegistry.h"

#include "platform/ProcessClock.h"
#include "toolkit/windows/Drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace scriptui::detail {

constexpr uint32_t W = 4;                     // a word argument (Integer, Float, handle, colour, @)
constexpr uint32_t S = vm::kStringRecordSize; // a String passed by value

// Coordinates and sizes given by scripts are kept within this magnitude before
// the toolkit adds its offsets to them: far outside any window, far from
// overflowing a 32-bit sum.
constexpr int kCoordinateLimit = 1'000'000;

inline int Coord(int32_t value)
{
    return std::clamp<int32_t>(value, -kCoordinateLimit, kCoordinateLimit);
}

// A colour argument: the low 24 bits, 0x00BBGGRR.
inline toolkit::ColourRef Colour(int32_t value)
{
    return static_cast<toolkit::ColourRef>(value) & 0xFFFFFFu;
}

// A colour from red, green and blue, each held to 0 .. 255.
inline toolkit::ColourRef Rgb(int32_t red, int32_t green, int32_t blue)
{
    const auto channel = [](int32_t v) {
        return static_cast<toolkit::ColourRef>(std::clamp<int32_t>(v, 0, 255));
    };
    return channel(red) | (channel(green) << 8) | (channel(blue) << 16);
}

// The arguments of one call by their place in the signature (0 = first).
// Arguments are pushed left to right, so the last lies at the lowest address.
class Args
{
public:
    static constexpr int kMaxArgs = 8;

    Args(vm::BuiltinCall& call, const std::array<uint32_t, kMaxArgs>& offsets)
        : m_call(call), m_offsets(offsets)
    {}

    int32_t Int(int i) const { return m_call.IntArg(m_offsets[i]); }
    uint32_t Word(int i) const { return m_call.WordArg(m_offsets[i]); }
    float Float(int i) const { return m_call.FloatArg(m_offsets[i]); }
    std::string Text(int i) const { return m_call.StringArg(m_offsets[i]); }

private:
    vm::BuiltinCall& m_call;
    const std::array<uint32_t, kMaxArgs>& m_offsets;
};

using Handler = std::function<void(vm::BuiltinCall&, const Args&)>;

// Registers a built-in whose arguments have these sizes, in declaration order.
// Before the first call that finds no window system, the host may start one
// (UiHost::openWindow); without one every call answers 0 and does nothing.
// CreateWindow opens the host's first window itself, with its own size and title.
inline void Add(vm::BuiltinRegistry& registry, UiHost& ui, int32_t number, const char* name,
                std::initializer_list<uint32_t> sizes, Handler handler)
{
    std::array<uint32_t, Args::kMaxArgs> offsets{};
    uint32_t total = 0;
    for (uint32_t size : sizes)
        total += size;
    uint32_t at = total;
    int i = 0;
    for (uint32_t size : sizes)
    {
        at -= size;
        offsets[i++] = at;
    }
    constexpr int32_t kCreateWindow = -3055;
    registry.Add(number, name, total,
                 [&ui, number, offsets, handler = std::move(handler)](vm::BuiltinCall& call) {
                     call.r0 = 0; // every call answers 0 unless it says otherwise
                     if (!ui.manager && ui.openWindow && number != kCreateWindow)
                         ui.openWindow(0, 0, std::string(), std::string());
                     if (!ui.manager && number != kCreateWindow)
                         return;
                     Args args(call, offsets);
                     handler(call, args);
                 });
}

inline toolkit::WindowManager& Manager(UiHost& ui)
{
    return *ui.manager;
}

// The current window; when there is none and the host can open one, it opens
// (and becomes current) now. 0 when there is no window to draw on.
inline int CurrentWindow(UiHost& ui)
{
    toolkit::WindowManager& manager = Manager(ui);
    // A current window that has gone answers 0 in the operations themselves.
    const int current = manager.CurrentWindow();
    if (current != 0)
        return current;
    if (!ui.openWindow)
        return 0;
    const int opened = ui.openWindow(0, 0, std::string(), std::string());
    if (opened != 0)
        manager.SetCurrentWindow(opened);
    return manager.LookupUserWindow(opened) ? opened : 0;
}

// The current window without opening one (text output falls back to the
// host's text sink when there is none).
inline int ExistingCurrentWindow(UiHost& ui)
{
    const int current = Manager(ui).CurrentWindow();
    return current != 0 && Manager(ui).LookupUserWindow(current) ? current : 0;
}

// Line and rectangle drawing on a window sets the drawing hold with the process
// clock when it is not set; the interpreter releases it after an interval.
inline void HoldDrawing(vm::BuiltinCall& call)
{
    if (call.host.drawingHoldSince < 0)
        call.host.drawingHoldSince = platform::ProcessMillis();
}

// The user window or image an id names (kinds as the toolkit's drawing accepts).
inline toolkit::UserWindow* FindUserWindow(UiHost& ui, int id, bool images)
{
    toolkit::RegistryEntry* entry = Manager(ui).Lookup(id);
    if (!entry || !entry->m_pUserWindow)
        return nullptr;
    const bool window = entry->m_iKind == toolkit::ObjectKind::UserWindow;
    const bool image = entry->m_iKind == toolkit::ObjectKind::Image;
    return (window || (images && image)) ? entry->m_pUserWindow.get() : nullptr;
}

// The groups (one file each).
void RegisterWindowBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterDialogBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterDrawingBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterTextBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterMouseBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterControlBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterBufferBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);
void RegisterBitmapBuiltins(vm::BuiltinRegistry& registry, UiHost& ui);

} // namespace scriptui::detail
