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

void DecodedCode::Fuse()
{
    using script::Opcode;
    struct Rule
    {
        Handler fused;
        std::vector<Opcode> ops;
        // Extra conditions on the operands (null: none).
        bool (*fits)(const Ins* const* seq) = nullptr;
    };
    constexpr uint32_t kGlobalLimit = script::ProgramImage::kGlobalAreaSize - 4;
    // The FOR step on a global counter: the address register and the value
    // registers are the ones the sequence itself loads, and both globals lie
    // inside the area, so the handler reads and writes them directly.
    auto forStepFits = [](const Ins* const* q) {
        return RegBank(q[0]->a) == kBankA && q[2]->a == q[0]->a && RegBank(q[1]->a) == kBankD &&
               q[2]->b == q[1]->a && RegBank(q[3]->a) == kBankD && q[5]->a == q[3]->a &&
               RegBank(q[4]->a) == kBankD && q[5]->b == q[4]->a && q[0]->b <= kGlobalLimit &&
               q[3]->b <= kGlobalLimit;
    };
    auto addStoreFits = [](const Ins* const* q) {
        return RegBank(q[0]->a) == kBankD && RegBank(q[1]->a) == kBankD && q[2]->a == q[0]->a &&
               q[2]->b == q[1]->a && RegBank(q[3]->a) == kBankA && q[4]->a == q[3]->a && q[4]->b == q[0]->a &&
               q[0]->b <= kGlobalLimit && q[1]->b <= kGlobalLimit && q[3]->b <= kGlobalLimit;
    };
    // Longest first: the first rule that matches wins.
    static const Rule rules[] = {
        // A FOR loop's increment and test on a global counter.
        {kFuseForStep,
         {Opcode::op_gmovr, Opcode::op_movr, Opcode::op_PlusEqual, Opcode::op_gmovrmi, Opcode::op_movr,
          Opcode::op_cmpgt, Opcode::op_jz},
         +forStepFits},
        {kFuseForStepSigned,
         {Opcode::op_gmovr, Opcode::op_movr, Opcode::op_PlusEqual, Opcode::op_gmovrmi, Opcode::op_movr,
          Opcode::op_scmpgt, Opcode::op_jz},
         +forStepFits},
        // x := y + z on globals.
        {kFuseGlobalAddStore,
         {Opcode::op_gmovrmi, Opcode::op_gmovrmi, Opcode::op_add, Opcode::op_gmovr, Opcode::op_movrir},
         +addStoreFits},
        {kFuseGlobalAboveJz, {Opcode::op_gmovrmi, Opcode::op_movr, Opcode::op_cmpgt, Opcode::op_jz}},
        {kFuseGlobalAboveJzSigned, {Opcode::op_gmovrmi, Opcode::op_movr, Opcode::op_scmpgt, Opcode::op_jz}},
        {kFuseAddToGlobal, {Opcode::op_gmovr, Opcode::op_movr, Opcode::op_PlusEqual}},
        {kFuseLocalImmSubPush, {Opcode::op_movrbpi, Opcode::op_movr, Opcode::op_sub, Opcode::op_pushr}},
        {kFuseLocalImmSub, {Opcode::op_movrbpi, Opcode::op_movr, Opcode::op_sub}},
        {kFuseLocalImmCmplt, {Opcode::op_movrbpi, Opcode::op_movr, Opcode::op_cmplt}},
        {kFuseLocalImmScmplt, {Opcode::op_movrbpi, Opcode::op_movr, Opcode::op_scmplt}},
        {kFusePrologue, {Opcode::op_pushr, Opcode::op_movrr, Opcode::op_addr}},
        {kFuseStoreGlobal, {Opcode::op_gmovr, Opcode::op_movrir}},
        {kFuseLoadGlobals, {Opcode::op_gmovrmi, Opcode::op_gmovrmi}},
        {kFuseImmSub, {Opcode::op_movr, Opcode::op_sub}},
        {kFuseImmCmplt, {Opcode::op_movr, Opcode::op_cmplt}},
        {kFuseImmScmplt, {Opcode::op_movr, Opcode::op_scmplt}},
        {kFuseBoolJz, {Opcode::op_cmpbool, Opcode::op_jz}},
        {kFuseDropArgsResult, {Opcode::op_addsp, Opcode::op_movrrs}},
        {kFusePopReturn, {Opcode::op_popr, Opcode::op_ret}},
    };
    for (uint32_t w = 0; w < m_uWords; ++w)
    {
        for (const Rule& rule : rules)
        {
            uint32_t at = w;
            bool match = true;
            const Ins* seq[8] = {};
            size_t n = 0;
            for (Opcode op : rule.ops)
            {
                if (at >= m_uWords || m_ins[at].plain != Handler(op))
                {
                    match = false;
                    break;
                }
                seq[n++] = &m_ins[at];
                at += m_ins[at].words;
            }
            if (match && rule.fits && !rule.fits(seq))
            {
                match = false;
            }
            if (match)
            {
                m_ins[w].handler = rule.fused;
                m_ins[w].fused = uint8_t(rule.ops.size());
                break;
            }
        }
    }
}

} // namespace vm
