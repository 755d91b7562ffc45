#include "script/vm/DecodedCode.h"

#include "script/vm/FusedShapes.h"
#include "script/vm/ScriptMemory.h"

#include <algorithm>
#include <stdexcept>

namespace vm {

using script::Opcode;

uint32_t DecodeRegister(uint32_t word)
{
    if (script::IsDReg(word))
    {
        return (kBankD << 16) | word;
    }
    if (script::IsAReg(word))
    {
        return (kBankA << 16) | (word - script::kRegAFlag);
    }
    return script::IsSP(word) ? (kBankSP << 16) : (kBankBP << 16);
}

void DecodedCode::Decode(const script::ProgramImage& image, bool fuseSequences)
{
    m_uWords = image.CodeLength() / 4;
    m_ins.assign(m_uWords + 2, Ins{kHandlerUnknownOpcode, kHandlerUnknownOpcode, 1, 0, 0, 0});
    m_ins[m_uWords] = Ins{kHandlerPastEnd, kHandlerPastEnd, 1, 0, 0, 0};
    m_ins[m_uWords + 1] = Ins{kHandlerBadTarget, kHandlerBadTarget, 1, 0, 0, 0};
    m_uCellsD = 0;
    m_uCellsA = 0;

    for (uint32_t w = 0; w < m_uWords; ++w)
    {
        auto d = script::DecodeInstruction(image.Code(), m_uWords * 4, w * 4);
        if (!d)
        {
            continue;
        }
        const script::OpcodeInfo& info = script::OpcodeInfoFor(d->opcode);
        if (!info.executed)
        {
            continue;
        }
        Ins& ins = m_ins[w];
        ins.handler = Handler(d->opcode);
        ins.words = uint8_t(d->length / 4);
        uint32_t* out[3] = {&ins.a, &ins.b, &ins.c};
        for (int i = 0; i < d->operandCount; ++i)
        {
            bool reg = script::OperandKind(info.format, i) == script::OperandKind::Register;
            *out[i] = reg ? DecodeRegister(d->operands[i]) : d->operands[i];
        }
        switch (Opcode(d->opcode))
        {
        case Opcode::op_jmp:
        case Opcode::op_jz:
        case Opcode::op_jnz:
        case Opcode::op_callThr:
            ins.a = IndexOf(d->operands[0]);
            break;
        case Opcode::op_call:
            if (int32_t(d->operands[0]) < 0)
            {
                ins.handler = kHandlerCallBuiltin;
            }
            else
            {
                ins.a = IndexOf(d->operands[0]);
                ins.b = ScriptMemory::kCodeBase + (w + ins.words) * 4; // the return address
            }
            break;
        default:
            break;
        }
        ins.plain = uint8_t(ins.handler);
    }
    // The instruction stream: the instructions one after the other from the
    // first word, as the code generator laid them out. Only these get fused
    // handlers, and the cells their registers use are what a fused handler
    // relies on the windows to hold (a word inside an instruction may decode
    // as anything).
    std::vector<bool> stream(m_uWords, false);
    for (uint32_t w = 0; w < m_uWords; w += m_ins[w].words)
    {
        stream[w] = true;
        const Ins& ins = m_ins[w];
        if (ins.plain >= script::kOpcodeLimit)
            continue;
        const script::OpcodeInfo& info = script::OpcodeInfoFor(ins.plain);
        const uint32_t operands[3] = {ins.a, ins.b, ins.c};
        for (int i = 0; i < script::OperandCount(info.format); ++i)
        {
            if (script::OperandKind(info.format, i) != script::OperandKind::Register)
                continue;
            uint32_t& cells = RegBank(operands[i]) == kBankD ? m_uCellsD : m_uCellsA;
            if (RegBank(operands[i]) <= kBankA)
                cells = std::max(cells, RegCell(operands[i]) + 1);
        }
    }
    if (fuseSequences)
    {
        Fuse(stream);
    }
}

namespace {

using enum script::Opcode;
using Sequence = const Ins* const*;
// The whole table, for checks that look past the sequence (a call's routine).
struct Table
{
    const Ins* ins;
    uint32_t words;
};
constexpr uint32_t kGlobalLimit = script::ProgramImage::kGlobalAreaSize - 4;
// Instructions of the longest fused sequence (a whole FOR loop).
constexpr size_t kLongestSequence = 12;

// The operand checks of FusedSequences.def: what a handler relies on beyond
// the instructions themselves.
// The FOR step on a global counter: the address register and the value
// registers are the ones the sequence itself loads (two distinct ones for the
// comparison), and both globals lie inside the area, so the handler reads and
// writes them directly.
bool FitsForStep(Sequence q, Table)
{
    return RegBank(q[0]->a) == kBankA && q[2]->a == q[0]->a && RegBank(q[1]->a) == kBankD &&
           q[3]->a != q[4]->a && q[2]->b == q[1]->a && RegBank(q[3]->a) == kBankD && q[5]->a == q[3]->a &&
           RegBank(q[4]->a) == kBankD && q[5]->b == q[4]->a && q[0]->b <= kGlobalLimit &&
           q[3]->b <= kGlobalLimit;
}
// gmovrmi D, g; (gmovrmi or movr) D', y; add D, D'; gmovr A, g''; movrir A, D
// with D and D' distinct and the globals inside the area.
bool FitsAddStore(Sequence q, Table)
{
    const bool globalRight = q[1]->plain == Handler(op_gmovrmi);
    return RegBank(q[0]->a) == kBankD && RegBank(q[1]->a) == kBankD && q[0]->a != q[1]->a &&
           q[2]->a == q[0]->a && q[2]->b == q[1]->a && RegBank(q[3]->a) == kBankA && q[4]->a == q[3]->a &&
           q[4]->b == q[0]->a && q[0]->b <= kGlobalLimit && (!globalRight || q[1]->b <= kGlobalLimit) &&
           q[3]->b <= kGlobalLimit;
}
// A FOR loop: the body x := y + z on globals (as FitsAddStore), then the step
// (as FitsForStep) whose branch leads back to the body's first instruction.
bool FitsLoop(Sequence q, Table t)
{
    return FitsAddStore(q, t) && FitsForStep(q + 5, t) && q[11]->a == uint32_t(q[0] - t.ins);
}
// gmovrmi D, g; gmovr A, g'; movrir A, D with both globals inside the area.
bool FitsCopy(Sequence q, Table)
{
    return RegBank(q[0]->a) == kBankD && RegBank(q[1]->a) == kBankA && q[2]->a == q[1]->a &&
           q[2]->b == q[0]->a && q[0]->b <= kGlobalLimit && q[1]->b <= kGlobalLimit;
}
// gmovr A, g; movrir A, D (the global inside the area: the handler stores
// without the general address checks) and lea_bp A, o; movrir A, D.
bool FitsStore(Sequence q, Table)
{
    const bool global = q[0]->plain == Handler(op_gmovr);
    return RegBank(q[0]->a) == kBankA && q[1]->a == q[0]->a && RegBank(q[1]->b) == kBankD &&
           (!global || q[0]->b <= kGlobalLimit);
}
// Every register operand of the sequence a data register, every global that
// gmovrmi reads inside the area: the handler reaches them directly.
bool FitsData(Sequence q, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const script::OpcodeInfo& info = script::OpcodeInfoFor(q[i]->plain);
        const uint32_t operands[3] = {q[i]->a, q[i]->b, q[i]->c};
        for (int k = 0; k < script::OperandCount(info.format); ++k)
        {
            if (script::OperandKind(info.format, k) == script::OperandKind::Register &&
                RegBank(operands[k]) != kBankD)
                return false;
        }
        if (q[i]->plain == Handler(op_gmovrmi) && q[i]->b > kGlobalLimit)
            return false;
    }
    return true;
}
template <size_t N>
bool FitsData(Sequence q, Table)
{
    return FitsData(q, N);
}
// A folded operator after `loads` loads takes the registers they wrote: D and
// D' (distinct) after two, D' after one (D another), so its handler works on
// the loaded values directly.
bool OperandsLoaded(Sequence q, size_t loads)
{
    const Ins* op = q[loads];
    if (loads == 2)
        return op->a == q[0]->a && op->b == q[1]->a && q[0]->a != q[1]->a;
    if (loads == 1)
        return op->b == q[0]->a && op->a != q[0]->a;
    return true;
}
template <size_t Loads>
bool FitsFold(Sequence q, Table)
{
    return FitsData(q, Loads + 1) && OperandsLoaded(q, Loads);
}

// The frame instructions of a routine's entry and exit, on the registers the
// code generator gives them: push BP; BP := SP; BP += n (SP -= m), and
// SP += v; (R0 := D;) pop BP; ret.
constexpr uint32_t kRegisterSP = kBankSP << 16;
constexpr uint32_t kRegisterBP = kBankBP << 16;
bool IsEntry(const Ins* const* q, bool withLocals)
{
    return q[0]->a == kRegisterBP && q[1]->a == kRegisterBP && q[1]->b == kRegisterSP &&
           q[2]->a == kRegisterBP && (!withLocals || q[3]->a == kRegisterSP);
}
bool FitsPrologue(Sequence q, Table)
{
    return IsEntry(q, false);
}
bool FitsPrologue4(Sequence q, Table)
{
    return IsEntry(q, true);
}
bool FitsPopReturn(Sequence q, Table)
{
    return q[0]->a == kRegisterBP;
}
bool FitsEpilogue(Sequence q, Table)
{
    return q[0]->a == kRegisterSP && q[1]->a == kRegisterBP;
}
bool FitsReturnResult(Sequence q, Table)
{
    return q[0]->a == kRegisterSP && RegBank(q[1]->a) == kBankD && q[2]->a == kRegisterBP;
}
// gmovr A, g; movr D, v; PlusEqual A, D with the global inside the area.
bool FitsAddToGlobal(Sequence q, Table)
{
    return RegBank(q[0]->a) == kBankA && RegBank(q[1]->a) == kBankD && q[2]->a == q[0]->a &&
           q[2]->b == q[1]->a && q[0]->b <= kGlobalLimit;
}

// The loads and operator of a QV_TAIL sequence (K instructions) on data
// registers, then its tail on the banks the handler reaches directly.
enum class TailKind
{
    ToGlobal,
    ToLocal,
    Push,
    Return
};
template <size_t K, TailKind T>
bool FitsTail(Sequence q, Table t)
{
    const uint32_t result = q[K - 1]->a; // the operator's D, which the tail takes
    if (!FitsData(q, K) || !OperandsLoaded(q, K - 1))
        return false;
    switch (T)
    {
    case TailKind::ToGlobal:
    case TailKind::ToLocal:
        return FitsStore(q + K, t) && q[K + 1]->b == result;
    case TailKind::Push:
        return q[K]->a == result;
    case TailKind::Return:
        return FitsReturnResult(q + K, t) && q[K + 1]->a == result;
    }
    return false;
}
// addsp v; movrrs D; then a store of that D (FitsStore).
bool FitsResultStore(Sequence q, Table t)
{
    return RegBank(q[1]->a) == kBankD && FitsStore(q + 2, t) && q[3]->b == q[1]->a;
}
// addsp v; movrrs D'; add D, D' (D another data register); then the end of a
// function returning D.
bool FitsResultAddReturn(Sequence q, Table t)
{
    return RegBank(q[1]->a) == kBankD && RegBank(q[2]->a) == kBankD && q[2]->b == q[1]->a &&
           q[2]->a != q[1]->a && FitsReturnResult(q + 3, t) && q[4]->a == q[2]->a;
}
// A load into D, then the end of a function returning that D.
bool FitsLoadReturn(Sequence q, Table t)
{
    return FitsData(q, 1) && FitsReturnResult(q + 1, t) && q[2]->a == q[0]->a;
}
// Whether the instructions from table index `at` on are `ops`, one after the
// other; their entries go to `out` (a routine's entry or end that a call or a
// jump leads to, which its fused handler runs too).
template <size_t N>
bool OpensWith(Table t, uint32_t at, const script::Opcode (&ops)[N], const Ins* (&out)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        if (at >= t.words || t.ins[at].plain != Handler(ops[i]))
            return false;
        out[i] = &t.ins[at];
        at += t.ins[at].words;
    }
    return true;
}
// jmp t where t is the end of a procedure: addr SP, v; popr BP; ret.
bool FitsJumpEpilogue(Sequence q, Table t)
{
    const Ins* end[3] = {};
    return OpensWith(t, q[0]->a, {op_addr, op_popr, op_ret}, end) && FitsEpilogue(end, t);
}
// Two folded products of globals, then their sum or difference into the
// first product's register, which the second's loads leave alone.
bool FitsProducts(Sequence q, Table)
{
    return FitsData(q, 7) && OperandsLoaded(q, 2) && OperandsLoaded(q + 3, 2) && q[3]->a != q[2]->a &&
           q[4]->a != q[2]->a && q[6]->a == q[2]->a && q[6]->b == q[5]->a;
}
// op D, D'; cmpbool D; jz t on data registers.
bool FitsRegBranch(Sequence q, Table)
{
    return FitsData(q, 2) && q[1]->a == q[0]->a;
}
// A folded comparison, then cmpbool on a data register and jz.
bool FitsBranch(Sequence q, Table)
{
    return FitsData(q, 4) && OperandsLoaded(q, 2) && q[3]->a == q[2]->a;
}
// A call of a routine that opens with push BP; BP := SP; BP += n (SP -= m).
bool FitsCallPrologue4(Sequence q, Table t)
{
    const Ins* entry[4] = {};
    return OpensWith(t, q[0]->a, {op_pushr, op_movrr, op_addr, op_subr}, entry) && IsEntry(entry, true);
}
bool FitsCallPrologue(Sequence q, Table t)
{
    const Ins* entry[3] = {};
    return OpensWith(t, q[0]->a, {op_pushr, op_movrr, op_addr}, entry) && IsEntry(entry, false);
}

struct Rule
{
    Handler fused;
    std::vector<script::Opcode> ops;
    bool (*fits)(Sequence, Table);
};

#define QV_EXPAND(...) __VA_ARGS__
const Rule kRules[] = {
#define QV_FUSED(name, fits, ops, effect) {kFuse##name, {QV_EXPAND ops}, Fits##fits},
#define QV_FOLDS(op, name, OPERATOR, flag)                                                                   \
    {kFuseGlobalGlobal##name, {op_gmovrmi, op_gmovrmi, op}, FitsFold<2>},                                    \
        {kFuseLocalLocal##name, {op_movrbpi, op_movrbpi, op}, FitsFold<2>},                                  \
        {kFuseGlobalImm##name, {op_gmovrmi, op_movr, op}, FitsFold<2>},                                      \
        {kFuseLocalImm##name, {op_movrbpi, op_movr, op}, FitsFold<2>},                                       \
        {kFuseImm##name, {op_movr, op}, FitsFold<1>}, {kFuseGlobal##name, {op_gmovrmi, op}, FitsFold<1>},    \
        {kFuseLocal##name, {op_movrbpi, op}, FitsFold<1>}, {kFuseReg##name, {op}, FitsFold<0>},
#define QV_BRANCHES(op, name, OPERATOR)                                                                      \
    {kFuseGlobalGlobal##name##Jz, {op_gmovrmi, op_gmovrmi, op, op_cmpbool, op_jz}, FitsBranch},              \
        {kFuseGlobalImm##name##Jz, {op_gmovrmi, op_movr, op, op_cmpbool, op_jz}, FitsBranch},                \
        {kFuseLocalImm##name##Jz, {op_movrbpi, op_movr, op, op_cmpbool, op_jz}, FitsBranch},
#define QV_TAIL(op, Name, OPERATOR, Shape, Tail)                                                             \
    {kFuse##Shape##Name##Tail,                                                                               \
     {QV_SHAPE_OPS_##Shape op, QV_TAIL_OPS_##Tail},                                                          \
     FitsTail<QV_SHAPE_LENGTH_##Shape + 1, TailKind::Tail>},
#include "script/vm/FusedSequences.def"
#undef QV_FUSED
#undef QV_FOLDS
#undef QV_BRANCHES
#undef QV_TAIL
};
#undef QV_EXPAND

// The rules by the opcode they start with, in list order.
const std::vector<const Rule*>& RulesStartingWith(Handler first)
{
    static const auto byFirst = [] {
        std::vector<std::vector<const Rule*>> table(script::kOpcodeLimit);
        for (const Rule& rule : kRules)
        {
            if (rule.ops.size() > kLongestSequence)
                throw std::logic_error("a fused sequence is longer than kLongestSequence");
            table[uint32_t(rule.ops.front())].push_back(&rule);
        }
        return table;
    }();
    static const std::vector<const Rule*> none;
    return first < byFirst.size() ? byFirst[first] : none;
}

} // namespace

void DecodedCode::Fuse(const std::vector<bool>& stream)
{
    for (uint32_t w = 0; w < m_uWords; ++w)
    {
        if (!stream[w])
            continue;
        for (const Rule* rule : RulesStartingWith(m_ins[w].plain))
        {
            uint32_t at = w;
            bool match = true;
            const Ins* seq[kLongestSequence] = {};
            size_t n = 0;
            for (script::Opcode op : rule->ops)
            {
                if (at >= m_uWords || m_ins[at].plain != Handler(op))
                {
                    match = false;
                    break;
                }
                seq[n++] = &m_ins[at];
                at += m_ins[at].words;
            }
            if (match && rule->fits(seq, Table{m_ins.data(), m_uWords}))
            {
                m_ins[w].handler = rule->fused;
                break;
            }
        }
    }
}

} // namespace vm
