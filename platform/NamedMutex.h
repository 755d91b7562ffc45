#pragma once
// A mutex named by a text that excludes threads of this process and every other
// process of the same user. Each acquisition is a scoped lock: the name is opened
// (created unowned when it does not exist yet), waited for without a time-out, and
// released and closed when the lock ends.
//
// Across processes the lock is an flock() on a lock file named after the mutex,
// in $XDG_RUNTIME_DIR when set, else in /tmp with the user id in the file name.
// flock() locks belong to one open file description, so two threads of one
// process that each open the file exclude each other as well; an in-process mutex
// per name is taken first all the same, so that thread checkers see the ordering.
// When the lock file cannot be opened, the lock still excludes the threads of
// this process.
//
// Not recursive: a thread that holds a named lock must not take it again.

#include <mutex>
#include <string>

namespace platform {

class NamedMutexLock
{
public:
    explicit NamedMutexLock(const char* name);
    ~NamedMutexLock();
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    // True when the cross-process part of the lock is held.
    bool HoldsFileLock() const { return m_iFd >= 0; }

    // The lock file that stands for the name (for tests and diagnostics).
    static std::string LockFilePath(const char* name);

private:
    std::unique_lock<std::mutex> m_local;
    int m_iFd = -1;
};

} // namespace platform
