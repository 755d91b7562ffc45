#pragma once
// The register machine that executes a program image.
//
// Before a run the code is decoded once (DecodedCode.h); the loop then jumps
// from handler to handler through a table of label addresses (computed goto),
// with every operand already in place. Per instruction the loop only counts
// down a budget: when it reaches zero the slow path runs, which reads the
// clock (redraw and drawing hold), switches script threads and refills the
// count. With script threads the count is the 100-instruction time slice; with
// the main program alone it is kClockCheckInterval, so the clock is read about
// once every few microseconds instead of once per instruction.
//
// Registers are reached through windows into the thread's D and A banks; see
// ThreadSlot.h. Memory is the script's own address space (ScriptMemory.h).

#include "script/compiler/ProgramImage.h"
#include "script/vm/BuiltinRegistry.h"
#include "script/vm/DecodedCode.h"
#include "script/vm/ScriptMemory.h"
#include "script/vm/ThreadSlot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vm {

// How a run ended.
enum class RunStatus : int
{
    Ok = 0,            // the main program returned
    Exit = 2,          // a built-in asked to stop (FatalError)
    ThreadsActive = 3, // the main program returned while threads were running
    Fault = -1,        // a run-time error; message says which
    ThreadEnded = -2,  // the engine's thread was to end (StopScript, unknown opcode)
    BudgetSpent = -3,  // the instruction budget ran out
};

// The message of a run that ended because memory ran out (status Fault).
constexpr const char* kOutOfMemoryMessage = "Out of memory.";

struct RunOutcome
{
    RunStatus status = RunStatus::Ok;
    std::string message;
};

class Interpreter
{
public:
    Interpreter(BuiltinRegistry& registry, BuiltinHost& host);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs `image` from its entry offset on the calling thread with the given
    // main stack. Globals are read and written in the image itself, so they
    // keep their values from one run to the next.
    RunOutcome Run(script::ProgramImage& image, uint8_t* mainStack, uint32_t stackSize);

    // Stops runs after about this many instructions (0: no limit).
    void SetInstructionBudget(uint64_t instructions) { m_uBudget = instructions; }
    uint64_t InstructionsExecuted() const { return m_uExecuted; }
    // How long the interpreter pauses after handing a request to a worker
    // (kRequestHandOffMs unless a host such as a fuzzer wants none).
    void SetRequestHandOffMs(int ms) { m_iHandOffMs = ms; }
    // Runs every instruction on its own handler (fused sequences off).
    void SetFusion(bool on) { m_bFusion = on; }

    const ThreadSlot& Slot(int index) const { return *m_slots[index]; }

private:
    enum class Action
    {
        Continue,
        Switch, // leave this thread now (yield, or it waits for a request)
        End,    // the run is over; m_outcome says how
    };

    RunOutcome Execute(script::ProgramImage& image, uint8_t* mainStack, uint32_t stackSize);
    void ResetSlots();
    void FinishRun();
    // Built-in calls and thread starts work on the current slot's saved SP and R0.
    Action CallBuiltin(int32_t number);
    Action StartThread(uint32_t target, uint32_t bytes, bool& retry);
    void HandleRequest(ThreadSlot& slot, RequestState request);
    int32_t ExecuteRequest(ThreadSlot& slot, RequestState& request);
    void EndThread(ThreadSlot& slot);
    int PickNextSlot();
    void CheckClock();
    [[noreturn]] uint32_t* BadRegister(uint32_t reg, uint32_t dBase, uint32_t aBase) const;
    [[noreturn]] void BadReturn(uint32_t address) const;

    BuiltinRegistry& m_registry;
    BuiltinHost& m_host;
    ScriptMemory m_memory;
    DecodedCode m_code;
    std::array<std::unique_ptr<ThreadSlot>, kThreadSlots> m_slots;

    int m_current = 0; // slot running now
    int m_active = 0;  // script threads active (the main program not counted)
    bool m_threadEnded = false;
    RunOutcome m_outcome;
    int64_t m_lastRedraw = 0;

    int m_iHandOffMs = kRequestHandOffMs;
    bool m_bFusion = true;
    uint64_t m_uBudget = 0;
    uint64_t m_uExecuted = 0;
};

} // namespace vm
