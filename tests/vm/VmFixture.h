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
    uint32_t op(Opcode o, std::initializer_list<uint32_t> operands = {}) { return w.emit(o, operands); }
    // Jump placeholders and their targets.
    uint32_t jumpTo(Opcode o, const std::string& label);
    void label(const std::string& name);
    void resolveLabels();
    // The main block starts here.
    void entry() { image.setEntryOffset(w.position()); }
    // Pushes a String constant's record (from global offset g) onto the stack.
    uint32_t globalString(const std::string& text);
    void pushStringFromGlobal(uint32_t g, uint32_t scratch);

    // Word arguments, built-in calls and their results.
    void pushWord(uint32_t v)
    {
        op(Opcode::op_movr, {D(0), v});
        op(Opcode::op_pushr, {D(0)});
    }
    void callBuiltin(int32_t number) { op(Opcode::op_call, {uint32_t(number)}); }
    void storeR0(uint32_t g)
    {
        op(Opcode::op_movrrs, {D(0)});
        op(Opcode::op_gmovr, {A(0), g});
        op(Opcode::op_movrir, {A(0), D(0)});
    }
    void copyResultString(uint32_t g)
    {
        op(Opcode::op_movrrs, {D(0)});
        op(Opcode::op_gmovr, {D(1), g});
        op(Opcode::op_QuickCopy, {D(1), D(0), 256});
    }

    vm::RunOutcome run(uint64_t budget = 0);
    uint32_t global(uint32_t offset) const { return script::readWord(image.globals() + offset); }
    std::string globalRecord(uint32_t offset) const;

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
