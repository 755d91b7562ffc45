#pragma once
// Settings of script threads that belong to the process and survive from run
// to run: the maximum number of script threads and whether starting one more
// than the maximum waits (blocking) or yields 0.

#include "script/vm/VmLimits.h"

namespace vm {

int MaxThreads();
// Values are kept within 0 .. kDefaultMaxThreads: the scheduler visits only
// slots 1 .. 20.
void SetMaxThreads(int n);
bool ThreadBlocking();
void SetThreadBlocking(bool on);

} // namespace vm
