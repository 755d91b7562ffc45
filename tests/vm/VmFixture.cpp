/*
 * Assembles test programs by hand and runs them on a fresh interpreter. The constructor registers
 * every built-in, sends host text output and script messages into the fixture's strings, and
 * resets the thread settings; the destructor restores those settings. Jumps are written with a
 * zero operand and queued as fixups, Label records the writer's position, and Run patches every
 * fixup before it executes the image on the fixture's stack. GlobalString writes a length-prefixed
 * record into globals, and GlobalRecord reads it back.
 */
#include "VmFixture.h"

#include "script/compiler/Error.h"
#include "script/vm/ThreadSettings.h"

#include <cstring>

namespace vmtest {

VmFixture::VmFixture() : stack(vm::kMainStackSize)
{
    vm::RegisterAllBuiltins(registry);
    host.text = [this](std::string_view s) { text += s; };
    host.commandLine = {"prog.tes", "alpha", "beta"};
    // The sink lambda captures this, so the destructor must clear it before the fixture is
    // destroyed.
    script::SetMessageSink([this](std::string_view s) { messages += s; });
    vm::SetMaxThreads(vm::kDefaultMaxThreads);
    vm::SetThreadBlocking(true);
}

VmFixture::~VmFixture()
{
    script::SetMessageSink(nullptr);
    vm::SetMaxThreads(vm::kDefaultMaxThreads);
    vm::SetThreadBlocking(true);
}

uint32_t VmFixture::JumpTo(Opcode o, const std::string& name)
{
    uint32_t at = Op(o, {0});
    // The fixup points at operand 0 of this instruction, which is the slot that ResolveLabels
    // later overwrites.
    fixups.emplace_back(script::CodeWriter::OperandOffset(at, 0), name);
    return at;
}

void VmFixture::Label(const std::string& name)
{
    // A label may be defined before or after the jumps to it, because nothing is patched until
    // ResolveLabels runs.
    labels[name] = w.Position();
}

void VmFixture::ResolveLabels()
{
    for (auto& [offset, name] : fixups)
    {
        // labels.at throws std::out_of_range for a name that was never defined, so a misspelt
        // label does not leave a silent jump to 0.
        w.Patch(offset, labels.at(name));
    }
    fixups.clear();
}

uint32_t VmFixture::GlobalString(const std::string& s)
{
    uint32_t g = image.AllocateGlobal(vm::kStringRecordSize);
    uint8_t* rec = image.Globals() + g;
    // The record is one length byte followed by the characters.
    rec[0] = uint8_t(s.size());
    std::memcpy(rec + 1, s.data(), s.size());
    return g;
}

void VmFixture::PushStringFromGlobal(uint32_t g, uint32_t scratch)
{
    // The calling convention's copy of a String argument onto the stack.
    Op(Opcode::op_gmovr, {D(scratch), g});
    Op(Opcode::op_movr, {D(scratch + 1), vm::kStringRecordSize});
    Op(Opcode::op_sub, {SP, D(scratch + 1)});
    Op(Opcode::op_movrr, {D(scratch + 1), SP});
    Op(Opcode::op_QuickCopy, {D(scratch + 1), D(scratch), vm::kStringRecordSize});
}

vm::RunOutcome VmFixture::Run(uint64_t budget)
{
    // Labels are resolved at run time so that the test code can place Label after its forward
    // jumps.
    ResolveLabels();
    // Each Run replaces the previous interpreter, and the instruction budget is set on the new
    // one.
    interpreter = std::make_unique<vm::Interpreter>(registry, host);
    interpreter->SetInstructionBudget(budget);
    return interpreter->Run(image, stack.data(), uint32_t(stack.size()));
}

std::string VmFixture::GlobalRecord(uint32_t offset) const
{
    const uint8_t* rec = image.Globals() + offset;
    return std::string(reinterpret_cast<const char*>(rec + 1), rec[0]);
}

} // namespace vmtest
