#include "script/vm/DecodedCode.h"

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
    m_ins.assign(m_uWords + 2, Ins{kHandlerUnknownOpcode, kHandlerUnknownOpcode, 1, 1, 0, 0, 0});
    m_ins[m_uWords] = Ins{kHandlerPastEnd, kHandlerPastEnd, 1, 1, 0, 0, 0};
    m_ins[m_uWords + 1] = Ins{kHandlerBadTarget, kHandlerBadTarget, 1, 1, 0, 0, 0};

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
            }
            break;
        default:
            break;
        }
        ins.plain = ins.handler;
    }
    if (fuseSequences)
    {
        Fuse();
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

// The operand checks of FusedSequences.def: what a handler relies on beyond
// the instructions themselves.
bool FitsAny(Sequence, Table)
{
    return true;
}
// The FOR step on a global counter: the address register and the value
// registers are the ones the sequence itself loads, and both globals lie
// inside the area, so the handler reads and writes them directly.
bool FitsForStep(Sequence q, Table)
{
    return RegBank(q[0]->a) == kBankA && q[2]->a == q[0]->a && RegBank(q[1]->a) == kBankD &&
           q[2]->b == q[1]->a && RegBank(q[3]->a) == kBankD && q[5]->a == q[3]->a &&
           RegBank(q[4]->a) == kBankD && q[5]->b == q[4]->a && q[0]->b <= kGlobalLimit &&
           q[3]->b <= kGlobalLimit;
}
// gmovrmi D, g; (gmovrmi or movr) D', y; add D, D'; gmovr A, g''; movrir A, D
// with the globals inside the area.
bool FitsAddStore(Sequence q, Table)
{
    const bool globalRight = q[1]->plain == Handler(op_gmovrmi);
    return RegBank(q[0]->a) == kBankD && RegBank(q[1]->a) == kBankD && q[2]->a == q[0]->a &&
           q[2]->b == q[1]->a && RegBank(q[3]->a) == kBankA && q[4]->a == q[3]->a && q[4]->b == q[0]->a &&
           q[0]->b <= kGlobalLimit && (!globalRight || q[1]->b <= kGlobalLimit) && q[3]->b <= kGlobalLimit;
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
// A folded operator: every register operand a data register, every global
// (gmovrmi) inside the area.
bool FitsFold(Sequence q, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (RegBank(q[i]->a) != kBankD || (q[i]->plain == Handler(op_gmovrmi) && q[i]->b > kGlobalLimit))
            return false;
    }
    return RegBank(q[n - 1]->b) == kBankD;
}
template <size_t N>
bool FitsFold(Sequence q, Table)
{
    return FitsFold(q, N);
}

// A folded comparison, then cmpbool on a data register and jz.
bool FitsBranch(Sequence q, Table t)
{
    return FitsFold(q, 3) && RegBank(q[3]->a) == kBankD;
}
// A call of a routine that opens with the given instructions.
bool CallInto(Sequence q, Table t, std::initializer_list<script::Opcode> entry)
{
    uint32_t at = q[0]->a;
    for (script::Opcode op : entry)
    {
        if (at >= t.words || t.ins[at].plain != Handler(op))
            return false;
        at += t.ins[at].words;
    }
    return true;
}
bool FitsCallPrologue4(Sequence q, Table t)
{
    return CallInto(q, t, {op_pushr, op_movrr, op_addr, op_subr});
}
bool FitsCallPrologue(Sequence q, Table t)
{
    return CallInto(q, t, {op_pushr, op_movrr, op_addr});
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
    {kFuseGlobalGlobal##name, {op_gmovrmi, op_gmovrmi, op}, FitsFold<3>},                                    \
        {kFuseLocalLocal##name, {op_movrbpi, op_movrbpi, op}, FitsFold<3>},                                  \
        {kFuseGlobalImm##name, {op_gmovrmi, op_movr, op}, FitsFold<3>},                                      \
        {kFuseLocalImm##name, {op_movrbpi, op_movr, op}, FitsFold<3>},                                       \
        {kFuseImm##name, {op_movr, op}, FitsFold<2>}, {kFuseGlobal##name, {op_gmovrmi, op}, FitsFold<2>},    \
        {kFuseLocal##name, {op_movrbpi, op}, FitsFold<2>},
#define QV_BRANCHES(op, name, OPERATOR)                                                                      \
    {kFuseGlobalGlobal##name##Jz, {op_gmovrmi, op_gmovrmi, op, op_cmpbool, op_jz}, FitsBranch},              \
        {kFuseGlobalImm##name##Jz, {op_gmovrmi, op_movr, op, op_cmpbool, op_jz}, FitsBranch},                \
        {kFuseLocalImm##name##Jz, {op_movrbpi, op_movr, op, op_cmpbool, op_jz}, FitsBranch},
#include "script/vm/FusedSequences.def"
#undef QV_FUSED
#undef QV_FOLDS
#undef QV_BRANCHES
};
#undef QV_EXPAND

// The rules by the opcode they start with, in list order.
const std::vector<const Rule*>& RulesStartingWith(Handler first)
{
    static const auto byFirst = [] {
        std::vector<std::vector<const Rule*>> table(script::kOpcodeLimit);
        for (const Rule& rule : kRules)
            table[uint32_t(rule.ops.front())].push_back(&rule);
        return table;
    }();
    static const std::vector<const Rule*> none;
    return first < byFirst.size() ? byFirst[first] : none;
}

} // namespace

void DecodedCode::Fuse()
{
    for (uint32_t w = 0; w < m_uWords; ++w)
    {
        for (const Rule* rule : RulesStartingWith(m_ins[w].plain))
        {
            uint32_t at = w;
            bool match = true;
            const Ins* seq[8] = {};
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
                m_ins[w].fused = uint8_t(rule->ops.size());
                break;
            }
        }
    }
}

} // namespace vm
