#pragma once
// A program assembled by hand, run on a fresh interpreter, with the text and
// message output captured.

#include "script/compiler/ProgramImage.h"
#include "script/vm/BuiltinRegistry.h"
#include "script/vm/Interpreter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vmtest {

using script::Opcode;
constexpr uint32_t D(uint32_t n)
{
    return n;
}
constexpr uint32_t A(uint32_t n)
{
    return 0x4000 | n;
}
constexpr uint32_t SP = 0x8001;
constexpr uint32_t BP = 0x8000;

class VmFixture : public ::testing::Test
{
protected:
    VmFixture();
    ~VmFixture() override;

    // Emits one instruction.
    uint32_t Op(Opcode o, std::initializer_list<uint32_t> operands = {}) { return w.Emit(o, operands); }
    // Jump placeholders and their targets.
    uint32_t JumpTo(Opcode o, const std::string& label);
    void Label(const std::string& name);
    void ResolveLabels();
    // The main block starts here.
    void Entry() { image.SetEntryOffset(w.Position()); }
    // Pushes a String constant's record (from global offset g) onto the stack.
    uint32_t GlobalString(const std::string& text);
    void PushStringFromGlobal(uint32_t g, uint32_t scratch);

    // Word arguments, built-in calls and their results.
    void PushWord(uint32_t v)
    {
        Op(Opcode::op_movr, {D(0), v});
        Op(Opcode::op_pushr, {D(0)});
    }
    void CallBuiltin(int32_t number) { Op(Opcode::op_call, {uint32_t(number)}); }
    void StoreR0(uint32_t g)
    {
        Op(Opcode::op_movrrs, {D(0)});
        Op(Opcode::op_gmovr, {A(0), g});
        Op(Opcode::op_movrir, {A(0), D(0)});
    }
    void CopyResultString(uint32_t g)
    {
        Op(Opcode::op_movrrs, {D(0)});
        Op(Opcode::op_gmovr, {D(1), g});
        Op(Opcode::op_QuickCopy, {D(1), D(0), 256});
    }

    vm::RunOutcome Run(uint64_t budget = 0);
    uint32_t Global(uint32_t offset) const { return script::ReadWord(image.Globals() + offset); }
    std::string GlobalRecord(uint32_t offset) const;

    script::ProgramImage image;
    script::CodeWriter w{image};
    vm::BuiltinRegistry registry;
    vm::BuiltinHost host;
    std::string text;
    std::string messages;
    std::vector<uint8_t> stack;
    std::unique_ptr<vm::Interpreter> interpreter;
    std::map<std::string, uint32_t> labels;
    std::vector<std::pair<uint32_t, std::string>> fixups;
};

} // namespace vmtest
