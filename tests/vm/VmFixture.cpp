#include "VmFixture.h"

#include "script/compiler/Error.h"
#include "script/vm/ThreadSettings.h"

#include <cstring>

namespace vmtest {

VmFixture::VmFixture() : stack(vm::kMainStackSize)
{
    vm::registerAllBuiltins(registry);
    host.text = [this](std::string_view s) { text += s; };
    host.commandLine = {"prog.tes", "alpha", "beta"};
    script::SetMessageSink([this](std::string_view s) { messages += s; });
    vm::setMaxThreads(vm::kDefaultMaxThreads);
    vm::setThreadBlocking(true);
}

VmFixture::~VmFixture()
{
    script::SetMessageSink(nullptr);
    vm::setMaxThreads(vm::kDefaultMaxThreads);
    vm::setThreadBlocking(true);
}

uint32_t VmFixture::jumpTo(Opcode o, const std::string& name)
{
    uint32_t at = op(o, {0});
    fixups.emplace_back(script::CodeWriter::operandOffset(at, 0), name);
    return at;
}

void VmFixture::label(const std::string& name)
{
    labels[name] = w.position();
}

void VmFixture::resolveLabels()
{
    for (auto& [offset, name] : fixups)
    {
        w.patch(offset, labels.at(name));
    }
    fixups.clear();
}

uint32_t VmFixture::globalString(const std::string& s)
{
    uint32_t g = image.allocateGlobal(vm::kStringRecordSize);
    uint8_t* rec = image.globals() + g;
    rec[0] = uint8_t(s.size());
    std::memcpy(rec + 1, s.data(), s.size());
    return g;
}

void VmFixture::pushStringFromGlobal(uint32_t g, uint32_t scratch)
{
    // The calling convention's copy of a String argument onto the stack.
    op(Opcode::op_gmovr, {D(scratch), g});
    op(Opcode::op_movr, {D(scratch + 1), vm::kStringRecordSize});
    op(Opcode::op_sub, {SP, D(scratch + 1)});
    op(Opcode::op_movrr, {D(scratch + 1), SP});
    op(Opcode::op_QuickCopy, {D(scratch + 1), D(scratch), vm::kStringRecordSize});
}

vm::RunOutcome VmFixture::run(uint64_t budget)
{
    resolveLabels();
    interpreter = std::make_unique<vm::Interpreter>(registry, host);
    interpreter->setInstructionBudget(budget);
    return interpreter->run(image, stack.data(), uint32_t(stack.size()));
}

std::string VmFixture::globalRecord(uint32_t offset) const
{
    const uint8_t* rec = image.globals() + offset;
    return std::string(reinterpret_cast<const char*>(rec + 1), rec[0]);
}

} // namespace vmtest
