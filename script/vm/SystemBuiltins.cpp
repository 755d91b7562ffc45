// Built-ins -500 .. -520: script threads, the console, checks on values and
// Strings, and formatting helpers.
#include "script/vm/BuiltinRegistry.h"
#include "script/vm/TextFormat.h"
#include "script/vm/ThreadSettings.h"

#include "script/compiler/Error.h"

namespace vm {

namespace {

constexpr uint32_t W = 4;
constexpr uint32_t S = kStringRecordSize;

// The classic system colours (0x00BBGGRR) by index, as the toolkit reports them
// while no window system is running; unknown indices give 0.
int32_t ClassicSystemColour(int32_t index)
{
    static const uint32_t colours[] = {
        0xC8D0D4, // 0 scroll bar
        0xA56E3A, // 1 desktop
        0x6A240A, // 2 active caption
        0x808080, // 3 inactive caption
        0xC8D0D4, // 4 menu
        0xFFFFFF, // 5 window
        0x000000, // 6 window frame
        0x000000, // 7 menu text
        0x000000, // 8 window text
        0xFFFFFF, // 9 caption text
        0xC8D0D4, // 10 active border
        0xC8D0D4, // 11 inactive border
        0x808080, // 12 application workspace
        0x6A240A, // 13 highlight
        0xFFFFFF, // 14 highlighted text
        0xC8D0D4, // 15 button face
        0x808080, // 16 button shadow
        0x808080, // 17 grey text
        0x000000, // 18 button text
        0xC8D0D4, // 19 inactive caption text
        0xFFFFFF, // 20 button highlight
        0x404040, // 21 3-D dark shadow
        0xC8D0D4, // 22 3-D light
        0x000000, // 23 tooltip text
        0xE1FFFF, // 24 tooltip background
        0xB5B5B5, // 25 (unused)
        0x800000, // 26 hot-tracked item
        0xF0CAA6, // 27 active caption gradient
        0xC0C0C0, // 28 inactive caption gradient
    };
    if (index < 0 || index >= int32_t(sizeof colours / sizeof colours[0]))
    {
        return 0;
    }
    return int32_t(colours[index]);
}

} // namespace

void RegisterSystemBuiltins(BuiltinRegistry& r)
{
    r.Add(-500, "ThreadNumber", 0, [](BuiltinCall& c) { c.ReturnInt(c.threadNumber); });
    r.Add(-501, "ThreadsActive", 0, [](BuiltinCall& c) { c.ReturnInt(c.threadsActive); });
    r.Add(-502, "GetMaxThreads", 0, [](BuiltinCall& c) { c.ReturnInt(MaxThreads()); });
    r.Add(-503, "Yield", 0, [](BuiltinCall& c) { c.yield = true; });
    r.Add(-504, "SetMaxThreads", W, [](BuiltinCall& c) {
        c.status = BuiltinStatus::SetMaxThreads;
        c.statusValue = c.IntArg(0);
    });
    r.Add(-505, "ResetMaxThreads", 0, [](BuiltinCall& c) {
        c.status = BuiltinStatus::SetMaxThreads;
        c.statusValue = kDefaultMaxThreads;
    });
    r.Add(-506, "FatalError", S, [](BuiltinCall& c) {
        script::SendEngineMessage(c.StringArg(0));
        c.status = BuiltinStatus::Stop;
    });
    r.Add(-507, "Console.GetArg", W, [](BuiltinCall& c) {
        int32_t i = c.IntArg(0);
        const auto& words = c.host.commandLine;
        c.ReturnString(i >= 0 && size_t(i) < words.size() ? words[size_t(i)] : std::string());
    });
    r.Add(-508, "isConsoleApp", 0, [](BuiltinCall& c) { c.ReturnInt(1); });
    r.Add(-509, "Console.NumArgs", 0,
          [](BuiltinCall& c) { c.ReturnInt(int32_t(c.host.commandLine.size()) - 1); });
    r.Add(-510, "isValidNumber", S, [](BuiltinCall& c) {
        int32_t value = 0;
        c.ReturnInt(ReadIntegerLiteral(c.StringArg(0), value) ? 1 : 0);
    });
    r.Add(-511, "isRangeValid", 3 * W, [](BuiltinCall& c) {
        int32_t high = c.IntArg(0), low = c.IntArg(4), v = c.IntArg(8);
        c.ReturnInt(low <= v && v <= high ? 1 : 0);
    });
    r.Add(-512, "isStringEmpty", W, [](BuiltinCall& c) {
        uint32_t at = c.WordArg(0);
        if (!c.PointerOk(at, 1))
        {
            c.PointerFault("reading", at, 1);
        }
        c.ReturnInt(*c.memory.Resolve(at, 1, false) == 0 ? 1 : 0);
    });
    r.Add(-513, "WriteStatus", S, [](BuiltinCall& c) { script::SendEngineMessage(c.StringArg(0)); });
    r.Add(-514, "KeyPressed", 0, [](BuiltinCall& c) { c.ReturnInt(0); });
    r.Add(-515, "GetChar", 0, [](BuiltinCall& c) { c.PostRequest(kRequestNoOperation); });
    r.Add(-516, "KillSubProcesses", 0, [](BuiltinCall& c) { c.status = BuiltinStatus::KillThreads; });
    r.Add(-518, "SetThreadBlocking", W, [](BuiltinCall& c) { SetThreadBlocking(c.IntArg(0) != 0); });
    r.Add(-519, "LeadingZeros", 2 * W,
          [](BuiltinCall& c) { c.ReturnString(FormatLeadingZeros(c.IntArg(4), c.IntArg(0))); });
    r.Add(-520, "GetSysColor", W, [](BuiltinCall& c) { c.ReturnInt(ClassicSystemColour(c.IntArg(0))); });
}

} // namespace vm
