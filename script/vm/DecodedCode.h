#pragma once
// The program's code, decoded once before a run into a compact form the
// interpreter can dispatch on directly.
//
// The code area holds 32-bit words; an instruction may start at any word. The
// decoded table has one entry per word, holding the instruction that would
// start there: its handler number, its register operands split into bank and
// index, and jump targets already turned into table indices. Jumps may thus
// land on any word, exactly as in the code area, and the hot loop never looks
// at the raw words again. Two extra entries follow the code: one for running
// past its end and one that every jump to a place outside the code points to.

#include "script/compiler/ProgramImage.h"

#include <cstdint>
#include <vector>

namespace vm {

// Handler numbers. An executed opcode is handled under its own number (the
// list is script/compiler/Opcodes.def); the numbers from kOpcodeLimit up are
// the interpreter's own: a call of a built-in (call with a negative target) and
// the faults the decoder places where no instruction can run.
using Handler = uint16_t;
constexpr Handler kHandlerCallBuiltin = script::kOpcodeLimit;
constexpr Handler kHandlerUnknownOpcode = script::kOpcodeLimit + 1;
constexpr Handler kHandlerPastEnd = script::kOpcodeLimit + 2;
constexpr Handler kHandlerBadTarget = script::kOpcodeLimit + 3;

// Fused handlers: sequences the code generator emits again and again, run by
// one handler each (the list, with what each replaces and does, is
// FusedSequences.def).
enum FusedHandler : Handler
{
    kFuseAfter = kHandlerBadTarget, // the fused numbers follow the interpreter's own
#define QV_FUSED(name, fits, ops, effect) kFuse##name,
#define QV_FOLDS(op, name, OPERATOR, flag)                                                                   \
    kFuseGlobalGlobal##name, kFuseLocalLocal##name, kFuseGlobalImm##name, kFuseLocalImm##name,               \
        kFuseImm##name, kFuseGlobal##name, kFuseLocal##name, kFuseReg##name,
#define QV_BRANCHES(op, name, OPERATOR)                                                                      \
    kFuseGlobalGlobal##name##Jz, kFuseGlobalImm##name##Jz, kFuseLocalImm##name##Jz,
#define QV_TAIL(op, Name, OPERATOR, Shape, Tail) kFuse##Shape##Name##Tail,
#include "script/vm/FusedSequences.def"
#undef QV_FUSED
#undef QV_FOLDS
#undef QV_BRANCHES
#undef QV_TAIL
    kHandlerCount
};
// An instruction's own handler (Ins::plain) is one byte.
static_assert(kFuseAfter < 256, "plain handler numbers are one byte");

// Instruction length in words (opcode word included), from the opcode list.
constexpr uint32_t WordsOf(script::Opcode op)
{
    switch (op)
    {
#define QV_OPCODE(name, number, listing, format, executed, effect)                                           \
    case script::Opcode::name:                                                                               \
        return 1 + uint32_t(script::OperandCount(script::OperandFormat::format));
#include "script/compiler/Opcodes.def"
    }
    return 1;
}

// A register operand after decoding: the bank in the upper half (0 = D,
// 1 = A, 2 = SP, 3 = BP) and the cell index within the window in the lower.
constexpr uint32_t kBankD = 0;
constexpr uint32_t kBankA = 1;
constexpr uint32_t kBankSP = 2;
constexpr uint32_t kBankBP = 3;
constexpr uint32_t RegBank(uint32_t r)
{
    return r >> 16;
}
constexpr uint32_t RegCell(uint32_t r)
{
    return r & 0xFFFF;
}
uint32_t DecodeRegister(uint32_t word);

struct Ins
{
    Handler handler;  // what runs (may be a fused handler)
    uint8_t plain;    // the instruction's own handler
    uint8_t words;    // length in words, opcode word included
    uint32_t a, b, c; // operands in order (registers decoded, jump targets as table indices;
                      // a call keeps its return address in b)
};
static_assert(sizeof(Ins) == 16, "an entry is 16 bytes: the table is walked by index");

class DecodedCode
{
public:
    // fuse = false leaves every instruction on its own handler (tests compare both).
    void Decode(const script::ProgramImage& image, bool fuse = true);

    const Ins* begin() const { return m_ins.data(); }
    uint32_t WordCount() const { return m_uWords; }
    // Table index of a code offset, or the "outside the code" entry.
    uint32_t IndexOf(uint32_t offset) const
    {
        return (offset % 4 != 0 || offset / 4 >= m_uWords) ? BadTarget() : offset / 4;
    }
    uint32_t BadTarget() const { return m_uWords + 1; }
    // Cells a window must hold for every register operand of the code to lie
    // inside it (the highest cell used plus one, per bank). While both windows
    // are that large, no register access can fall outside its bank.
    uint32_t CellsUsedD() const { return m_uCellsD; }
    uint32_t CellsUsedA() const { return m_uCellsA; }

private:
    void Fuse(const std::vector<bool>& stream);

    std::vector<Ins> m_ins;
    uint32_t m_uWords = 0;
    uint32_t m_uCellsD = 0;
    uint32_t m_uCellsA = 0;
};

} // namespace vm
