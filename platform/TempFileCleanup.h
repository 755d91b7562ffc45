#pragma once
// Temporary files that must not outlive the process. A writer registers each
// temporary file it creates (the folder's descriptor and the name inside it)
// and unregisters it once the file is renamed into place or removed. When the
// process is ended by SIGINT, SIGTERM or SIGHUP, a handler removes every
// registered file and then lets the signal end the process as it would have.
//
// The handler is installed at the first registration, for each of the three
// signals whose action is still the default one: a program that handles them
// itself keeps its own handler and may call RemoveTempFilesNow from it.
// Everything the handler does is async-signal-safe (atomic slots, unlinkat).

namespace platform {

// Temporary files that can be registered at once; a writer whose file finds no
// free slot still works, its file is just not removed on a signal.
constexpr int kTempFileSlots = 512;
// Longest name (one path component) a slot holds; longer names are not registered.
constexpr int kTempNameMax = 255;

// Registers name inside the folder dirFd (which must stay open until the file is
// unregistered). Answers the slot, or -1 when none is free.
int RegisterTempFile(int dirFd, const char* name);
void UnregisterTempFile(int slot);

// Removes every registered file now. Async-signal-safe; the files stay
// registered no more (each slot is given up as it is removed).
void RemoveTempFilesNow();

} // namespace platform
