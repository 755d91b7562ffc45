#include "script/compiler/Instruction.h"
#include "script/compiler/ProgramImage.h"

#include <gtest/gtest.h>

using namespace script;

TEST(Instruction, TableHasEveryAssignedOpcodeOnce)
{
    int assigned = 0;
    for (uint32_t op = 0; op < kOpcodeLimit + 5; ++op)
    {
        if (opcodeInfo(op).assigned)
        {
            ++assigned;
        }
    }
    // 0..69 minus the unassigned 9, 10, 52, 53.
    EXPECT_EQ(assigned, 66);
    EXPECT_FALSE(opcodeInfo(9).assigned);
    EXPECT_FALSE(opcodeInfo(53).assigned);
    EXPECT_FALSE(opcodeInfo(70).assigned);
    EXPECT_STREQ(opcodeInfo(uint32_t(Opcode::op_QuickCopy)).name, "QuickCopy");
    EXPECT_EQ(uint32_t(Opcode::op_movrbpib), kLastExecutableOpcode);
}

TEST(Instruction, ReservedOpcodesAreNotExecutedButXorAndOrAre)
{
    for (uint32_t op : {5u, 8u, 11u, 31u, 35u, 39u, 51u, 58u, 60u, 61u, 62u, 64u, 68u, 69u})
    {
        EXPECT_FALSE(opcodeInfo(op).executed) << op;
    }
    for (Opcode op : {Opcode::op_xor, Opcode::op_and, Opcode::op_or, Opcode::op_div, Opcode::op_PlusEqual})
    {
        EXPECT_TRUE(opcodeInfo(uint32_t(op)).executed);
        EXPECT_EQ(opcodeInfo(uint32_t(op)).format, OperandFormat::RR);
    }
    for (uint32_t op = kLastExecutableOpcode + 1; op < kOpcodeLimit; ++op)
    {
        EXPECT_FALSE(opcodeInfo(op).executed);
    }
}

TEST(Instruction, RegisterNumbers)
{
    EXPECT_TRUE(isDReg(regD(0x3FFF)));
    EXPECT_TRUE(isAReg(regA(0)));
    EXPECT_EQ(regA(3), 0x4003u);
    EXPECT_TRUE(isSP(0x8001));
    EXPECT_TRUE(isBP(0x8000));
    EXPECT_TRUE(isBP(0x8002));
    EXPECT_TRUE(isBP(0xFFFFFFFF));
    EXPECT_FALSE(isAReg(0x8000));
}

TEST(ProgramImage, EmitPatchAndList)
{
    ProgramImage image;
    CodeWriter w(image);
    std::vector<std::string> lines;
    w.setListing([&](const std::string& l) { lines.push_back(l); });
    w.emit(Opcode::op_movr, {regD(0), 5});
    uint32_t jz = w.emit(Opcode::op_jz, {0});
    w.emit(Opcode::op_gmovrmi, {regD(1), 8}, {ListingNote::Global, 8, "x"});
    w.emit(Opcode::op_movrbpi, {regD(2), uint32_t(-12)}, {ListingNote::Local, -12, "y"});
    w.emit(Opcode::op_ret);
    w.patch(CodeWriter::operandOffset(jz, 0), w.position());
    EXPECT_EQ(image.codeLength(), 4u * (3 + 2 + 3 + 3 + 1));
    EXPECT_EQ(image.wordAt(jz + 4), image.codeLength());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "movr            0, 05h");
    EXPECT_EQ(lines[2], "gmovrmi         1, 08h    (08h = x)");
    EXPECT_EQ(lines[3], "movrbpi         2, 0fffffff4h    (bp-12 = y)");
    EXPECT_EQ(lines[4], "ret             ");
    std::string all = listCode(image, 0, image.codeLength());
    EXPECT_NE(all.find("jz              030h"), std::string::npos) << all;
}

TEST(ProgramImage, CodeAreaOverflowIsReportedNotWritten)
{
    ProgramImage image;
    CodeWriter w(image);
    uint32_t n = ProgramImage::kCodeAreaSize / 4;
    for (uint32_t i = 0; i < n - 1; ++i)
    {
        w.word(0);
    }
    EXPECT_FALSE(w.overflowed());
    w.emit(Opcode::op_movr, {0, 1});
    EXPECT_TRUE(w.overflowed());
    EXPECT_EQ(image.codeLength(), ProgramImage::kCodeAreaSize - 4);
}

TEST(ProgramImage, GlobalsAreRoundedAndBounded)
{
    ProgramImage image;
    EXPECT_EQ(image.allocateGlobal(1), 0u);
    EXPECT_EQ(image.allocateGlobal(256), 4u);
    EXPECT_EQ(image.globalUsed(), 260u);
    EXPECT_EQ(image.allocateGlobal(ProgramImage::kGlobalAreaSize), UINT32_MAX);
    EXPECT_EQ(image.globalUsed(), 260u);
}

TEST(Instruction, DecodeRejectsTruncatedAndUnknown)
{
    uint8_t code[8];
    writeWord(code, uint32_t(Opcode::op_movr));
    writeWord(code + 4, 0);
    EXPECT_FALSE(decodeInstruction(code, 8, 0)); // needs 12 bytes
    writeWord(code, 9);
    EXPECT_FALSE(decodeInstruction(code, 8, 0));
    writeWord(code, uint32_t(Opcode::op_ret));
    auto d = decodeInstruction(code, 8, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->length, 4u);
}
