#pragma once
// Instruction words of the script machine: opcodes, operand formats, register
// numbers and the calling convention shared by the code generator and the
// virtual machine.
//
// An instruction is one 32-bit opcode word followed by 0 to 3 operand words
// (little-endian, back to back in the code area). The opcodes themselves are
// listed once, in Opcodes.def.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace script {

enum class Opcode : uint32_t
{
#define QV_OPCODE(name, number, listing, format, executed, effect) name = number,
#include "script/compiler/Opcodes.def"
};

// Operand words after the opcode word: R = register number, I = immediate.
enum class OperandFormat : uint8_t
{
    None,
    R,
    I,
    RR,
    RI,
    IR,
    II,
    RRI,
};

enum class OperandKind : uint8_t
{
    Register,
    Immediate,
};

// Highest opcode number the machine can execute; anything above is unknown.
constexpr uint32_t kLastExecutableOpcode = 67;
// One past the highest opcode number that appears in Opcodes.def.
constexpr uint32_t kOpcodeLimit = 70;
// Longest instruction: opcode word plus three operand words.
constexpr uint32_t kMaxInstructionWords = 4;

struct OpcodeInfo
{
    bool assigned;    // the number appears in Opcodes.def
    bool executed;    // the machine executes it (reserved ones stop the thread)
    const char* name; // listing name
    OperandFormat format;
    const char* effect; // one-line register-transfer description
};

// Table entry for an opcode word; unassigned numbers (and numbers >= kOpcodeLimit)
// give assigned == false, name "?" and format None.
const OpcodeInfo& OpcodeInfoFor(uint32_t opcode);

constexpr int OperandCount(OperandFormat f)
{
    switch (f)
    {
    case OperandFormat::None:
        return 0;
    case OperandFormat::R:
    case OperandFormat::I:
        return 1;
    case OperandFormat::RR:
    case OperandFormat::RI:
    case OperandFormat::IR:
    case OperandFormat::II:
        return 2;
    case OperandFormat::RRI:
        return 3;
    }
    return 0;
}

constexpr OperandKind OperandKind(OperandFormat f, int index)
{
    switch (f)
    {
    case OperandFormat::R:
    case OperandFormat::RR:
        return OperandKind::Register;
    case OperandFormat::RI:
        return index == 0 ? OperandKind::Register : OperandKind::Immediate;
    case OperandFormat::IR:
        return index == 0 ? OperandKind::Immediate : OperandKind::Register;
    case OperandFormat::RRI:
        return index < 2 ? OperandKind::Register : OperandKind::Immediate;
    default:
        return OperandKind::Immediate;
    }
}

// ---- Register numbers --------------------------------------------------------
//
// 0x0000 .. 0x3FFF  Dn, relative to the current D window
// 0x4000 .. 0x7FFF  A(n - 0x4000), relative to the current A window
// 0x8001            SP
// 0x8000 and every other value from 0x8000 up: BP

constexpr uint32_t kRegAFlag = 0x4000;
constexpr uint32_t kRegBP = 0x8000;
constexpr uint32_t kRegSP = 0x8001;
constexpr uint32_t kRegSpecialFlag = 0x8000;
constexpr uint32_t kMaxRegisterIndex = 0x3FFF;

constexpr uint32_t RegD(uint32_t n)
{
    return n;
}
constexpr uint32_t RegA(uint32_t n)
{
    return kRegAFlag | n;
}
constexpr bool IsDReg(uint32_t r)
{
    return r < kRegAFlag;
}
constexpr bool IsAReg(uint32_t r)
{
    return r >= kRegAFlag && r < kRegSpecialFlag;
}
constexpr bool IsSP(uint32_t r)
{
    return r == kRegSP;
}
constexpr bool IsBP(uint32_t r)
{
    return r >= kRegSpecialFlag && r != kRegSP;
}
constexpr uint32_t RegIndex(uint32_t r)
{
    return r & kMaxRegisterIndex;
}

// ---- Calling convention --------------------------------------------------------
//
// Caller: push the arguments left to right (words with pushr, a String record
// of kStringSize bytes copied onto the stack), then `call t` (or `callThr t,
// paramArea - 4`), then `addsp paramArea - 4` unless that is 0, then `movrrs Dn`
// for the result. Built-ins (t < 0) remove their own arguments.
//
// Callee prologue: pushr BP; movrr BP, SP; addr BP, paramArea; subr SP, locals
// (when it has locals). Stack seen from BP (S0 = SP before the first argument):
//
//   BP = S0 - 4
//   argument i    at BP + 4 - (bytes of arguments 1..i)   (first word argument: BP + 0)
//   return address at BP - paramArea + 4
//   saved BP      at BP - paramArea
//   local j       at BP - paramArea - (bytes of locals 1..j)
//
// Epilogue: addr SP, locals (when it has locals); movrsr D0 (with a result);
// popr BP; ret.

// Bytes every parameter area carries besides the arguments: the return address.
constexpr uint32_t kParamAreaBase = 4;
// Bytes between the first local and the arguments: return address + saved BP.
constexpr uint32_t kFrameLinkSize = 8;
// Size of a String record: length byte, up to 254 characters, NUL.
constexpr uint32_t kStringSize = 256;
// Longest text a String record holds.
constexpr uint32_t kStringMaxLength = 254;
// Stack of the main thread, supplied by the engine.
constexpr uint32_t kMainStackSize = 102400;
// Every variable and constant occupies whole 4-byte slots.
constexpr uint32_t kSlotSize = 4;

constexpr uint32_t RoundUpToSlot(uint32_t bytes)
{
    return (bytes + kSlotSize - 1) & ~(kSlotSize - 1);
}

// ---- Decoding ------------------------------------------------------------------

struct DecodedInstruction
{
    uint32_t opcode = 0;
    uint32_t operands[3] = {0, 0, 0};
    int operandCount = 0;
    uint32_t length = 4; // bytes, opcode word included
};

// Decodes the instruction at byte offset `offset` of `code` (`size` bytes).
// Returns nothing when the opcode is unassigned or the operands run past the end.
std::optional<DecodedInstruction> DecodeInstruction(const uint8_t* code, size_t size, uint32_t offset);

inline uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void WriteWord(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace script
