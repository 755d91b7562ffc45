#pragma once
// A mutex named by a text that excludes threads of this process and every other
// process of the same user. Each acquisition is a scoped lock: the name is opened
// (created unowned when it does not exist yet), waited for, and released and
// closed when the lock ends.
//
// Across processes the lock is an flock() on a lock file named after the mutex,
// in a folder private to the user: $XDG_RUNTIME_DIR when it is one (a folder of
// the user's own that nobody else may enter), else "qv-runtime-UID" in $TMPDIR
// (or /tmp), made with mode 0700 and checked the same way. A folder that fails
// the check (another owner, a link, open to others) is refused, with one line on
// standard error, and the lock then excludes the threads of this process only,
// as it also does when the lock file cannot be opened. flock() locks belong to
// one open file description, so two threads of one process that each open the
// file exclude each other as well; an in-process mutex per name is taken first
// all the same, so that thread checkers see the ordering.
//
// The plain constructor waits without end. NamedMutexWait makes a wait that
// says so once it has lasted a while and that can be given up.
//
// Not recursive: a thread that holds a named lock must not take it again.

#include <functional>
#include <mutex>
#include <string>

namespace platform {

struct NamedMutexWait
{
    // After this long, m_notice is called once (with the lock file's path).
    int m_iNoticeAfterMs = 3000;
    std::function<void(const std::string&)> m_notice;
    // Polled while waiting; true gives the wait up (the lock is then not held).
    std::function<bool()> m_stop;
};

class NamedMutexLock
{
public:
    explicit NamedMutexLock(const char* name);
    NamedMutexLock(const char* name, const NamedMutexWait& wait);
    ~NamedMutexLock();
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    // False only when a wait was given up.
    bool Held() const { return m_local.owns_lock(); }
    // True when the cross-process part of the lock is held.
    bool HoldsFileLock() const { return m_iFd >= 0; }

    // The lock file that stands for the name, or "" when there is no private
    // folder for it (for tests and diagnostics).
    static std::string LockFilePath(const char* name);
    // The user's private folder for lock files, or "" with the reason in error.
    static std::string PrivateFolder(std::string& error);

private:
    void Acquire(const char* name, const NamedMutexWait* wait);

    std::unique_lock<std::mutex> m_local;
    int m_iFd = -1;
};

} // namespace platform
