// Script threads of the interpreter: the slots, the clock of the slow path,
// choosing the next one to run, starting and ending threads.

#include "script/vm/Interpreter.h"

#include "platform/ProcessClock.h"
#include "script/compiler/Error.h"
#include "script/vm/ThreadSettings.h"

#include <chrono>
#include <new>
#include <thread>

namespace vm {

void Interpreter::ResetSlots()
{
    for (int i = 0; i < kInitialisedSlots; ++i)
    {
        ThreadSlot& s = *m_slots[i];
        if (s.worker.joinable())
        {
            s.worker.join();
        }
        s.active = (i == 0);
        s.waiting.store(kRunnable);
        s.killRequest.store(0);
        s.runEnded.store(0);
        s.request = RequestState{};
        s.textBuilder.clear();
        s.textBuilder.reserve(kTextBuilderSize);
        s.saved = ThreadRegisters{};
        if (i != 0)
        {
            s.stack.reset();
            m_memory.UnmapStack(i);
        }
    }
    ThreadSlot& main = *m_slots[0];
    main.dBank.assign(kBankCells, 0);
    main.aBank.assign(kBankCells, 0);
}

void Interpreter::FinishRun()
{
    // Workers still executing a request are told the run is over and waited
    // for; a sleep ends early, a download polls the slot's flags.
    for (auto& s : m_slots)
    {
        s->runEnded.store(1);
    }
    for (auto& s : m_slots)
    {
        if (s->worker.joinable())
        {
            s->worker.join();
        }
    }
    for (int i = 1; i < kThreadSlots; ++i)
    {
        m_slots[i]->stack.reset();
        m_slots[i]->active = false;
        m_memory.UnmapStack(i);
    }
}

// The clock the slow path of the loop reads (and a blocking request after it
// ends): the drawing hold ends and the host's windows are redrawn at the
// redraw interval.
void Interpreter::CheckClock()
{
    int64_t now = platform::ProcessMillis();
    if (m_host.drawingHoldSince >= 0 && now - m_host.drawingHoldSince >= kRedrawIntervalMs)
    {
        m_host.drawingHoldSince = -1;
    }
    if (now - m_lastRedraw > kRedrawIntervalMs)
    {
        m_lastRedraw = now;
        if (m_host.redraw)
        {
            m_host.redraw();
        }
        m_host.outputLines = 0;
    }
}

int Interpreter::PickNextSlot()
{
    bool justEnded = false;
    int current = m_current;
    for (uint32_t spins = 0;; ++spins)
    {
        if (m_threadEnded)
        {
            m_active--;
            m_threadEnded = false;
            justEnded = true;
        }
        int next = 0;
        if (m_active > 0 && !justEnded)
        {
            for (int i = current + 1; i < kScheduledSlots; ++i)
            {
                if (m_slots[i]->active)
                {
                    next = i;
                    break;
                }
            }
        }
        justEnded = false;
        ThreadSlot& s = *m_slots[next];
        if (s.waiting.load(std::memory_order_acquire) == kRequestFinished)
        {
            // The worker is done: its result becomes the thread's R0.
            if (s.worker.joinable())
            {
                s.worker.join();
            }
            s.saved.r0 = uint32_t(s.request.result);
            s.waiting.store(kRunnable);
        }
        if (s.waiting.load(std::memory_order_acquire) == kRunnable)
        {
            return next;
        }
        // Every active thread may be waiting for its request: do not spin hot.
        current = next;
        if (spins % kScheduledSlots == kScheduledSlots - 1)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void Interpreter::EndThread(ThreadSlot& slot)
{
    slot.stack.reset();
    m_memory.UnmapStack(slot.number);
    slot.active = false;
    m_threadEnded = true;
}

Interpreter::Action Interpreter::StartThread(uint32_t target, uint32_t bytes, bool& retry)
{
    if (m_current != 0)
    {
        ThrowFault("Cannot call a thread from a thread");
    }
    int maximum = MaxThreads();
    if (m_active >= maximum)
    {
        if (maximum <= 0 && ThreadBlocking())
        {
            // Waiting for a free slot would wait for ever: with a maximum of 0
            // no thread ever gets one.
            ThrowFault(
                "Cannot start a thread: the maximum number of script threads is 0 (SetMaxThreads), so it "
                "would wait for ever.");
        }
        if (ThreadBlocking())
        {
            retry = true; // try again at the next instruction
        }
        else
        {
            m_slots[0]->saved.r0 = 0;
        }
        return Action::Continue;
    }
    int slotNumber = 0;
    for (int i = 1; i <= maximum; ++i)
    {
        if (!m_slots[i]->active)
        {
            slotNumber = i;
            break;
        }
    }
    if (slotNumber == 0)
    {
        script::SendEngineMessage("Error!\n");
        m_outcome = RunOutcome{RunStatus::ThreadEnded, "Error!"};
        return Action::End;
    }
    if (bytes > kThreadStackSize)
    {
        ThrowFault("Thread arguments larger than the thread's stack.");
    }
    m_slots[0]->saved.r0 = 1;
    m_active++;

    ThreadSlot& s = *m_slots[slotNumber];
    s.stack.reset(new (std::nothrow) uint8_t[kThreadStackAllocation]());
    if (!s.stack)
    {
        ThrowFault("Couldn't allocate stack for thread");
    }
    s.stackSize = kThreadStackSize;
    m_memory.MapStack(slotNumber, s.stack.get(), kThreadStackAllocation);
    if (s.dBank.empty())
    {
        s.dBank.assign(kBankCells, 0);
        s.aBank.assign(kBankCells, 0);
    }
    s.waiting.store(kRunnable);
    s.killRequest.store(0);
    s.active = true;
    ThreadRegisters regs;
    regs.ip = target; // already a decoded-code index
    uint32_t sp = ScriptMemory::StackBase(slotNumber) + kThreadStackSize - bytes;
    m_memory.copy(sp, m_slots[0]->saved.sp, bytes);
    regs.sp = sp - 4;
    s.saved = regs;
    return Action::Continue;
}

} // namespace vm
