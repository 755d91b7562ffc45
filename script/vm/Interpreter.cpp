#include "script/vm/Interpreter.h"

#include "script/compiler/Error.h"
#include "script/vm/ProcessClock.h"
#include "script/vm/ThreadSettings.h"

#include <bit>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace vm {

using script::Opcode;

// The registers of the running thread that built-ins and the scheduler reach.
// bank[b] points at the current window of bank b (D, A) or at SP/BP; room[b] is
// the number of cells from the window's start to the end of its bank.
struct Interpreter::Registers
{
    uint32_t spbp[2] = {0, 0};
    uint32_t r0 = 0;
    uint32_t *bank[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t room[4] = {0, 0, 1, 1};
    uint32_t base[4] = {0, 0, 0, 0};
    int32_t top[4] = {-1, -1, 0, 0};
    uint32_t depth = 0;

    uint32_t &sp() { return spbp[0]; }
    uint32_t &bp() { return spbp[1]; }

    void syncWindows(ThreadSlot &slot)
    {
        bank[kBankD] = slot.dBank.data() + base[kBankD];
        bank[kBankA] = slot.aBank.data() + base[kBankA];
        bank[kBankSP] = &spbp[0];
        bank[kBankBP] = &spbp[1];
        room[kBankD] = kBankCells - base[kBankD];
        room[kBankA] = kBankCells - base[kBankA];
    }
};

namespace {

float asFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t asBits(float f) { return std::bit_cast<uint32_t>(f); }

} // namespace

Interpreter::Interpreter(BuiltinRegistry &registry, BuiltinHost &host) : m_registry(registry), m_host(host)
{
    for (int i = 0; i < kThreadSlots; ++i)
    {
        m_slots[i] = std::make_unique<ThreadSlot>();
        m_slots[i]->number = i;
    }
}

Interpreter::~Interpreter()
{
    finishRun();
}

void Interpreter::resetSlots()
{
    for (int i = 0; i < kInitialisedSlots; ++i)
    {
        ThreadSlot &s = *m_slots[i];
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
            m_memory.unmapStack(i);
        }
    }
    ThreadSlot &main = *m_slots[0];
    main.dBank.assign(kBankCells, 0);
    main.aBank.assign(kBankCells, 0);
}

void Interpreter::finishRun()
{
    // Workers still executing a request are told the run is over and waited
    // for; a sleep ends early, a download polls the slot's flags.
    for (auto &s : m_slots)
    {
        s->runEnded.store(1);
    }
    for (auto &s : m_slots)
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
        m_memory.unmapStack(i);
    }
}

RunOutcome Interpreter::run(script::ProgramImage &image, uint8_t *mainStack, uint32_t stackSize)
{
    RunOutcome outcome;
    try
    {
        outcome = execute(image, mainStack, stackSize);
    }
    catch (const VmFault &f)
    {
        outcome = RunOutcome{RunStatus::Fault, f.message};
    }
    catch (const script::ErrType &e)
    {
        const char *text = e.m_iErr == -2 ? script::FreeTextMessage() : "";
        outcome = RunOutcome{RunStatus::Fault, *text ? text : "Error #" + std::to_string(e.m_iErr)};
    }
    catch (const std::bad_alloc &)
    {
        outcome = RunOutcome{RunStatus::Fault, "Out of memory."};
    }
    finishRun();
    m_memory.unmapStack(0);
    return outcome;
}

[[noreturn]] void Interpreter::badRegister(uint32_t reg, const uint32_t *base) const
{
    char buf[160];
    uint32_t b = regBank(reg);
    std::snprintf(buf, sizeof buf, "Register %c%u lies outside its bank (window base %u, %u cells).",
                  b == kBankD ? 'D' : 'A', regCell(reg), base[b], kBankCells);
    throwFault(buf);
}

[[noreturn]] void Interpreter::badReturn(uint32_t address) const
{
    char buf[120];
    std::snprintf(buf, sizeof buf, "Return to 0x%08x, which is not an instruction of the program.", address);
    throwFault(buf);
}

void Interpreter::checkClock()
{
    int64_t now = processMillis();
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

// Register access. REG checks the cell against its bank; REGT also makes it
// the bank's top (the first register operand of every instruction does).
#define REG(k) (regCell(k) < r.room[regBank(k)] ? r.bank[regBank(k)][regCell(k)] : (badRegister((k), r.base), r.spbp[0]))
#define REGT(k) (*trackTop(r, (k), this))
#define SP r.spbp[0]
#define BP r.spbp[1]

namespace {

inline uint32_t *trackTop(Interpreter::Registers &r, uint32_t k, const void *)
{
    uint32_t b = regBank(k);
    uint32_t n = regCell(k);
    if (n >= r.room[b]) [[unlikely]]
    {
        return nullptr;
    }
    r.top[b] = int32_t(r.base[b] + n);
    return r.bank[b] + n;
}

void saveRegisters(ThreadSlot &slot, const Interpreter::Registers &r, uint32_t ip, uint32_t flag)
{
    ThreadRegisters &s = slot.saved;
    s.ip = ip;
    s.sp = r.spbp[0];
    s.bp = r.spbp[1];
    s.r0 = r.r0;
    s.flag = flag;
    s.dBase = r.base[kBankD];
    s.aBase = r.base[kBankA];
    s.dTop = r.top[kBankD];
    s.aTop = r.top[kBankA];
    s.depth = r.depth;
}

void loadRegisters(ThreadSlot &slot, Interpreter::Registers &r, uint32_t &ip, uint32_t &flag)
{
    const ThreadRegisters &s = slot.saved;
    ip = s.ip;
    r.spbp[0] = s.sp;
    r.spbp[1] = s.bp;
    r.r0 = s.r0;
    flag = s.flag;
    r.base[kBankD] = s.dBase;
    r.base[kBankA] = s.aBase;
    r.top[kBankD] = s.dTop;
    r.top[kBankA] = s.aTop;
    r.depth = s.depth;
    r.syncWindows(slot);
}

} // namespace

RunOutcome Interpreter::execute(script::ProgramImage &image, uint8_t *mainStack, uint32_t stackSize)
{
    m_registry.runStartHooks();
    resetSlots();
    m_code.decode(image);
    m_memory.mapCode(image.code(), script::ProgramImage::kCodeAreaSize);
    m_memory.mapGlobals(image.globals(), script::ProgramImage::kGlobalAreaSize);
    m_memory.mapStack(0, mainStack, stackSize);
    m_current = 0;
    m_active = 0;
    m_threadEnded = false;
    m_outcome = RunOutcome{};
    m_uExecuted = 0;
    m_lastRedraw = processMillis();

    const Ins *const code = m_code.begin();
    ScriptMemory &mem = m_memory;
    ThreadSlot *cur = m_slots[0].get();

    Registers r;
    r.sp() = ScriptMemory::stackBase(0) + stackSize;
    r.syncWindows(*cur);
    uint32_t flag = 0;
    const Ins *ip = code + m_code.indexOf(image.entryOffset());
    uint32_t countdown = kClockCheckInterval;
    uint32_t segment = countdown;

    // The dispatch table: every executed opcode of Opcodes.def under its own
    // number, every reserved one to the unknown-opcode handler.
    static_assert(kHandlerCount <= 80);
    void *labels[kHandlerCount];
    for (auto &l : labels)
    {
        l = &&L_unknownOpcode;
    }
#define QV_LABEL_1(name, number) labels[number] = &&L_##name;
#define QV_LABEL_0(name, number)
#define QV_OPCODE(name, number, listing, format, executed, effect) QV_LABEL_##executed(name, number)
#include "script/compiler/Opcodes.def"
#undef QV_LABEL_1
#undef QV_LABEL_0
    labels[kHandlerCallBuiltin] = &&L_callBuiltin;
    labels[kHandlerUnknownOpcode] = &&L_unknownOpcode;
    labels[kHandlerPastEnd] = &&L_pastEnd;
    labels[kHandlerBadTarget] = &&L_badTarget;

#define DISPATCH() goto *labels[ip->handler]
#define NEXT(words)                                  \
    do                                               \
    {                                                \
        ip += (words);                               \
        if (__builtin_expect(--countdown == 0, 0))   \
            goto slow_path;                          \
        DISPATCH();                                  \
    } while (0)
#define JUMP(index) NEXT(int32_t(index) - (ip - code))
#define FIRST(k) (*(trackTop(r, (k), this) ?: (badRegister((k), r.base), nullptr)))
#define SETFLAG(v) flag = ((v) != 0)

    DISPATCH();

L_op_QuickCopy:
{
    uint32_t d = FIRST(ip->a);
    mem.copy(d, REG(ip->b), ip->c);
    NEXT(4);
}
L_op_PlusEqual:
{
    uint32_t addr = FIRST(ip->a);
    mem.store32(addr, mem.load32(addr) + REG(ip->b));
    NEXT(3);
}
L_op_jmp:
    JUMP(ip->a);
L_op_jz:
    if (flag == 0)
    {
        JUMP(ip->a);
    }
    NEXT(2);
L_op_jnz:
    if (flag == 1)
    {
        JUMP(ip->a);
    }
    NEXT(2);
L_op_orl:
{
    uint32_t &d = FIRST(ip->a);
    d = (d != 0 || REG(ip->b) != 0) ? 1 : 0;
    SETFLAG(d);
    NEXT(3);
}
L_op_cmpbool:
{
    uint32_t &d = FIRST(ip->a);
    d = d != 0;
    SETFLAG(d);
    NEXT(2);
}
L_op_movr:
    FIRST(ip->a) = ip->b;
    NEXT(3);
L_op_gmovr:
    FIRST(ip->a) = ScriptMemory::kGlobalBase + ip->b;
    NEXT(3);
L_op_fadd:
{
    uint32_t &d = FIRST(ip->a);
    d = asBits(asFloat(d) + asFloat(REG(ip->b)));
    NEXT(3);
}
L_op_fsub:
{
    uint32_t &d = FIRST(ip->a);
    d = asBits(asFloat(d) - asFloat(REG(ip->b)));
    NEXT(3);
}
L_op_fmul:
{
    uint32_t &d = FIRST(ip->a);
    d = asBits(asFloat(d) * asFloat(REG(ip->b)));
    NEXT(3);
}
L_op_fdiv:
{
    uint32_t &d = FIRST(ip->a);
    d = asBits(asFloat(d) / asFloat(REG(ip->b)));
    NEXT(3);
}
L_op_fneg:
{
    uint32_t &d = FIRST(ip->a);
    d = asBits(-asFloat(d));
    NEXT(2);
}
L_op_sub:
{
    uint32_t &d = FIRST(ip->a);
    d -= REG(ip->b);
    NEXT(3);
}
L_op_add:
{
    uint32_t &d = FIRST(ip->a);
    d += REG(ip->b);
    NEXT(3);
}
L_op_mul:
{
    uint32_t &d = FIRST(ip->a);
    d *= REG(ip->b);
    NEXT(3);
}
L_op_div:
{
    uint32_t &d = FIRST(ip->a);
    int32_t s = int32_t(REG(ip->b));
    if (s == 0)
    {
        throwFault("Error -> Cannot Div 0.");
    }
    int32_t v = int32_t(d);
    d = (v == INT_MIN && s == -1) ? uint32_t(INT_MIN) : uint32_t(v / s);
    NEXT(3);
}
L_op_xor:
{
    uint32_t &d = FIRST(ip->a);
    d ^= REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_and:
{
    uint32_t &d = FIRST(ip->a);
    d &= REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_or:
{
    uint32_t &d = FIRST(ip->a);
    d |= REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_neg:
{
    uint32_t &d = FIRST(ip->a);
    d = 0u - d;
    NEXT(2);
}
L_op_mod:
{
    uint32_t &d = FIRST(ip->a);
    uint32_t s = REG(ip->b);
    if (s == 0)
    {
        throwFault("Error -> Cannot Mod 0.");
    }
    d %= s;
    NEXT(3);
}
L_op_not:
{
    uint32_t &d = FIRST(ip->a);
    d = d == 0;
    SETFLAG(d);
    NEXT(2);
}
L_op_cmpeq:
{
    uint32_t &d = FIRST(ip->a);
    d = d == REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_cmpneq:
{
    uint32_t &d = FIRST(ip->a);
    d = d != REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_cmplt:
{
    uint32_t &d = FIRST(ip->a);
    d = d < REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_cmpgt:
{
    uint32_t &d = FIRST(ip->a);
    d = d > REG(ip->b);
    SETFLAG(d);
    NEXT(3);
}
L_op_fcmpgt:
{
    uint32_t &d = FIRST(ip->a);
    d = asFloat(d) > asFloat(REG(ip->b));
    SETFLAG(d);
    NEXT(3);
}
L_op_subr:
    FIRST(ip->a) -= ip->b;
    NEXT(3);
L_op_addr:
    FIRST(ip->a) += ip->b;
    NEXT(3);
L_op_pushr:
{
    uint32_t &s = FIRST(ip->a);
    SP -= 4;
    mem.store32(SP, s);
    NEXT(2);
}
L_op_popr:
{
    uint32_t &d = FIRST(ip->a);
    d = mem.load32(SP);
    SP += 4;
    NEXT(2);
}
L_op_call:
{
    if (r.depth >= kMaxCallDepth)
    {
        throwFault("Call depth above " + std::to_string(kMaxCallDepth) + ": too many nested function calls.");
    }
    SP -= 4;
    mem.store32(SP, ScriptMemory::kCodeBase + uint32_t(ip + 2 - code) * 4);
    cur->dBaseStack[r.depth] = r.base[kBankD];
    cur->aBaseStack[r.depth] = r.base[kBankA];
    r.base[kBankD] = uint32_t(r.top[kBankD] + 1);
    r.base[kBankA] = uint32_t(r.top[kBankA] + 1);
    r.top[kBankD] = int32_t(r.base[kBankD]) - 1;
    r.top[kBankA] = int32_t(r.base[kBankA]) - 1;
    r.depth++;
    r.syncWindows(*cur);
    JUMP(ip->a);
}
L_callBuiltin:
{
    Action a = callBuiltin(int32_t(ip->a), r);
    if (a == Action::End)
    {
        return m_outcome;
    }
    if (a == Action::Switch)
    {
        countdown = 1;
    }
    NEXT(2);
}
L_op_callThr:
{
    bool wasSingle = m_active == 0 && !m_threadEnded;
    bool retry = false;
    Action a = startThread(ip->a, ip->b, r, retry);
    if (a == Action::End)
    {
        return m_outcome;
    }
    if (wasSingle && m_active > 0)
    {
        // From now on every instruction counts towards the time slice.
        m_uExecuted += segment - countdown;
        countdown = kTimeSlice;
        segment = countdown;
    }
    NEXT(retry ? 0 : 3);
}
L_op_ret:
{
    if (r.depth > 0)
    {
        r.depth--;
        r.base[kBankD] = cur->dBaseStack[r.depth];
        r.base[kBankA] = cur->aBaseStack[r.depth];
        r.top[kBankD] = int32_t(r.base[kBankD]) - 1;
        r.top[kBankA] = int32_t(r.base[kBankA]) - 1;
        r.syncWindows(*cur);
        uint32_t addr = mem.load32(SP);
        SP += 4;
        uint32_t off = addr - ScriptMemory::kCodeBase;
        uint32_t index = m_code.indexOf(off);
        if (index == m_code.badTarget())
        {
            badReturn(addr);
        }
        JUMP(index);
    }
    if (cur->number == 0)
    {
        if (m_active == 0)
        {
            return RunOutcome{RunStatus::Ok, ""};
        }
        script::SendEngineMessage("Exit from Main while threads are active.\n");
        return RunOutcome{RunStatus::ThreadsActive, ""};
    }
    endThread(*cur);
    countdown = 1;
    NEXT(0);
}
L_op_movrsr:
    r.r0 = FIRST(ip->a);
    NEXT(2);
L_op_movrrs:
    FIRST(ip->a) = r.r0;
    NEXT(2);
L_op_movrr:
{
    uint32_t &d = FIRST(ip->a);
    d = REG(ip->b);
    NEXT(3);
}
L_op_movrmi:
{
    uint32_t &d = FIRST(ip->a);
    d = mem.load32(ip->b);
    NEXT(3);
}
L_op_gmovrmi:
L_op_gmovrmiw:
L_op_gmovrmib:
{
    uint32_t &d = FIRST(ip->a);
    d = mem.load32(ScriptMemory::kGlobalBase + ip->b);
    NEXT(3);
}
L_op_movrri:
{
    uint32_t &d = FIRST(ip->a);
    d = mem.load32(REG(ip->b));
    NEXT(3);
}
L_op_movrir:
L_op_movrirw:
L_op_movrirb:
{
    uint32_t addr = FIRST(ip->a);
    mem.store32(addr, REG(ip->b));
    NEXT(3);
}
L_op_lea_bp:
    FIRST(ip->a) = BP + ip->b;
    NEXT(3);
L_op_addsp:
    SP += ip->a;
    NEXT(2);
L_op_movrbpi:
L_op_movrbpiw:
L_op_movrbpib:
{
    uint32_t &d = FIRST(ip->a);
    d = mem.load32(BP + ip->b);
    NEXT(3);
}
L_unknownOpcode:
    script::SendEngineMessage("SoftExit: Unknown Opcode");
    return RunOutcome{RunStatus::ThreadEnded, "SoftExit: Unknown Opcode"};
L_pastEnd:
    throwFault("The program ran past the end of its code.");
L_badTarget:
    throwFault("Jump to an address outside the code.");

slow_path:
{
    m_uExecuted += segment;
    if (m_uBudget != 0 && m_uExecuted >= m_uBudget)
    {
        return RunOutcome{RunStatus::BudgetSpent, "Instruction budget spent."};
    }
    checkClock();
    if (m_active > 0 || m_threadEnded)
    {
        if (cur->active)
        {
            saveRegisters(*cur, r, uint32_t(ip - code), flag);
        }
        m_current = pickNextSlot();
        cur = m_slots[m_current].get();
        uint32_t ipIndex;
        loadRegisters(*cur, r, ipIndex, flag);
        ip = code + ipIndex;
        countdown = kTimeSlice;
    }
    else
    {
        countdown = kClockCheckInterval;
    }
    segment = countdown;
    DISPATCH();
}
#undef DISPATCH
#undef NEXT
#undef JUMP
#undef FIRST
#undef SETFLAG
}

int Interpreter::pickNextSlot()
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
        ThreadSlot &s = *m_slots[next];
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

void Interpreter::endThread(ThreadSlot &slot)
{
    slot.stack.reset();
    m_memory.unmapStack(slot.number);
    slot.active = false;
    m_threadEnded = true;
}

Interpreter::Action Interpreter::startThread(uint32_t target, uint32_t bytes, Registers &r, bool &retry)
{
    if (m_current != 0)
    {
        throwFault("Cannot call a thread from a thread");
    }
    int maximum = maxThreads();
    if (m_active >= maximum)
    {
        if (threadBlocking())
        {
            retry = true; // try again at the next instruction
        }
        else
        {
            r.r0 = 0;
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
        throwFault("Thread arguments larger than the thread's stack.");
    }
    r.r0 = 1;
    m_active++;

    ThreadSlot &s = *m_slots[slotNumber];
    s.stack.reset(new (std::nothrow) uint8_t[kThreadStackAllocation]());
    if (!s.stack)
    {
        throwFault("Couldn't allocate stack for thread");
    }
    s.stackSize = kThreadStackSize;
    m_memory.mapStack(slotNumber, s.stack.get(), kThreadStackAllocation);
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
    uint32_t sp = ScriptMemory::stackBase(slotNumber) + kThreadStackSize - bytes;
    m_memory.copy(sp, r.sp(), bytes);
    regs.sp = sp - 4;
    s.saved = regs;
    return Action::Continue;
}

Interpreter::Action Interpreter::callBuiltin(int32_t number, Registers &r)
{
    const BuiltinRegistry::Entry *entry = m_registry.find(number);
    if (!entry)
    {
        if (BuiltinRegistry::isReservedNumber(number))
        {
            throwFault("Built-in call " + std::to_string(number) + " is not available in this host.");
        }
        return Action::Continue; // numbers outside the table do nothing
    }
    ThreadSlot &slot = *m_slots[m_current];
    slot.request.command = kRequestNone;
    BuiltinCall call(m_memory, slot, m_host, number, r.sp(), r.r0, m_current, m_active);
    entry->handler(call);
    r.sp() += entry->argBytes;
    r.r0 = call.r0;

    switch (call.status)
    {
    case BuiltinStatus::None:
        break;
    case BuiltinStatus::RangeError:
        throwFault("Range Error on User Function");
    case BuiltinStatus::Stop:
        m_outcome = RunOutcome{RunStatus::Exit, "Exit... not sure."};
        return Action::End;
    case BuiltinStatus::SetMaxThreads:
        setMaxThreads(call.statusValue);
        break;
    case BuiltinStatus::KillThreads:
        for (int i = 1; i <= 19; ++i)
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
            r.r0 = uint32_t(executeRequest(slot, request));
            slot.waiting.store(kRunnable);
        }
        else
        {
            handleRequest(slot, std::move(request));
            action = Action::Switch;
        }
    }
    return action;
}

int32_t Interpreter::executeRequest(ThreadSlot &slot, RequestState &req)
{
    if (const RequestExecutor *ex = m_registry.requestExecutor(req.command))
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
        int64_t end = processMillis() + req.value;
        while (slot.runEnded.load() == 0)
        {
            int64_t left = end - processMillis();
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

void Interpreter::handleRequest(ThreadSlot &slot, RequestState request)
{
    if (slot.worker.joinable())
    {
        slot.worker.join();
    }
    slot.waiting.store(kWaitingForRequest);
    slot.worker = std::thread([this, &slot, request]() mutable {
        // The worker works on its own copy of the request; it hands back only
        // the result, and setting `waiting` is its last write.
        slot.request.result = executeRequest(slot, request);
        slot.waiting.store(kRequestFinished, std::memory_order_release);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kRequestHandOffMs));
}

} // namespace vm
