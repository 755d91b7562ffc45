#pragma once

// The keys typed into one window, kept for a worker thread to read: 16 slots in a ring.
// The user-interface thread pushes, a worker pops, without a lock: the write position
// and the count share one atomic word, so a reader always sees a consistent pair, and
// the slots are atomic words too.

#include <array>
#include <atomic>

namespace toolkit {

// Codes pushed for keys that have no character.
inline constexpr int kKeyUp = 256;
inline constexpr int kKeyDown = 257;
inline constexpr int kKeyRight = 258;
inline constexpr int kKeyLeft = 259;
inline constexpr int kKeyPageUp = 260;
inline constexpr int kKeyPageDown = 261;
inline constexpr int kKeyShiftUp = 337;
inline constexpr int kKeyShiftDown = 336;

class KeyBuffer
{
public:
    static constexpr int kSlots = 16;

    // What a push did, for the window's diagnostics.
    struct PushResult
    {
        int m_iAdvanced; // the write position after the store, before wrapping (1 … 16)
        int m_iPosition; // the write position after wrapping (0 … 15)
        int m_iCount;    // keys held afterwards
    };

    // Stores the code at the write position and advances it; when the buffer is full the
    // newest key overwrites the oldest. User-interface thread.
    PushResult Push(int code);
    // The oldest key, removed; 0 when the buffer is empty. Any thread.
    int Pop();
    bool Available() const { return Count() > 0; }
    // Forgets every key.
    void Clear() { m_iState.store(0, std::memory_order_release); }

    int Count() const { return m_iState.load(std::memory_order_acquire) >> kCountShift; }
    // The write position (m_iKeyBufferPos).
    int Position() const { return m_iState.load(std::memory_order_acquire) & kPositionMask; }

private:
    static constexpr int kCountShift = 8;
    static constexpr int kPositionMask = 0xFF;
    static int Pack(int position, int count) { return position | (count << kCountShift); }

    std::array<std::atomic<int>, kSlots> m_aiKeys{};
    std::atomic<int> m_iState{0}; // m_iKeyBufferPos in the low byte, the count above it
};

inline KeyBuffer::PushResult KeyBuffer::Push(int code)
{
    int state = m_iState.load(std::memory_order_acquire);
    for (;;)
    {
        const int position = state & kPositionMask;
        const int count = state >> kCountShift;
        m_aiKeys[static_cast<std::size_t>(position)].store(code, std::memory_order_release);
        const int advanced = position + 1;
        const int newCount = count < kSlots ? count + 1 : count;
        const int wrapped = advanced % kSlots;
        if (m_iState.compare_exchange_weak(state, Pack(wrapped, newCount), std::memory_order_acq_rel))
            return PushResult{advanced, wrapped, newCount};
    }
}

inline int KeyBuffer::Pop()
{
    int state = m_iState.load(std::memory_order_acquire);
    for (;;)
    {
        const int position = state & kPositionMask;
        const int count = state >> kCountShift;
        if (count == 0)
            return 0;
        const int oldest = (position - count + kSlots) % kSlots;
        const int code = m_aiKeys[static_cast<std::size_t>(oldest)].load(std::memory_order_acquire);
        // A push in between may have overwritten that slot: then read again.
        if (m_iState.compare_exchange_weak(state, Pack(position, count - 1), std::memory_order_acq_rel))
            return code;
    }
}

} // namespace toolkit
