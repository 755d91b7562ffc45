/*
 * Checks the opcode table and the register numbering, then a CodeWriter emitting into a
 * ProgramImage. Emitted words go to the image's code area, a listing callback receives one text
 * line per instruction, and Patch writes a word at an earlier operand offset once a jump target is
 * known. ListCode reads the image again afterwards, so it shows patched values. Further tests
 * cover the fixed sizes of the code and global areas and DecodeInstruction's rejection of short or
 * unknown input.
 */
#include "script/compiler/Instruction.h"
#include "script/compiler/ProgramImage.h"

#include <gtest/gtest.h>

using namespace script;

TEST(Instruction, TableHasEveryAssignedOpcodeOnce)
{
    int assigned = 0;
    // Looking past kOpcodeLimit checks that numbers beyond the table read as not assigned.
    for (uint32_t op = 0; op < kOpcodeLimit + 5; ++op)
    {
        if (OpcodeInfoFor(op).assigned)
        {
            ++assigned;
        }
    }
    // 0..69 minus the unassigned 52, 53.
    EXPECT_EQ(assigned, 68);
    EXPECT_FALSE(OpcodeInfoFor(52).assigned);
    EXPECT_FALSE(OpcodeInfoFor(53).assigned);
    EXPECT_STREQ(OpcodeInfoFor(uint32_t(Opcode::op_scmplt)).name, "scmplt");
    EXPECT_EQ(OpcodeInfoFor(uint32_t(Opcode::op_scmpgt)).format, OperandFormat::RR);
    EXPECT_FALSE(OpcodeInfoFor(70).assigned);
    EXPECT_STREQ(OpcodeInfoFor(uint32_t(Opcode::op_QuickCopy)).name, "QuickCopy");
    EXPECT_EQ(uint32_t(Opcode::op_movrbpib), kLastExecutableOpcode);
}

TEST(Instruction, ReservedOpcodesAreNotExecutedButXorAndOrAre)
{
    for (uint32_t op : {5u, 8u, 11u, 31u, 35u, 39u, 51u, 58u, 60u, 61u, 62u, 64u, 68u, 69u})
    {
        EXPECT_FALSE(OpcodeInfoFor(op).executed) << op;
    }
    for (Opcode op : {Opcode::op_xor, Opcode::op_and, Opcode::op_or, Opcode::op_div, Opcode::op_PlusEqual})
    {
        EXPECT_TRUE(OpcodeInfoFor(uint32_t(op)).executed);
        EXPECT_EQ(OpcodeInfoFor(uint32_t(op)).format, OperandFormat::RR);
    }
    // Every opcode above kLastExecutableOpcode is marked not executed.
    for (uint32_t op = kLastExecutableOpcode + 1; op < kOpcodeLimit; ++op)
    {
        EXPECT_FALSE(OpcodeInfoFor(op).executed);
    }
}

TEST(Instruction, RegisterNumbers)
{
    // RegA(n) is 0x4000 plus n, so 16384 in listings is RegA(0); of the values checked from 0x8000
    // up, only 0x8001 is SP and the others read as BP.
    EXPECT_TRUE(IsDReg(RegD(0x3FFF)));
    EXPECT_TRUE(IsAReg(RegA(0)));
    EXPECT_EQ(RegA(3), 0x4003u);
    EXPECT_TRUE(IsSP(0x8001));
    EXPECT_TRUE(IsBP(0x8000));
    EXPECT_TRUE(IsBP(0x8002));
    EXPECT_TRUE(IsBP(0xFFFFFFFF));
    EXPECT_FALSE(IsAReg(0x8000));
}

TEST(ProgramImage, EmitPatchAndList)
{
    ProgramImage image;
    CodeWriter w(image);
    std::vector<std::string> lines;
    w.SetListing([&](const std::string& l) { lines.push_back(l); });
    w.Emit(Opcode::op_movr, {RegD(0), 5});
    uint32_t jz = w.Emit(Opcode::op_jz, {0});
    w.Emit(Opcode::op_gmovrmi, {RegD(1), 8}, {ListingNote::Global, 8, "x"});
    w.Emit(Opcode::op_movrbpi, {RegD(2), uint32_t(-12)}, {ListingNote::Local, -12, "y"});
    w.Emit(Opcode::op_ret);
    w.Patch(CodeWriter::OperandOffset(jz, 0), w.Position());
    // movr, gmovrmi and movrbpi take three words each, jz two and ret one: 12 words or 48 bytes,
    // the 030h that Patch wrote into jz's operand.
    EXPECT_EQ(image.CodeLength(), 4u * (3 + 2 + 3 + 3 + 1));
    EXPECT_EQ(image.WordAt(jz + 4), image.CodeLength());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "movr            0, 05h");
    EXPECT_EQ(lines[2], "gmovrmi         1, 08h    (08h = x)");
    EXPECT_EQ(lines[3], "movrbpi         2, 0fffffff4h    (bp-12 = y)");
    EXPECT_EQ(lines[4], "ret             ");
    std::string all = ListCode(image, 0, image.CodeLength());
    // ListCode reads the image after the patch, so jz shows the 030h target.
    EXPECT_NE(all.find("jz              030h"), std::string::npos) << all;
}

TEST(ProgramImage, CodeAreaOverflowIsReportedNotWritten)
{
    ProgramImage image;
    CodeWriter w(image);
    uint32_t n = ProgramImage::kCodeAreaSize / 4;
    // Fills all but one word, so the three-word movr no longer fits.
    for (uint32_t i = 0; i < n - 1; ++i)
    {
        w.Word(0);
    }
    EXPECT_FALSE(w.Overflowed());
    w.Emit(Opcode::op_movr, {0, 1});
    EXPECT_TRUE(w.Overflowed());
    // The overflowing instruction is dropped whole, leaving the length one word short of the area.
    EXPECT_EQ(image.CodeLength(), ProgramImage::kCodeAreaSize - 4);
}

TEST(ProgramImage, GlobalsAreRoundedAndBounded)
{
    ProgramImage image;
    // Sizes round up to four bytes, so 1 byte takes offsets 0..3 and the next allocation starts at
    // 4; 4 + 256 gives 260 used.
    EXPECT_EQ(image.AllocateGlobal(1), 0u);
    EXPECT_EQ(image.AllocateGlobal(256), 4u);
    EXPECT_EQ(image.GlobalUsed(), 260u);
    // A request that does not fit returns UINT32_MAX and leaves usage unchanged.
    EXPECT_EQ(image.AllocateGlobal(ProgramImage::kGlobalAreaSize), UINT32_MAX);
    EXPECT_EQ(image.GlobalUsed(), 260u);
}

TEST(Instruction, DecodeRejectsTruncatedAndUnknown)
{
    uint8_t code[8];
    WriteWord(code, uint32_t(Opcode::op_movr));
    WriteWord(code + 4, 0);
    // Eight bytes hold only the opcode and one operand of movr's three words.
    EXPECT_FALSE(DecodeInstruction(code, 8, 0)); // needs 12 bytes
    WriteWord(code, 9);
    EXPECT_FALSE(DecodeInstruction(code, 8, 0));
    WriteWord(code, uint32_t(Opcode::op_ret));
    auto d = DecodeInstruction(code, 8, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->length, 4u);
}
