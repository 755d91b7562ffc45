#pragma once
// The program image: what the compiler hands to the virtual machine.
//
//   code area         kCodeAreaSize bytes of instruction words; code length of them used
//   entry offset      byte offset of the main block's first instruction
//   global data area  kGlobalAreaSize bytes, zero at creation; globals and string
//                     constants live at byte offsets, each rounded up to 4 bytes
//
// Code offsets in operands (jump targets, function addresses, thread entries) are
// byte offsets from the start of the code area; global operands are byte offsets
// into the global data area. CodeWriter appends instructions and patches jump
// targets; ListInstruction/ListCode print the diagnostic listing.

#include "script/compiler/Instruction.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

namespace script {

class ProgramImage
{
public:
    // 1 MiB of code: the largest program the machine's code segment holds.
    static constexpr uint32_t kCodeAreaSize = 1u << 20;
    // 1 MiB of globals and string constants: the machine's data segment.
    static constexpr uint32_t kGlobalAreaSize = 1u << 20;

    ProgramImage();
    ProgramImage(const ProgramImage& other);
    ProgramImage& operator=(const ProgramImage& other);
    ProgramImage(ProgramImage&&) noexcept = default;
    ProgramImage& operator=(ProgramImage&&) noexcept = default;

    const uint8_t* Code() const { return m_code.get(); }
    uint8_t* Code() { return m_code.get(); }
    uint32_t CodeLength() const { return m_uCodeLength; }
    uint32_t EntryOffset() const { return m_uEntryOffset; }
    void SetEntryOffset(uint32_t offset) { m_uEntryOffset = offset; }

    const uint8_t* Globals() const { return m_globals.get(); }
    uint8_t* Globals() { return m_globals.get(); }
    uint32_t GlobalUsed() const { return m_uGlobalUsed; }

    // Appends one word at the code length. Returns false (and writes nothing)
    // when the code area is full.
    bool AppendWord(uint32_t value);
    // Appends raw code bytes (a whole number of words); false when they do not fit.
    bool AppendCode(const uint8_t* bytes, uint32_t length);
    // Overwrites an emitted word. Offsets outside the emitted code are ignored.
    void PatchWord(uint32_t offset, uint32_t value);
    uint32_t WordAt(uint32_t offset) const;
    // Cuts the code back to `length` bytes (continue-mode compiles are undone so).
    void TruncateCode(uint32_t length);

    // Hands out `bytes` of global data rounded up to 4. Returns the offset, or
    // UINT32_MAX when the area is full.
    uint32_t AllocateGlobal(uint32_t bytes);
    // Hands out exactly `bytes` (string constants round their own way).
    uint32_t AllocateGlobalExact(uint32_t bytes);

private:
    // Both areas come zeroed from calloc: the pages a compile never writes
    // are never touched.
    struct FreeBytes
    {
        void operator()(uint8_t* p) const noexcept { std::free(p); }
    };
    using Area = std::unique_ptr<uint8_t[], FreeBytes>;
    static Area ZeroedArea(uint32_t bytes);

    Area m_code;
    Area m_globals;
    uint32_t m_uCodeLength = 0;
    uint32_t m_uEntryOffset = 0;
    uint32_t m_uGlobalUsed = 0;
};

// The report of a full global data area: "The global data area is full
// (1048576 bytes, N used): no room for WHAT of B bytes."
std::string GlobalAreaFullMessage(const ProgramImage& image, const std::string& what, uint32_t bytes);

// Names printed after an instruction's operands in the listing.
struct ListingNote
{
    enum Kind
    {
        None,
        Global, // "    (0%xh = %s)"
        Local,  // "    (bp%d = %s)"
    };
    Kind kind = None;
    int32_t value = 0;
    std::string name;
};

// One listing line: the name padded to 16 columns, registers as numbers,
// immediates as 0%xh, then the note.
std::string ListInstruction(const DecodedInstruction& insn, const ListingNote& note = {});
// Listing of the code between two offsets, one line per instruction, each
// prefixed with its offset ("%06x  "). Stops at an undecodable word.
std::string ListCode(const ProgramImage& image, uint32_t from, uint32_t to);

class CodeWriter
{
public:
    explicit CodeWriter(ProgramImage& image) : m_image(image) {}

    ProgramImage& Image() { return m_image; }
    uint32_t Position() const { return m_image.CodeLength(); }

    // Emit word: one word at the code length.
    void Word(uint32_t value);
    // Emit instruction: the opcode word and its operands in order; listed when a
    // listing sink is set. Returns the offset of the opcode word.
    uint32_t Emit(Opcode op, std::initializer_list<uint32_t> operands = {}, const ListingNote& note = {});
    // Offset of operand `index` of the instruction at `insn` (for Patch).
    static uint32_t OperandOffset(uint32_t insn, int index) { return insn + 4 + 4 * uint32_t(index); }
    // Patch: overwrite an already emitted operand.
    void Patch(uint32_t offset, uint32_t value) { m_image.PatchWord(offset, value); }

    // True once an emit did not fit into the code area; the driver reports it.
    bool Overflowed() const { return m_bOverflow; }
    void ClearOverflow() { m_bOverflow = false; }

    void SetListing(std::function<void(const std::string&)> sink) { m_listing = std::move(sink); }

private:
    ProgramImage& m_image;
    bool m_bOverflow = false;
    std::function<void(const std::string&)> m_listing;
};

} // namespace script
