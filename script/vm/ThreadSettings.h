#pragma once
// Settings of script threads that belong to the process and survive from run
// to run: the maximum number of script threads and whether starting one more
// than the maximum waits (blocking) or yields 0.

#include "script/vm/VmLimits.h"

namespace vm {

int maxThreads();
// Values are kept within 0 .. kDefaultMaxThreads: the scheduler visits only
// slots 1 .. 20.
void setMaxThreads(int n);
bool threadBlocking();
void setThreadBlocking(bool on);

} // namespace vm
