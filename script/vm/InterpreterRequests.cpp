// Built-in calls of the interpreter, and the requests a built-in hands to a worker thread
// (sleeps, downloads) while the script thread waits.

#include "script/vm/Interpreter.h"

#include "script/compiler/Error.h"
#include "platform/ProcessClock.h"
#include "script/vm/ThreadSettings.h"

#include <chrono>
#include <thread>

namespace vm {

Interpreter::Action Interpreter::CallBuiltin(int32_t number)
{
    const BuiltinRegistry::Entry* entry = m_registry.find(number);
    if (!entry)
    {
        if (BuiltinRegistry::IsReservedNumber(number))
        {
            ThrowFault("Built-in call " + std::to_string(number) + " is not available in this host.");
        }
        return Action::Continue; // numbers outside the table do nothing
    }
    ThreadSlot& slot = *m_slots[m_current];
    slot.request.command = kRequestNone;
    BuiltinCall call(m_memory, slot, m_host, number, slot.saved.sp, slot.saved.r0, m_current, m_active);
    entry->handler(call);
    slot.saved.sp += entry->argBytes;
    slot.saved.r0 = call.r0;

    switch (call.status)
    {
    case BuiltinStatus::None:
        break;
    case BuiltinStatus::RangeError:
        ThrowFault("Range Error on User Function");
    case BuiltinStatus::Stop:
        m_outcome = RunOutcome{RunStatus::Exit, "Exit... not sure."};
        return Action::End;
    case BuiltinStatus::SetMaxThreads:
        SetMaxThreads(call.statusValue);
        break;
    case BuiltinStatus::KillThreads:
        for (int i = 1; i <= kLastKilledSlot; ++i)
        {
            m_slots[i]->killRequest.store(1);
        }
        break;
    case BuiltinStatus::EndThread:
        m_outcome = RunOutcome{RunStatus::ThreadEnded, slot.textBuilder};
        return Action::End;
    }

    Action action = Action::Continue;
    if (call.yield && m_active > 0)
    {
        action = Action::Switch;
    }
    if (slot.request.command != kRequestNone)
    {
        RequestState request = slot.request;
        slot.request.command = kRequestNone;
        if (m_active == 0)
        {
            slot.saved.r0 = uint32_t(ExecuteRequest(slot, request));
            slot.waiting.store(kRunnable);
        }
        else
        {
            HandleRequest(slot, std::move(request));
            action = Action::Switch;
        }
        // A request took milliseconds: a script that mostly sleeps runs too few
        // instructions to reach the clock, and its windows are still redrawn.
        CheckClock();
    }
    return action;
}

int32_t Interpreter::ExecuteRequest(ThreadSlot& slot, RequestState& req)
{
    if (const RequestExecutor* ex = m_registry.ExecutorFor(req.command))
    {
        return (*ex)(slot, req);
    }
    if (req.command == kRequestNoOperation)
    {
        return 0;
    }
    if (req.command == kRequestSleep)
    {
        // Sleeps in short steps so that the end of the run cuts it short.
        int64_t end = platform::ProcessMillis() + req.value;
        while (slot.runEnded.load() == 0)
        {
            int64_t left = end - platform::ProcessMillis();
            if (left <= 0)
            {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 10 ? left : 10));
        }
        return 0;
    }
    script::SendEngineMessage("Unknown Command");
    return -1;
}

void Interpreter::HandleRequest(ThreadSlot& slot, RequestState request)
{
    if (slot.worker.joinable())
    {
        slot.worker.join();
    }
    slot.waiting.store(kWaitingForRequest);
    slot.worker = std::thread([this, &slot, request]() mutable {
        // The worker works on its own copy of the request; it hands back only
        // the result, and setting `waiting` is its last write.
        slot.request.result = ExecuteRequest(slot, request);
        slot.waiting.store(kRequestFinished, std::memory_order_release);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(m_iHandOffMs));
}

} // namespace vm
