#include "script/vm/DecodedCode.h"

namespace vm {

using script::Opcode;

uint32_t decodeRegister(uint32_t word)
{
    if (script::isDReg(word))
    {
        return (kBankD << 16) | word;
    }
    if (script::isAReg(word))
    {
        return (kBankA << 16) | (word - script::kRegAFlag);
    }
    return script::isSP(word) ? (kBankSP << 16) : (kBankBP << 16);
}

uint32_t DecodedCode::indexOf(uint32_t offset) const
{
    if (offset % 4 != 0 || offset / 4 >= m_uWords)
    {
        return badTarget();
    }
    return offset / 4;
}

void DecodedCode::decode(const script::ProgramImage &image)
{
    m_uWords = image.codeLength() / 4;
    m_ins.assign(m_uWords + 2, Ins{kHandlerUnknownOpcode, 1, 0, 0, 0});
    m_ins[m_uWords] = Ins{kHandlerPastEnd, 1, 0, 0, 0};
    m_ins[m_uWords + 1] = Ins{kHandlerBadTarget, 1, 0, 0, 0};

    for (uint32_t w = 0; w < m_uWords; ++w)
    {
        auto d = script::decodeInstruction(image.code(), m_uWords * 4, w * 4);
        if (!d)
        {
            continue;
        }
        const script::OpcodeInfo &info = script::opcodeInfo(d->opcode);
        if (!info.executed)
        {
            continue;
        }
        Ins &ins = m_ins[w];
        ins.handler = Handler(d->opcode);
        ins.words = uint16_t(d->length / 4);
        uint32_t *out[3] = {&ins.a, &ins.b, &ins.c};
        for (int i = 0; i < d->operandCount; ++i)
        {
            bool reg = script::operandKind(info.format, i) == script::OperandKind::Register;
            *out[i] = reg ? decodeRegister(d->operands[i]) : d->operands[i];
        }
        switch (Opcode(d->opcode))
        {
        case Opcode::op_jmp:
        case Opcode::op_jz:
        case Opcode::op_jnz:
        case Opcode::op_callThr:
            ins.a = indexOf(d->operands[0]);
            break;
        case Opcode::op_call:
            if (int32_t(d->operands[0]) < 0)
            {
                ins.handler = kHandlerCallBuiltin;
            }
            else
            {
                ins.a = indexOf(d->operands[0]);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace vm
