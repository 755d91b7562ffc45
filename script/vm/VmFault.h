#pragma once
// A condition that stops a run: a bad memory access, a register outside its
// bank, a failing instruction or built-in. It carries the text that becomes
// the run's outcome; the interpreter catches it at the top of the run.

#include <string>

namespace vm {

struct VmFault
{
    std::string message;
};

[[noreturn]] void ThrowFault(std::string message);

} // namespace vm
