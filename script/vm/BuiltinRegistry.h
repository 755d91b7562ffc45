#pragma once
// Built-in calls: the table from built-in number to handler, and what a
// handler sees of the calling thread.
//
// A `call` with a negative target reaches the dispatcher with the built-in's
// number. Groups of built-ins register their handlers here by number, each
// with the byte size of its arguments (4 per Integer, Float, char, pointer, @
// parameter or handle; 256 per String passed by value). After the handler
// returns, the interpreter removes that many bytes from the stack, then acts
// on the status, the yield flag and any request the handler posted.
//
// Numbers of the built-in families (-800 .. -810 Web, -3000 .. -3136 user
// interface) that no group has registered end the run with
// "Built-in call N is not available in this host." Numbers outside every
// family do nothing and remove no bytes.
//
// Groups: CoreBuiltins.cpp (-1 .. -24), SystemBuiltins.cpp (-500 .. -520),
// MathBuiltins.cpp (-1000 .. -1005, -2000, -3600 .. -3605), WebBuiltins.cpp
// (-800 .. -810 and the download request).

#include "script/vm/ScriptMemory.h"
#include "script/vm/ThreadSlot.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vm {

class CWebDriver;

// What a built-in asks of the run besides its result.
enum class BuiltinStatus : int
{
    None = 0,
    RangeError = 1,    // "Range Error on User Function"
    Stop = 2,          // the run ends with "Exit... not sure."
    SetMaxThreads = 4, // statusValue is the new maximum
    KillThreads = 6,   // kill request to script threads 1 .. kLastKilledSlot (19)
    // The host thread running the engine is to end (StopScript): the run is
    // abandoned at once and its outcome is the handler's message.
    EndThread = 100,
};

// Services of the host that runs the engine.
struct BuiltinHost
{
    // The engine's message output (compiler echo, diagnostics, WriteStatus...).
    std::function<void(std::string_view)> message;
    // Text written by Write/Writeln when no window is open.
    std::function<void(std::string_view)> text;
    // The process command line as scripts see it: word 0 is the program.
    std::vector<std::string> commandLine;
    CWebDriver* engine = nullptr;
    // Redraws the host window's children; called at most every 50 ms of a run.
    std::function<void()> redraw;
    // Process-clock millisecond at which a drawing built-in set the drawing
    // hold (-1: not set); the interpreter clears it after 50 ms.
    int64_t drawingHoldSince = -1;
    // Lines written to windows since the last redraw.
    int outputLines = 0;
};

// One built-in call in progress.
class BuiltinCall
{
public:
    BuiltinCall(ScriptMemory& memory, ThreadSlot& slot, BuiltinHost& host, int32_t number, uint32_t sp,
                uint32_t r0, int threadNumber, int threadsActive)
        : memory(memory), slot(slot), host(host), number(number), sp(sp), r0(r0), threadNumber(threadNumber),
          threadsActive(threadsActive)
    {}

    ScriptMemory& memory;
    ThreadSlot& slot;
    BuiltinHost& host;
    const int32_t number;
    const uint32_t sp;      // the argument area: the last argument is at sp
    uint32_t r0;            // in: the caller's R0; out: the result
    const int threadNumber; // 0 = main program
    const int threadsActive;

    bool yield = false;
    BuiltinStatus status = BuiltinStatus::None;
    int32_t statusValue = 0;

    // ---- Arguments: `offset` is the byte offset from sp. For (String, Integer)
    // the Integer is at 0 and the String record at 4.
    int32_t IntArg(uint32_t offset) const { return int32_t(memory.Load32(sp + offset)); }
    uint32_t WordArg(uint32_t offset) const { return memory.Load32(sp + offset); }
    float FloatArg(uint32_t offset) const;
    // The text of a String record passed by value: the characters after the
    // length byte up to the first NUL, at most 255.
    std::string StringArg(uint32_t offset) const;

    // ---- Pointer arguments, with the pointer check: the bytes must lie in the
    // code or global data area or in the calling thread's stack. A failed check
    // stops the run with a memory fault that names the bad address (a call that
    // did nothing would leave its caller to fault later, at another address);
    // so these answer true whenever they return.
    // Zero-ended text at a `char *` (its NUL within the same area).
    bool TextAt(uint32_t address, std::string& out) const;
    // The String record at an @String address (all 256 bytes checked).
    bool StringAt(uint32_t address, std::string& out) const;
    // Stores text (cut to 254 characters) as a String record at an @String address.
    bool StoreStringAt(uint32_t address, std::string_view text);
    // Stores a word through an `int *` / @Integer address.
    bool StoreWordAt(uint32_t address, uint32_t value);
    bool PointerOk(uint32_t address, uint32_t length) const;
    // Stops the run: "Memory fault: built-in N <what> L bytes at 0x..., outside
    // the program's code and data and this thread's stack".
    [[noreturn]] void PointerFault(const char* what, uint32_t address, uint32_t length) const;

    // ---- Results.
    void ReturnInt(int32_t value) { r0 = uint32_t(value); }
    void ReturnFloat(float value);
    // Builds a String record (text cut to 254 characters) in the 256 bytes
    // directly below the argument area; R0 holds its address.
    void ReturnString(std::string_view text);

    // ---- Requests and failures.
    // Records a blocking request (sleep, download, no operation) for the interpreter.
    void PostRequest(int command, int32_t value = 0);
    // Ends the run with the message.
    [[noreturn]] void Fail(std::string message) const { ThrowFault(std::move(message)); }
};

using BuiltinHandler = std::function<void(BuiltinCall&)>;

// Executes one blocking request; runs on the interpreter's thread when no
// script thread is active, else on a worker thread of its own. Returns the
// request's result (it becomes the slot's R0).
using RequestExecutor = std::function<int32_t(ThreadSlot& slot, RequestState& request)>;

class BuiltinRegistry
{
public:
    BuiltinRegistry() = default;
    BuiltinRegistry(const BuiltinRegistry&) = delete; // the index points into the table
    BuiltinRegistry& operator=(const BuiltinRegistry&) = delete;

    struct Entry
    {
        const char* name = "";
        uint32_t argBytes = 0;
        BuiltinHandler handler;
    };

    // Registers (or replaces) the handler of one built-in number.
    void Add(int32_t number, const char* name, uint32_t argBytes, BuiltinHandler handler);
    const Entry* find(int32_t number) const;

    // True for numbers of a family whose missing entries are reported as
    // "not available in this host".
    static bool IsReservedNumber(int32_t number);

    void SetRequestExecutor(int command, RequestExecutor executor);
    const RequestExecutor* ExecutorFor(int command) const;

    // Called at the start of every run (for example to reset the downloader's
    // per-run objects).
    void AddRunStartHook(std::function<void()> hook) { m_runStart.push_back(std::move(hook)); }
    void RunStartHooks() const;

private:
    // Built-in numbers from -1 down to -kDirectNumbers are also found by
    // index, without hashing (a call of a built-in looks its number up).
    static constexpr int32_t kDirectNumbers = 4096;

    std::unordered_map<int32_t, Entry> m_entries;
    std::vector<const Entry*> m_direct = std::vector<const Entry*>(kDirectNumbers + 1, nullptr);
    std::unordered_map<int, RequestExecutor> m_executors;
    std::vector<std::function<void()>> m_runStart;
};

// The groups; the engine calls each once when it is created.
void RegisterCoreBuiltins(BuiltinRegistry& registry);
void RegisterSystemBuiltins(BuiltinRegistry& registry);
void RegisterMathBuiltins(BuiltinRegistry& registry);
// Defined in WebBuiltins.cpp.
void RegisterWebBuiltins(BuiltinRegistry& registry);

// Registers every group above.
void RegisterAllBuiltins(BuiltinRegistry& registry);

} // namespace vm
