#pragma once
// Every hard limit of the virtual machine, each with the reason it exists.

#include <cstdint>

namespace vm {

// Cells in each register bank (D and A) of a thread. Register windows slide
// through the bank on calls; a cell beyond it stops the run.
constexpr uint32_t kBankCells = 1000;
// Deepest nesting of user-function calls in one thread: the base stacks that
// save the callers' register windows hold this many entries.
constexpr uint32_t kMaxCallDepth = 1000;
// Thread slots kept in the thread table; slot 0 is the main program.
constexpr int kThreadSlots = 25;
// Slots set up at each run (0 .. 21) and slots the scheduler visits (0 .. 20).
constexpr int kInitialisedSlots = 22;
constexpr int kScheduledSlots = 21;
// Default (and largest) number of script threads besides the main program.
constexpr int kDefaultMaxThreads = 20;
// Last slot KillSubProcesses sends its kill request to: slots 1 .. 19, one
// short of the last thread slot (20). That is the engine's established
// behaviour, which scripts see (a twentieth script thread is never asked to
// end), so it is kept rather than widened to kDefaultMaxThreads.
constexpr int kLastKilledSlot = kDefaultMaxThreads - 1;
// Instructions a thread runs before the scheduler moves to the next one.
constexpr int kTimeSlice = 100;
// The main program's stack, supplied by the engine.
constexpr uint32_t kMainStackSize = 102400;
// Stack of a script thread: its usable size, and the allocation, which keeps
// 100 spare bytes above the first frame.
constexpr uint32_t kThreadStackSize = 40960;
constexpr uint32_t kThreadStackAllocation = 41060;
// Stack of the operating-system worker that runs one blocking request.
constexpr uint32_t kRequestWorkerStack = 51200;
// How long the interpreter pauses after handing a request to a worker.
constexpr int kRequestHandOffMs = 100;
// Host windows are redrawn, and the drawing hold is released, at this interval.
constexpr int kRedrawIntervalMs = 50;
// Instructions between two looks at the clock when only the main program
// runs. Reading the clock costs far more than an instruction; 4,096
// instructions take a few microseconds, far below the 50 ms the clock serves.
constexpr uint32_t kClockCheckInterval = 4096;
// Longest text of a String record, and the record's size.
constexpr uint32_t kStringMaxLength = 254;
constexpr uint32_t kStringRecordSize = 256;
// Size of the engine's text builders (status and error messages).
constexpr uint32_t kTextBuilderSize = 1200;

} // namespace vm
