/*
 * Builds the opcode description table once from Opcodes.def and decodes single instructions
 * against it. A number outside the table, or unassigned in it, decodes to nothing.
 */
#include "script/compiler/Instruction.h"

namespace script {

namespace {

struct OpcodeTable
{
    OpcodeInfo entries[kOpcodeLimit];

    OpcodeTable()
    {
        // Every slot starts as unknown, and the X-macro include then overwrites only the numbers
        // listed in Opcodes.def.
        for (auto& e : entries)
        {
            e = OpcodeInfo{false, false, "?", OperandFormat::None, ""};
        }
#define QV_OPCODE(name, number, listing, format, executed, effect)                                           \
    entries[number] = OpcodeInfo{true, executed != 0, listing, OperandFormat::format, effect};
#include "script/compiler/Opcodes.def"
    }
};

const OpcodeTable& Table()
{
    static const OpcodeTable t;
    return t;
}

} // namespace

const OpcodeInfo& OpcodeInfoFor(uint32_t opcode)
{
    static const OpcodeInfo unknown{false, false, "?", OperandFormat::None, ""};
    if (opcode >= kOpcodeLimit)
    {
        return unknown;
    }
    return Table().entries[opcode];
}

std::optional<DecodedInstruction> DecodeInstruction(const uint8_t* code, size_t size, uint32_t offset)
{
    // size < 4 is tested first so that size - 4 cannot wrap around as an unsigned value.
    if (size < 4 || offset > size - 4)
    {
        return std::nullopt;
    }
    DecodedInstruction d;
    d.opcode = ReadWord(code + offset);
    const OpcodeInfo& info = OpcodeInfoFor(d.opcode);
    if (!info.assigned)
    {
        return std::nullopt;
    }
    d.operandCount = OperandCount(info.format);
    // For example, an RI instruction needs 12 bytes, so at offset 8 of a 16-byte area it decodes
    // to nothing.
    if (size - offset < 4u + 4u * d.operandCount)
    {
        return std::nullopt;
    }
    for (int i = 0; i < d.operandCount; ++i)
    {
        d.operands[i] = ReadWord(code + offset + 4 + 4 * i);
    }
    d.length = 4 + 4 * d.operandCount;
    return d;
}

} // namespace script
