#pragma once

// The keys typed into one window, kept for a worker thread to read: 16 slots in a ring.
// The user-interface thread pushes, a worker pops, without a lock. One atomic word holds
// how many keys were ever pushed and ever removed; the write position (m_iKeyBufferPos)
// and the count follow from the two. A push into a full buffer first removes the oldest
// key through that word, so a reader that read the slot in the meantime sees the word
// change and reads again: it never takes a newer key for the oldest.

#include <array>
#include <atomic>
#include <cstdint>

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
    // newest key overwrites the oldest. User-interface thread (one pushing thread).
    PushResult Push(int code);
    // The oldest key, removed; 0 when the buffer is empty. Any thread.
    int Pop();
    bool Available() const { return Count() > 0; }
    // Forgets every key.
    void Clear() { m_uState.store(0, std::memory_order_release); }

    int Count() const
    {
        const std::uint64_t state = m_uState.load(std::memory_order_acquire);
        return static_cast<int>(Pushed(state) - Removed(state));
    }
    // The write position (m_iKeyBufferPos).
    int Position() const
    {
        return static_cast<int>(Pushed(m_uState.load(std::memory_order_acquire)) % kSlots);
    }

private:
    static std::uint32_t Pushed(std::uint64_t state) { return static_cast<std::uint32_t>(state); }
    static std::uint32_t Removed(std::uint64_t state) { return static_cast<std::uint32_t>(state >> 32); }
    static std::uint64_t Pack(std::uint32_t pushed, std::uint32_t removed)
    {
        return pushed | (static_cast<std::uint64_t>(removed) << 32);
    }

    std::array<std::atomic<int>, kSlots> m_aiKeys{};
    std::atomic<std::uint64_t> m_uState{0}; // keys ever pushed (low half) and ever removed (high half)
};

inline KeyBuffer::PushResult KeyBuffer::Push(int code)
{
    std::uint64_t state = m_uState.load(std::memory_order_acquire);
    // Full: the oldest key goes first, so that no reader can take its slot for it.
    while (Pushed(state) - Removed(state) >= kSlots &&
           !m_uState.compare_exchange_weak(state, Pack(Pushed(state), Removed(state) + 1),
                                           std::memory_order_acq_rel))
    {}
    const std::uint32_t pushed = Pushed(m_uState.load(std::memory_order_acquire));
    m_aiKeys[pushed % kSlots].store(code, std::memory_order_release);
    state = m_uState.load(std::memory_order_acquire);
    while (!m_uState.compare_exchange_weak(state, Pack(Pushed(state) + 1, Removed(state)),
                                           std::memory_order_acq_rel))
    {}
    const int position = static_cast<int>(pushed % kSlots);
    return PushResult{position + 1, (position + 1) % kSlots, static_cast<int>(pushed + 1 - Removed(state))};
}

inline int KeyBuffer::Pop()
{
    std::uint64_t state = m_uState.load(std::memory_order_acquire);
    for (;;)
    {
        if (Pushed(state) == Removed(state))
            return 0;
        const int code = m_aiKeys[Removed(state) % kSlots].load(std::memory_order_acquire);
        if (m_uState.compare_exchange_weak(state, Pack(Pushed(state), Removed(state) + 1),
                                           std::memory_order_acq_rel))
            return code;
    }
}

} // namespace toolkit
