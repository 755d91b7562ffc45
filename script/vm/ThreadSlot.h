#pragma once
// One entry of the thread table: the main program (slot 0) or a script thread.
//
// Register banks: each thread has a D bank and an A bank of kBankCells cells.
// A call opens a new window directly above the last register the caller wrote
// (its "top"); the window bases of every caller are kept on the base stacks.
//
// Request fields are shared with the operating-system worker that executes a
// blocking request (a sleep, a download) while other script threads run: the
// worker touches only the request fields, the saved R0 and `waiting`.

#include "script/vm/VmLimits.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vm {

// Commands of a blocking request.
enum RequestCommand : int
{
    kRequestNone = 0,
    kRequestSleep = 1,
    kRequestDownload = 3,
    kRequestNoOperation = 5,
};

// Values of ThreadSlot::waiting.
constexpr int kRunnable = 0;
constexpr int kWaitingForRequest = 1;
constexpr int kRequestFinished = -1;

struct ThreadRegisters
{
    uint32_t ip = 0; // decoded-code index of the next instruction
    uint32_t sp = 0;
    uint32_t bp = 0;
    uint32_t r0 = 0;
    uint32_t flag = 0;
    uint32_t dBase = 0;
    uint32_t aBase = 0;
    int32_t dTop = -1;
    int32_t aTop = -1;
    uint32_t depth = 0; // user-function calls not yet returned
};

struct RequestState
{
    int command = kRequestNone;
    int32_t value = 0; // milliseconds for a sleep
    int32_t result = 0;
    std::string url; // download: the address and the target file
    std::string file;
};

struct ThreadSlot
{
    int number = 0;
    bool active = false;

    ThreadRegisters saved; // the registers while another thread runs
    std::atomic<int> waiting{kRunnable};
    std::atomic<int> killRequest{0}; // set by KillSubProcesses; the downloader may poll it
    RequestState request;

    // kBankCells each; a register whose cell would lie beyond stops the run.
    std::vector<uint32_t> dBank;
    std::vector<uint32_t> aBank;
    std::array<uint32_t, kMaxCallDepth + 1> dBaseStack{};
    std::array<uint32_t, kMaxCallDepth + 1> aBaseStack{};

    std::unique_ptr<uint8_t[]> stack; // script threads only; the main stack belongs to the engine
    uint32_t stackSize = 0;

    std::string textBuilder; // per-thread message text (kTextBuilderSize)

    // The operating-system worker executing this slot's request, and the flag
    // that tells it the run is over (a sleep then ends early).
    std::thread worker;
    std::atomic<int> runEnded{0};
};

} // namespace vm
