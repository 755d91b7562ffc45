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
constexpr Handler kHandlerCount = script::kOpcodeLimit + 4;

// A register operand after decoding: the bank in the upper half (0 = D,
// 1 = A, 2 = SP, 3 = BP) and the cell index within the window in the lower.
constexpr uint32_t kBankD = 0;
constexpr uint32_t kBankA = 1;
constexpr uint32_t kBankSP = 2;
constexpr uint32_t kBankBP = 3;
constexpr uint32_t regBank(uint32_t r) { return r >> 16; }
constexpr uint32_t regCell(uint32_t r) { return r & 0xFFFF; }
uint32_t decodeRegister(uint32_t word);

struct Ins
{
    Handler handler;
    uint16_t words;    // length in words, opcode word included
    uint32_t a, b, c;  // operands in order (registers decoded, jump targets as table indices)
};

class DecodedCode
{
public:
    void decode(const script::ProgramImage &image);

    const Ins *begin() const { return m_ins.data(); }
    uint32_t wordCount() const { return m_uWords; }
    // Table index of a code offset, or the "outside the code" entry.
    uint32_t indexOf(uint32_t offset) const;
    uint32_t badTarget() const { return m_uWords + 1; }

private:
    std::vector<Ins> m_ins;
    uint32_t m_uWords = 0;
};

} // namespace vm
