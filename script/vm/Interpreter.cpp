/*
 * Runs a decoded program by threaded dispatch: each table entry's handler number indexes an array
 * of label addresses, and every handler jumps straight to the next one. Run wraps Execute and
 * turns the faults it catches into outcomes. Execute decodes the image, maps code, globals and the
 * main stack, and keeps the running thread's registers in locals. Effects are written once as B_
 * macros shared by the plain handlers and the fused ones from FusedHandlers.inc. A countdown sends
 * control to slow_path, which counts instructions, checks the budget and clock, and switches
 * thread slots.
 */
#include "script/vm/Interpreter.h"

#include "script/compiler/Error.h"
#include "platform/ProcessClock.h"
#include "script/vm/FusedShapes.h"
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

namespace {

// Reinterprets the register's 32 bits as a float, with no numeric conversion; float values live in
// the 32-bit register cells as raw bits.
float AsFloat(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}
uint32_t AsBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

} // namespace

// Each slot gets its own number. The number picks the slot's stack base in SYNC_STACK, and slot 0
// is the main thread, whose ret at depth 0 ends the run.
Interpreter::Interpreter(BuiltinRegistry& registry, BuiltinHost& host) : m_registry(registry), m_host(host)
{
    for (int i = 0; i < kThreadSlots; ++i)
    {
        m_slots[i] = std::make_unique<ThreadSlot>();
        m_slots[i]->number = i;
    }
}

// Destruction goes through FinishRun too, the same end-of-run step that Run takes after every
// Execute.
Interpreter::~Interpreter()
{
    FinishRun();
}

// FinishRun and unmapping stack 0 follow both a normal return and any of the three caught
// exception kinds. Other exception types pass through without either step here.
RunOutcome Interpreter::Run(script::ProgramImage& image, uint8_t* mainStack, uint32_t stackSize)
{
    RunOutcome outcome;
    try
    {
        outcome = Execute(image, mainStack, stackSize);
    }
    catch (const VmFault& f)
    {
        outcome = RunOutcome{RunStatus::Fault, f.message};
    }
    catch (const script::ErrType& e)
    {
        // Code -2 carries free text. Any other code, or -2 with empty free text, becomes "Error
        // #n", e.g. m_iErr 7 gives "Error #7".
        const char* text = e.m_iErr == -2 ? script::FreeTextMessage() : "";
        outcome = RunOutcome{RunStatus::Fault, *text ? text : "Error #" + std::to_string(e.m_iErr)};
    }
    catch (const std::bad_alloc&)
    {
        outcome = RunOutcome{RunStatus::Fault, kOutOfMemoryMessage};
    }
    FinishRun();
    m_memory.UnmapStack(0);
    return outcome;
}

// Formats the bank, cell and window bases, then ends in ThrowFault. The pointer return type lets
// it stand as the failing branch of the conditional expressions in RP and FP.
uint32_t* Interpreter::BadRegister(uint32_t reg, uint32_t dBase, uint32_t aBase) const
{
    char buf[160];
    bool d = RegBank(reg) == kBankD;
    std::snprintf(buf, sizeof buf, "Register %c%u lies outside its bank (window base %u, %u cells).",
                  d ? 'D' : 'A', RegCell(reg), d ? dBase : aBase, kBankCells);
    ThrowFault(buf);
}

// Reached from RETURN_TO when a popped return address is unaligned or lies past the code's last
// word.
[[noreturn]] void Interpreter::BadReturn(uint32_t address) const
{
    char buf[120];
    std::snprintf(buf, sizeof buf, "Return to 0x%08x, which is not an instruction of the program.", address);
    ThrowFault(buf);
}

RunOutcome Interpreter::Execute(script::ProgramImage& image, uint8_t* mainStack, uint32_t stackSize)
{
    m_registry.RunStartHooks();
    ResetSlots();
    m_code.Decode(image, m_bFusion);
    m_memory.MapCode(image.Code(), script::ProgramImage::kCodeAreaSize);
    m_memory.MapGlobals(image.Globals(), script::ProgramImage::kGlobalAreaSize);
    m_memory.MapStack(0, mainStack, stackSize);
    m_current = 0;
    m_active = 0;
    m_threadEnded = false;
    m_outcome = RunOutcome{};
    m_uExecuted = 0;
    m_lastRedraw = platform::ProcessMillis();

    // The running thread's registers live in locals whose addresses never
    // leave this function, so the compiler keeps them in machine registers;
    // they go to the slot's saved registers only around calls that need them.
    const Ins* const code = m_code.begin();
    ScriptMemory& mem = m_memory;
    uint8_t* const globals = image.Globals();
    constexpr uint32_t kGlobalLimit = script::ProgramImage::kGlobalAreaSize - 4;
    ThreadSlot* cur = m_slots[0].get();

    // Kept as an array so that RP can address SP as spbp[0] (bank 2) and BP as spbp[1] (bank 3).
    // SP starts one past the main stack's top, since pushr subtracts 4 before it stores.
    uint32_t spbp[2] = {ScriptMemory::StackBase(0) + stackSize, 0}; // SP, BP
    uint32_t r0 = 0;
    uint32_t flag = 0;
    uint32_t dBase = 0, aBase = 0;
    // The highest cell written in each bank by the current call, or -1 if none. FP raises these,
    // and OPEN_WINDOWS places a callee's window just above them.
    int32_t dTop = -1, aTop = -1;
    // The number of open calls, which indexes the slot's saved window bases. At zero, ret ends the
    // thread instead of returning.
    uint32_t depth = 0;
    uint32_t *dw = nullptr, *aw = nullptr;
    // Whether both windows hold every cell the code uses (roomy: the window
    // bases at most these): fused handlers run only then, and reach registers
    // without checking them.
    const int32_t roomyD = int32_t(kBankCells) - int32_t(m_code.CellsUsedD());
    const int32_t roomyA = int32_t(kBankCells) - int32_t(m_code.CellsUsedA());
    const uint32_t codeWords = m_code.WordCount();
    // An unaligned entry offset, or one outside the code, gives the bad-target entry, so the first
    // dispatch faults.
    const Ins* ip = code + m_code.IndexOf(image.EntryOffset());
    // segment holds the countdown's starting value, so slow_path can add a whole finished segment
    // to m_uExecuted. callThr adds only the part used so far.
    uint32_t countdown = kClockCheckInterval;
    uint32_t segment = countdown;

#define SP spbp[0]
#define BP spbp[1]
// Must rerun whenever dBase, aBase or cur changes. dw and aw point into the current slot's banks,
// and labels switches to the plain table once either base passes its roomy limit. The bitwise &
// evaluates both comparisons without a branch.
#define SYNC_WINDOWS()                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        dw = cur->dBank.data() + dBase;                                                                      \
        aw = cur->aBank.data() + aBase;                                                                      \
        labels = ((int32_t(dBase) <= roomyD) & (int32_t(aBase) <= roomyA)) ? fusedTable : plainTable;        \
    } while (0)
// ip is saved as a table index rather than a pointer, and is rebuilt from code in LOAD_STATE.
#define SAVE_STATE()                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        ThreadRegisters& sv = cur->saved;                                                                    \
        sv.ip = uint32_t(ip - code);                                                                         \
        sv.sp = SP;                                                                                          \
        sv.bp = BP;                                                                                          \
        sv.r0 = r0;                                                                                          \
        sv.flag = flag;                                                                                      \
        sv.dBase = dBase;                                                                                    \
        sv.aBase = aBase;                                                                                    \
        sv.dTop = dTop;                                                                                      \
        sv.aTop = aTop;                                                                                      \
        sv.depth = depth;                                                                                    \
    } while (0)
// After taking another slot's registers, it also rebuilds the window pointers, the table choice
// and the stack fast path, since each slot has its own banks and stack.
#define LOAD_STATE()                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        const ThreadRegisters& sv = cur->saved;                                                              \
        ip = code + sv.ip;                                                                                   \
        SP = sv.sp;                                                                                          \
        BP = sv.bp;                                                                                          \
        r0 = sv.r0;                                                                                          \
        flag = sv.flag;                                                                                      \
        dBase = sv.dBase;                                                                                    \
        aBase = sv.aBase;                                                                                    \
        dTop = sv.dTop;                                                                                      \
        aTop = sv.aTop;                                                                                      \
        depth = sv.depth;                                                                                    \
        SYNC_WINDOWS();                                                                                      \
        SYNC_STACK();                                                                                        \
    } while (0)
    // The running thread's stack and the global data area are reached without
    // the general area lookup; every other address goes through ScriptMemory.
    uint32_t stkBase = 0, stkLimit = 0;
    // stkLimit is the last byte offset at which a whole 4-byte word still fits in the running
    // thread's stack area.
    uint8_t* stkHost = nullptr;
// With 4096 bytes available, stkLimit is 4092: address stkBase+4092 reads the last word, and
// stkBase+4093 takes the general path. Because the subtraction a - stkBase is unsigned, addresses
// below stkBase wrap to huge values, so one compare checks both bounds.
#define SYNC_STACK()                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        stkBase = ScriptMemory::StackBase(cur->number);                                                      \
        uint32_t size_ = mem.Available(stkBase);                                                             \
        stkHost = mem.Resolve(stkBase, 0, true);                                                             \
        stkLimit = size_ >= 4 ? size_ - 4 : 0;                                                               \
        if (size_ < 4)                                                                                       \
            stkBase = 0; /* address 0 is never mapped: no fast path */                                       \
    } while (0)
    // Tries the running thread's stack first, then the global area, and only then the general
    // ScriptMemory lookup. Each fast test uses the same wrapping unsigned compare.
    auto loadWord = [&](uint32_t a) __attribute__((always_inline))->uint32_t
    {
        uint32_t v;
        if (__builtin_expect(a - stkBase <= stkLimit, 1))
        {
            std::memcpy(&v, stkHost + (a - stkBase), 4);
            return v;
        }
        // kGlobalLimit is the area size minus 4, so every offset that passes leaves room for all
        // four bytes.
        if (a - ScriptMemory::kGlobalBase <= kGlobalLimit)
        {
            std::memcpy(&v, globals + (a - ScriptMemory::kGlobalBase), 4);
            return v;
        }
        return mem.Load32(a);
    };
    // Has no bounds check. Only handlers whose sequence the decoder's fits checks held to
    // kGlobalLimit may use it.
    auto globalWord = [&](uint32_t g) __attribute__((always_inline))->uint32_t
    {
        uint32_t v; // g checked by the decoder to lie inside the area
        std::memcpy(&v, globals + g, 4);
        return v;
    };
    // Takes the same route as loadWord: stack, then globals, then Store32 for every other address.
    auto storeWord = [&](uint32_t a, uint32_t v) __attribute__((always_inline))
    {
        if (__builtin_expect(a - stkBase <= stkLimit, 1))
        {
            std::memcpy(stkHost + (a - stkBase), &v, 4);
            return;
        }
        if (a - ScriptMemory::kGlobalBase <= kGlobalLimit)
        {
            std::memcpy(globals + (a - ScriptMemory::kGlobalBase), &v, 4);
            return;
        }
        mem.Store32(a, v);
    };

        // Register operands: RP gives the cell, FP also makes it its bank's top
        // (the first register operand of an instruction does).
#define BANK(k) ((k) >> 16)
// The lower 16 bits index the cell within the window; RP and FP check it against the bank through
// the window base.
#define CELL(k) ((k)&0xFFFF)
#define BAD(k) BadRegister((k), dBase, aBase)
// A D or A register is valid while base + cell is below kBankCells; otherwise BAD faults. SP and
// BP need no check. With dBase 250 and 256 cells, D5 is cell 255 and D6 faults.
#define RP(k)                                                                                                \
    (BANK(k) == kBankD   ? (dBase + CELL(k) < kBankCells ? dw + CELL(k) : BAD(k))                            \
     : BANK(k) == kBankA ? (aBase + CELL(k) < kBankCells ? aw + CELL(k) : BAD(k))                            \
                         : &spbp[BANK(k) - kBankSP])
// Like RP, but also raises the bank's top to this cell. For example, D3 with dBase 10 sets dTop to
// 13, so a later call places its window at 14.
#define FP(k)                                                                                                \
    (BANK(k) == kBankD                                                                                       \
         ? (dBase + CELL(k) < kBankCells ? (dTop = int32_t(dBase + CELL(k)), dw + CELL(k)) : BAD(k))         \
     : BANK(k) == kBankA                                                                                     \
         ? (aBase + CELL(k) < kBankCells ? (aTop = int32_t(aBase + CELL(k)), aw + CELL(k)) : BAD(k))         \
         : &spbp[BANK(k) - kBankSP])
#define REG(k) (*RP(k))
#define FIRST(k) (*FP(k))
// Stores exactly 0 or 1. jnz tests flag == 1, so any other nonzero flag would never branch.
#define SETFLAG(v) flag = ((v) != 0)

    // The dispatch table: every executed opcode of Opcodes.def under its own
    // number, every reserved one to the unknown-opcode handler.
    void* fusedTable[kHandlerCount];
    // Every slot starts at the unknown-opcode label. Opcodes that Opcodes.def marks as not
    // executed keep that label, because QV_LABEL_0 writes nothing.
    void** labels = fusedTable; // filled under this name; SYNC_WINDOWS chooses the table
    for (auto& l : fusedTable)
    {
        l = &&L_unknownOpcode;
    }
#define QV_LABEL_1(name, number) labels[number] = &&L_##name;
#define QV_LABEL_0(name, number)
#define QV_OPCODE(name, number, listing, format, executed, effect) QV_LABEL_##executed(name, number)
#include "script/compiler/Opcodes.def"
#undef QV_LABEL_1
#undef QV_LABEL_0
    // The interpreter's own numbers from kOpcodeLimit up; the decoder places these where a call is
    // built-in or no instruction can run.
    labels[kHandlerCallBuiltin] = &&L_callBuiltin;
    labels[kHandlerUnknownOpcode] = &&L_unknownOpcode;
    labels[kHandlerPastEnd] = &&L_pastEnd;
    labels[kHandlerBadTarget] = &&L_badTarget;
#define QV_FUSED(name, fits, ops, effect) labels[kFuse##name] = &&L_fuse##name;
#define QV_FOLDS(op, name, OPERATOR, flag)                                                                   \
    labels[kFuseGlobalGlobal##name] = &&L_fuseGlobalGlobal##name;                                            \
    labels[kFuseLocalLocal##name] = &&L_fuseLocalLocal##name;                                                \
    labels[kFuseGlobalImm##name] = &&L_fuseGlobalImm##name;                                                  \
    labels[kFuseLocalImm##name] = &&L_fuseLocalImm##name;                                                    \
    labels[kFuseImm##name] = &&L_fuseImm##name;                                                              \
    labels[kFuseGlobal##name] = &&L_fuseGlobal##name;                                                        \
    labels[kFuseLocal##name] = &&L_fuseLocal##name;                                                          \
    labels[kFuseReg##name] = &&L_fuseReg##name;
#define QV_BRANCHES(op, name, OPERATOR)                                                                      \
    labels[kFuseGlobalGlobal##name##Jz] = &&L_fuseGlobalGlobal##name##Jz;                                    \
    labels[kFuseGlobalImm##name##Jz] = &&L_fuseGlobalImm##name##Jz;                                          \
    labels[kFuseLocalImm##name##Jz] = &&L_fuseLocalImm##name##Jz;
#define QV_TAIL(op, Name, OPERATOR, Shape, Tail)                                                             \
    labels[kFuse##Shape##Name##Tail] = &&L_fuse##Shape##Name##Tail;
#include "script/vm/FusedSequences.def"
#undef QV_FUSED
#undef QV_FOLDS
#undef QV_BRANCHES
#undef QV_TAIL

    // While the windows are too small for the cells the code uses (see roomy),
    // every fused entry runs its first instruction on the plain handler.
    void* plainTable[kHandlerCount];
    // Every fused number above kFuseAfter goes to L_runPlain, which runs only the entry's own
    // instruction through fusedTable[plain]. The instruction after it dispatches through labels
    // again. Numbers up to kFuseAfter match the fused table.
    for (uint32_t h = 0; h < kHandlerCount; ++h)
        plainTable[h] = h > kFuseAfter ? &&L_runPlain : fusedTable[h];
    // Chooses the table and the window pointers for the base of 0 before the first dispatch.
    SYNC_WINDOWS();
    SYNC_STACK();

// Dispatches on handler, not plain, so a fused entry runs its whole sequence whenever labels is
// the fused table.
#define DISPATCH() goto* labels[ip->handler]
// ip advances before the countdown test, so slow_path resumes at the next instruction. Every plain
// or fused handler costs one count.
#define NEXT(words)                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        ip += (words);                                                                                       \
        if (__builtin_expect(--countdown == 0, 0))                                                           \
            goto slow_path;                                                                                  \
        DISPATCH();                                                                                          \
    } while (0)
// On to the instruction after this one, an op instruction.
#define NEXT_AFTER(op) NEXT(WordsOf(Opcode::op))
// The index comes from the decoded table. A target outside the code already points at the
// bad-target entry, so no check is needed here.
#define JUMP(index)                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        ip = code + (index);                                                                                 \
        if (__builtin_expect(--countdown == 0, 0))                                                           \
            goto slow_path;                                                                                  \
        DISPATCH();                                                                                          \
    } while (0)

// ---- Instruction bodies. Each effect is written once, as a B_ macro on an
// instruction entry I (and one operator macro per family); the plain handlers
// and the fused sequences further down are built from them.
#define OP_ADD(x, y) ((x) + (y))
#define OP_SUB(x, y) ((x) - (y))
#define OP_MUL(x, y) ((x) * (y))
#define OP_XOR(x, y) ((x) ^ (y))
#define OP_AND(x, y) ((x) & (y))
#define OP_OR(x, y) ((x) | (y))
// The logical OR yields 0 or 1 whatever nonzero values come in, unlike the bitwise OP_OR.
#define OP_ORL(x, y) uint32_t((x) != 0 || (y) != 0)
#define OP_FADD(x, y) AsBits(AsFloat(x) + AsFloat(y))
#define OP_FSUB(x, y) AsBits(AsFloat(x) - AsFloat(y))
#define OP_FMUL(x, y) AsBits(AsFloat(x) * AsFloat(y))
// Float division by zero raises no fault; it gives IEEE infinity or NaN bits in the register.
#define OP_FDIV(x, y) AsBits(AsFloat(x) / AsFloat(y))
#define CMP_EQ(x, y) uint32_t((x) == (y))
#define CMP_NE(x, y) uint32_t((x) != (y))
// CMP_LT and CMP_GT compare unsigned: 0xFFFFFFFF is greater than 1 here but less than 1 under
// CMP_SLT.
#define CMP_LT(x, y) uint32_t((x) < (y))
#define CMP_GT(x, y) uint32_t((x) > (y))
#define CMP_SLT(x, y) uint32_t(int32_t(x) < int32_t(y))
#define CMP_SGT(x, y) uint32_t(int32_t(x) > int32_t(y))
#define CMP_FGT(x, y) uint32_t(AsFloat(x) > AsFloat(y))
// Negation in unsigned arithmetic, so 0x80000000 wraps to itself without signed overflow.
#define U_NEG(x) (0u - (x))
#define U_FNEG(x) AsBits(-AsFloat(x))
#define U_NOT(x) uint32_t((x) == 0)
#define U_BOOL(x) uint32_t((x) != 0)
// d := d OP s and d := OP d; SETS_FLAG: also the flag from the result.
#define B_BINARY_AS(I, OP, SETS_FLAG)                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* d_ = FP((I)->a);                                                                           \
        *d_ = OP(*d_, REG((I)->b));                                                                          \
        if (SETS_FLAG)                                                                                       \
            SETFLAG(*d_);                                                                                    \
    } while (0)
// The operand is both source and destination. FP makes it its bank's top, and the flag variants
// set the flag from the result.
#define B_UNARY_AS(I, OP, SETS_FLAG)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* d_ = FP((I)->a);                                                                           \
        *d_ = OP(*d_);                                                                                       \
        if (SETS_FLAG)                                                                                       \
            SETFLAG(*d_);                                                                                    \
    } while (0)
#define B_BINARY(I, OP) B_BINARY_AS(I, OP, 0)
#define B_BINARY_FLAG(I, OP) B_BINARY_AS(I, OP, 1)
#define B_UNARY(I, OP) B_UNARY_AS(I, OP, 0)
#define B_UNARY_FLAG(I, OP) B_UNARY_AS(I, OP, 1)
#define B_movr(I) FIRST((I)->a) = (I)->b
// Leaves the global's absolute address, the global base plus the offset, in the A register. movrir
// and PlusEqual then store through it.
#define B_gmovr(I) FIRST((I)->a) = ScriptMemory::kGlobalBase + (I)->b
#define B_addr(I) FIRST((I)->a) += (I)->b
#define B_subr(I) FIRST((I)->a) -= (I)->b
#define B_movrr(I)                                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* d_ = FP((I)->a);                                                                           \
        *d_ = REG((I)->b);                                                                                   \
    } while (0)
// An offset inside the area is read directly. A larger one becomes an absolute address, and
// loadWord's general path then decides whether it is mapped.
#define B_gmovrmi(I)                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* d_ = FP((I)->a);                                                                           \
        uint32_t g_ = (I)->b;                                                                                \
        if (g_ <= kGlobalLimit)                                                                              \
            std::memcpy(d_, globals + g_, 4);                                                                \
        else                                                                                                 \
            *d_ = loadWord(ScriptMemory::kGlobalBase + g_);                                                  \
    } while (0)
// Treats the address register as the first operand, so it raises the A top even though it is only
// read.
#define B_movrir(I)                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t a_ = FIRST((I)->a);                                                                         \
        storeWord(a_, REG((I)->b));                                                                          \
    } while (0)
// Reads and writes the same address, each through the stack, global or general path.
#define B_PlusEqual(I)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t a_ = FIRST((I)->a);                                                                         \
        uint32_t v_ = REG((I)->b);                                                                           \
        storeWord(a_, loadWord(a_) + v_);                                                                    \
    } while (0)
// BP-relative load. The offset is unsigned, so a negative one is reached by 32-bit wraparound:
// offset 0xFFFFFFFC reads BP-4.
#define B_movrbpi(I)                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* d_ = FP((I)->a);                                                                           \
        *d_ = loadWord(BP + (I)->b);                                                                         \
    } while (0)
// The stack grows downward: SP drops by 4, then the word goes to the new SP.
#define B_pushr(I)                                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* s_ = FP((I)->a);                                                                           \
        SP -= 4;                                                                                             \
        storeWord(SP, *s_);                                                                                  \
    } while (0)
// Reads the word at SP before raising SP, the reverse of B_pushr.
#define B_popr(I)                                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        uint32_t* d_ = FP((I)->a);                                                                           \
        uint32_t v_ = loadWord(SP);                                                                          \
        *d_ = v_;                                                                                            \
        SP += 4;                                                                                             \
    } while (0)
// ret from a call: the caller's register windows back, then on to the
// return address (GO(index)) after checking that it is an instruction.
#define RETURN_WINDOWS()                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        depth--;                                                                                             \
        dBase = cur->dBaseStack[depth];                                                                      \
        aBase = cur->aBaseStack[depth];                                                                      \
        dTop = int32_t(dBase) - 1;                                                                           \
        aTop = int32_t(aBase) - 1;                                                                           \
        SYNC_WINDOWS();                                                                                      \
    } while (0)
// The offset check mirrors IndexOf. For example, kCodeBase+40 gives index 10, and an unaligned or
// out-of-range address faults through BadReturn rather than reaching a fault entry.
#define RETURN_TO(address, GO)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        const uint32_t offset_ = (address)-ScriptMemory::kCodeBase;                                          \
        if (offset_ % 4 != 0 || offset_ / 4 >= codeWords)                                                    \
        {                                                                                                    \
            BadReturn(address);                                                                              \
        }                                                                                                    \
        GO(offset_ / 4);                                                                                     \
    } while (0)
// Restores the caller's windows and empties them (top = base - 1) before popping the return
// address that B_CALL pushed.
#define RETURN_FROM_CALL(GO)                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        RETURN_WINDOWS();                                                                                    \
        const uint32_t address_ = loadWord(SP);                                                              \
        SP += 4;                                                                                             \
        RETURN_TO(address_, GO);                                                                             \
    } while (0)
// call t: the return address (the decoder keeps it in the call's entry) on
// the stack, new register windows above the caller's tops (the jump to t
// follows).
#define CHECK_CALL_DEPTH()                                                                                   \
    if (depth >= kMaxCallDepth)                                                                              \
    {                                                                                                        \
        ThrowFault("Call depth above " + std::to_string(kMaxCallDepth) +                                     \
                   ": too many nested function calls.");                                                     \
    }
// Saves the caller's bases at the current depth, then starts the callee just above the caller's
// tops. For example, if the caller used D cells up to 5 (dTop 5), the callee gets dBase 6 with
// dTop 5, so the caller's cells 0 to 5 survive the call.
#define OPEN_WINDOWS()                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        cur->dBaseStack[depth] = dBase;                                                                      \
        cur->aBaseStack[depth] = aBase;                                                                      \
        dBase = uint32_t(dTop + 1);                                                                          \
        aBase = uint32_t(aTop + 1);                                                                          \
        dTop = int32_t(dBase) - 1;                                                                           \
        aTop = int32_t(aBase) - 1;                                                                           \
        depth++;                                                                                             \
        SYNC_WINDOWS();                                                                                      \
    } while (0)
// The depth check comes before the push, so a rejected call leaves SP unchanged.
#define B_CALL(I)                                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        CHECK_CALL_DEPTH();                                                                                  \
        SP -= 4;                                                                                             \
        storeWord(SP, (I)->b);                                                                               \
        OPEN_WINDOWS();                                                                                      \
    } while (0)
// A plain handler: the body on this entry, then the next instruction.
#define PLAIN(name, BODY)                                                                                    \
    L_##name : BODY(ip);                                                                                     \
    NEXT_AFTER(name);
#define BINARY(name, OP)                                                                                     \
    L_##name : B_BINARY(ip, OP);                                                                             \
    NEXT_AFTER(name);
#define BINARY_FLAG(name, OP)                                                                                \
    L_##name : B_BINARY_FLAG(ip, OP);                                                                        \
    NEXT_AFTER(name);

    // The first dispatch, at the entry instruction. Every handler below ends by dispatching or
    // leaving the function.
    DISPATCH();

    BINARY(op_add, OP_ADD)
    BINARY(op_sub, OP_SUB)
    BINARY(op_mul, OP_MUL)
    BINARY(op_fadd, OP_FADD)
    BINARY(op_fsub, OP_FSUB)
    BINARY(op_fmul, OP_FMUL)
    BINARY(op_fdiv, OP_FDIV)
    BINARY_FLAG(op_orl, OP_ORL)
    BINARY_FLAG(op_xor, OP_XOR)
    BINARY_FLAG(op_and, OP_AND)
    BINARY_FLAG(op_or, OP_OR)
    BINARY_FLAG(op_cmpeq, CMP_EQ)
    BINARY_FLAG(op_cmpneq, CMP_NE)
    BINARY_FLAG(op_cmplt, CMP_LT)
    BINARY_FLAG(op_cmpgt, CMP_GT)
    BINARY_FLAG(op_scmplt, CMP_SLT)
    BINARY_FLAG(op_scmpgt, CMP_SGT)
    BINARY_FLAG(op_fcmpgt, CMP_FGT)
L_op_neg:
    B_UNARY(ip, U_NEG);
    NEXT_AFTER(op_neg);
L_op_fneg:
    B_UNARY(ip, U_FNEG);
    NEXT_AFTER(op_fneg);
L_op_not:
    B_UNARY_FLAG(ip, U_NOT);
    NEXT_AFTER(op_not);
L_op_cmpbool:
    B_UNARY_FLAG(ip, U_BOOL);
    NEXT_AFTER(op_cmpbool);
    PLAIN(op_movr, B_movr)
    PLAIN(op_gmovr, B_gmovr)
    PLAIN(op_addr, B_addr)
    PLAIN(op_subr, B_subr)
    PLAIN(op_movrr, B_movrr)
    PLAIN(op_PlusEqual, B_PlusEqual)
    PLAIN(op_pushr, B_pushr)
    PLAIN(op_popr, B_popr)
L_op_gmovrmiw:
// These variants fall through into gmovrmi's handler, run its body and advance by op_gmovrmi's
// length.
L_op_gmovrmib:
    PLAIN(op_gmovrmi, B_gmovrmi)
L_op_movrirw:
L_op_movrirb:
    PLAIN(op_movrir, B_movrir)
L_op_movrbpiw:
L_op_movrbpib:
    PLAIN(op_movrbpi, B_movrbpi)
#undef PLAIN
#undef BINARY
#undef BINARY_FLAG
L_op_QuickCopy : {
    // Both addresses come from registers, and the copy goes through ScriptMemory rather than the
    // stack and global fast paths.
    uint32_t d = FIRST(ip->a);
    mem.copy(d, REG(ip->b), ip->c);
    NEXT_AFTER(op_QuickCopy);
}
L_op_jmp:
    JUMP(ip->a);
L_op_jz:
    // flag is 0 or 1 (SETFLAG), so jz branches on 0 and jnz on 1.
    if (flag == 0)
    {
        JUMP(ip->a);
    }
    NEXT_AFTER(op_jz);
L_op_jnz:
    if (flag == 1)
    {
        JUMP(ip->a);
    }
    NEXT_AFTER(op_jnz);
L_op_div : {
    uint32_t* d = FP(ip->a);
    int32_t s = int32_t(REG(ip->b));
    // Division by zero faults. INT_MIN / -1 would overflow, so it yields INT_MIN. Otherwise C++
    // truncates toward zero: -7 / 2 gives -3.
    if (s == 0)
    {
        ThrowFault("Error -> Cannot Div 0.");
    }
    int32_t v = int32_t(*d);
    *d = (v == INT_MIN && s == -1) ? uint32_t(INT_MIN) : uint32_t(v / s);
    NEXT_AFTER(op_div);
}
// Unsigned remainder: -7 is taken as 4294967289, so -7 mod 2 gives 1, and -7 mod 10 gives 9.
L_op_mod : {
    uint32_t* d = FP(ip->a);
    uint32_t s = REG(ip->b);
    if (s == 0)
    {
        ThrowFault("Error -> Cannot Mod 0.");
    }
    *d %= s;
    NEXT_AFTER(op_mod);
}
// a is the target's table index and b the return address, both set by the decoder. B_CALL opens
// the callee's windows before the jump.
L_op_call : {
    B_CALL(ip);
    JUMP(ip->a);
}
// SP and r0 go into the slot so the built-in can read and change them, and both are reloaded
// afterwards. Switch sets countdown to 1, so the NEXT below reaches slow_path at once and another
// slot gets its turn.
L_callBuiltin : {
    cur->saved.sp = SP;
    cur->saved.r0 = r0;
    Action a = CallBuiltin(int32_t(ip->a));
    SP = cur->saved.sp;
    r0 = cur->saved.r0;
    if (a == Action::End)
    {
        return m_outcome;
    }
    if (a == Action::Switch)
    {
        countdown = 1;
    }
    NEXT_AFTER(op_call);
}
// On the first thread start in a single-threaded run, the used part of the clock segment is
// counted, and counting moves to time slices. A retry leaves ip here (NEXT(0)), so callThr runs
// again at the next dispatch.
L_op_callThr : {
    bool wasSingle = m_active == 0 && !m_threadEnded;
    bool retry = false;
    cur->saved.sp = SP;
    cur->saved.r0 = r0;
    Action a = StartThread(ip->a, ip->b, retry);
    r0 = cur->saved.r0;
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
// With depth 0 in slot 0, main ends: Ok if no other thread is active, ThreadsActive otherwise. Any
// other slot ends its thread, and countdown 1 makes NEXT(0) go straight to slow_path to pick
// another slot.
L_op_ret : {
    if (depth > 0)
    {
        RETURN_FROM_CALL(JUMP);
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
    EndThread(*cur);
    countdown = 1;
    NEXT(0);
}
// r0 carries a routine's result across ret, since the callee's windows are gone once the caller
// resumes; the caller fetches it with movrrs.
L_op_movrsr:
    r0 = FIRST(ip->a);
    NEXT_AFTER(op_movrsr);
L_op_movrrs:
    FIRST(ip->a) = r0;
    NEXT_AFTER(op_movrrs);
L_op_movrmi : {
    uint32_t* d = FP(ip->a);
    *d = loadWord(ip->b);
    NEXT_AFTER(op_movrmi);
}
L_op_movrri : {
    uint32_t* d = FP(ip->a);
    *d = loadWord(REG(ip->b));
    NEXT_AFTER(op_movrri);
}
// Leaves a BP-relative address in the register, for a following movrir to store through.
L_op_lea_bp:
    FIRST(ip->a) = BP + ip->b;
    NEXT_AFTER(op_lea_bp);
// a is an immediate added to SP; a negative value, by wraparound, grows the stack.
L_op_addsp:
    SP += ip->a;
    NEXT_AFTER(op_addsp);
// ---- Fused sequences: the same effects as their instructions one after
// the other, without dispatching in between.
#include "script/vm/FusedHandlers.inc"
#undef B_movr
#undef B_gmovr
#undef B_gmovrmi
#undef B_movrir
#undef B_PlusEqual
#undef B_BINARY
#undef B_BINARY_FLAG
#undef B_UNARY
#undef B_UNARY_FLAG
#undef B_BINARY_AS
#undef B_UNARY_AS
#undef B_addr
#undef B_subr
#undef B_movrr
#undef B_pushr
#undef B_popr
#undef RETURN_FROM_CALL
#undef RETURN_WINDOWS
#undef RETURN_TO
#undef CHECK_CALL_DEPTH
#undef OPEN_WINDOWS
#undef B_CALL
#undef B_movrbpi

// Reached only through the plain table. It runs the entry's own instruction, and its NEXT then
// dispatches the following entry on that entry's own handler.
L_runPlain:
    goto* fusedTable[ip->plain];
// Reports and ends the run as ThreadEnded rather than throwing a fault.
L_unknownOpcode:
    script::SendEngineMessage("SoftExit: Unknown Opcode");
    return RunOutcome{RunStatus::ThreadEnded, "SoftExit: Unknown Opcode"};
L_pastEnd:
    ThrowFault("The program ran past the end of its code.");
L_badTarget:
    ThrowFault("Jump to an address outside the code.");

// A budget of 0 means no limit. With several threads, an active slot's registers are saved, the
// next slot's are loaded and it runs for a time slice; with a single thread, only the clock
// interval restarts.
slow_path : {
    m_uExecuted += segment;
    if (m_uBudget != 0 && m_uExecuted >= m_uBudget)
    {
        return RunOutcome{RunStatus::BudgetSpent, "Instruction budget spent."};
    }
    CheckClock();
    if (m_active > 0 || m_threadEnded)
    {
        if (cur->active)
        {
            SAVE_STATE();
        }
        m_current = PickNextSlot();
        cur = m_slots[m_current].get();
        LOAD_STATE();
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
#undef NEXT_AFTER
#undef JUMP
#undef FIRST
#undef REG
#undef RP
#undef FP
#undef BAD
#undef BANK
#undef CELL
#undef SETFLAG
#undef OP_ADD
#undef OP_SUB
#undef OP_MUL
#undef OP_XOR
#undef OP_AND
#undef OP_OR
#undef OP_FADD
#undef OP_FSUB
#undef OP_FMUL
#undef OP_FDIV
#undef CMP_EQ
#undef CMP_NE
#undef CMP_LT
#undef CMP_GT
#undef CMP_SLT
#undef CMP_SGT
#undef CMP_FGT
#undef OP_ORL
#undef U_NEG
#undef U_FNEG
#undef U_NOT
#undef U_BOOL
#undef SP
#undef BP
#undef SYNC_WINDOWS
#undef SAVE_STATE
#undef LOAD_STATE
#undef SYNC_STACK
}

} // namespace vm
