/*
 * Holds the two fixed-size areas the machine runs from, a code area filled strictly by appending
 * words and a global data area handed out by a bump counter, and prints the listing. Both areas
 * start zeroed and stay zeroed past their used length, so copies take the whole area without
 * needing to know what was written. CodeWriter sits on top of one image: Emit checks that a whole
 * instruction fits, appends it through AppendWord and, when a sink is set, hands a listing line
 * built by ListInstruction to it. Jumps are emitted first and their targets written later through
 * Patch.
 */
#include "script/compiler/ProgramImage.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace script {

ProgramImage::Area ProgramImage::ZeroedArea(uint32_t bytes)
{
    Area area(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (!area)
    {
        throw std::bad_alloc();
    }
    return area;
}

ProgramImage::ProgramImage() : m_code(ZeroedArea(kCodeAreaSize)), m_globals(ZeroedArea(kGlobalAreaSize)) {}

// The copy allocates fresh zeroed areas and copies both in full, bytes past the used lengths
// included.
ProgramImage::ProgramImage(const ProgramImage& other)
    : m_code(ZeroedArea(kCodeAreaSize)), m_globals(ZeroedArea(kGlobalAreaSize)),
      m_uCodeLength(other.m_uCodeLength), m_uEntryOffset(other.m_uEntryOffset),
      m_uGlobalUsed(other.m_uGlobalUsed)
{
    std::memcpy(m_code.get(), other.m_code.get(), kCodeAreaSize);
    std::memcpy(m_globals.get(), other.m_globals.get(), kGlobalAreaSize);
}

ProgramImage& ProgramImage::operator=(const ProgramImage& other)
{
    if (this != &other)
    {
        std::memcpy(m_code.get(), other.m_code.get(), kCodeAreaSize);
        std::memcpy(m_globals.get(), other.m_globals.get(), kGlobalAreaSize);
        m_uCodeLength = other.m_uCodeLength;
        m_uEntryOffset = other.m_uEntryOffset;
        m_uGlobalUsed = other.m_uGlobalUsed;
    }
    return *this;
}

bool ProgramImage::AppendWord(uint32_t value)
{
    // Written so that it cannot overflow: a length of kCodeAreaSize - 4 still takes one last word,
    // and anything above it is refused.
    if (m_uCodeLength > kCodeAreaSize - 4)
    {
        return false;
    }
    WriteWord(m_code.get() + m_uCodeLength, value);
    m_uCodeLength += 4;
    return true;
}

bool ProgramImage::AppendCode(const uint8_t* bytes, uint32_t length)
{
    // Compares against the room left rather than adding to the length, so a huge `length` cannot
    // wrap.
    if (length > kCodeAreaSize - m_uCodeLength)
    {
        return false;
    }
    if (length > 0)
    {
        std::memcpy(m_code.get() + m_uCodeLength, bytes, length);
    }
    m_uCodeLength += length;
    return true;
}

void ProgramImage::PatchWord(uint32_t offset, uint32_t value)
{
    // Only word-aligned offsets inside the emitted code are written; any other offset is dropped
    // without a report.
    if (offset % 4 == 0 && offset + 4 <= m_uCodeLength)
    {
        WriteWord(m_code.get() + offset, value);
    }
}

uint32_t ProgramImage::WordAt(uint32_t offset) const
{
    // The second test catches an offset within 4 of UINT32_MAX, where offset + 4 wraps;
    // out-of-range reads answer 0.
    if (offset + 4 > m_uCodeLength || offset + 4 < offset)
    {
        return 0;
    }
    return ReadWord(m_code.get() + offset);
}

void ProgramImage::TruncateCode(uint32_t length)
{
    if (length < m_uCodeLength)
    {
        // The cut bytes are zeroed again, so everything past the code length stays zero, as calloc
        // gave it.
        std::memset(m_code.get() + length, 0, m_uCodeLength - length);
        m_uCodeLength = length;
    }
}

uint32_t ProgramImage::AllocateGlobal(uint32_t bytes)
{
    // Sizes larger than the whole area are refused before rounding, so the rounding only ever sees
    // values up to 1 MiB.
    if (bytes > kGlobalAreaSize)
    {
        return UINT32_MAX;
    }
    return AllocateGlobalExact(RoundUpToSlot(bytes));
}

uint32_t ProgramImage::AllocateGlobalExact(uint32_t bytes)
{
    // Written as a subtraction because m_uGlobalUsed never exceeds the area size. With 1048572
    // bytes used, a request for 4 bytes still gets offset 1048572.
    if (bytes > kGlobalAreaSize - m_uGlobalUsed)
    {
        return UINT32_MAX;
    }
    uint32_t offset = m_uGlobalUsed;
    m_uGlobalUsed += bytes;
    return offset;
}

std::string GlobalAreaFullMessage(const ProgramImage& image, const std::string& what, uint32_t bytes)
{
    return "The global data area is full (" + std::to_string(ProgramImage::kGlobalAreaSize) + " bytes, " +
           std::to_string(image.GlobalUsed()) + " used): no room for " + what + " of " +
           std::to_string(bytes) + " bytes.";
}

std::string ListInstruction(const DecodedInstruction& insn, const ListingNote& note)
{
    const OpcodeInfo& info = OpcodeInfoFor(insn.opcode);
    char buf[64];
    std::string line = info.name;
    // Names shorter than 16 characters are padded so that operands line up in one column.
    if (line.size() < 16)
    {
        line.append(16 - line.size(), ' ');
    }
    for (int i = 0; i < insn.operandCount; ++i)
    {
        if (i > 0)
        {
            line += ", ";
        }
        if (OperandKind(info.format, i) == OperandKind::Register)
        {
            std::snprintf(buf, sizeof buf, "%u", insn.operands[i]);
        }
        else
        {
            // Non-register operands print as hex with a leading 0 and an h suffix, so 255 becomes
            // "0ffh".
            std::snprintf(buf, sizeof buf, "0%xh", insn.operands[i]);
        }
        line += buf;
    }
    if (note.kind == ListingNote::Global)
    {
        std::snprintf(buf, sizeof buf, "    (0%xh = ", uint32_t(note.value));
        line += buf;
        line += note.name;
        line += ")";
    }
    else if (note.kind == ListingNote::Local)
    {
        std::snprintf(buf, sizeof buf, "    (bp%d = ", note.value);
        line += buf;
        line += note.name;
        line += ")";
    }
    return line;
}

std::string ListCode(const ProgramImage& image, uint32_t from, uint32_t to)
{
    std::string out;
    char buf[16];
    // The range is clamped to the emitted code.
    uint32_t end = to < image.CodeLength() ? to : image.CodeLength();
    uint32_t at = from;
    while (at < end)
    {
        auto insn = DecodeInstruction(image.Code(), end, at);
        std::snprintf(buf, sizeof buf, "%06x  ", at);
        out += buf;
        if (!insn)
        {
            // An undecodable word is printed raw after a "?", and the listing ends there, since
            // the next instruction's start is unknown.
            std::snprintf(buf, sizeof buf, "?%08x", image.WordAt(at));
            out += buf;
            out += '\n';
            break;
        }
        out += ListInstruction(*insn);
        out += '\n';
        at += insn->length;
    }
    return out;
}

void CodeWriter::Word(uint32_t value)
{
    // A full area is recorded as a flag rather than reported at this point.
    if (!m_image.AppendWord(value))
    {
        m_bOverflow = true;
    }
}

uint32_t CodeWriter::Emit(Opcode op, std::initializer_list<uint32_t> operands, const ListingNote& note)
{
    uint32_t at = m_image.CodeLength();
    // The whole instruction (its opcode plus 4 bytes per operand) is checked before any word is
    // written, so an instruction is never left half-written. On overflow the current length is
    // still returned.
    if (m_image.CodeLength() + 4 + 4 * operands.size() > ProgramImage::kCodeAreaSize)
    {
        m_bOverflow = true;
        return at;
    }
    Word(uint32_t(op));
    for (uint32_t v : operands)
    {
        Word(v);
    }
    if (m_listing)
    {
        // Builds a decoded instruction from the operands just emitted, so the listing goes through
        // the same formatting that ListCode uses.
        DecodedInstruction d;
        d.opcode = uint32_t(op);
        d.operandCount = 0;
        for (uint32_t v : operands)
        {
            if (d.operandCount < 3)
            {
                d.operands[d.operandCount++] = v;
            }
        }
        d.length = 4 + 4 * d.operandCount;
        m_listing(ListInstruction(d, note));
    }
    return at;
}

} // namespace script
