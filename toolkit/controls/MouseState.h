#pragma once

// What the mouse did in one window, for a worker thread to read without waiting. The
// window procedure writes, any thread reads; every word is atomic and the position is
// one word (x in the low half, y in the high half), so x and y are always read together.

#include <atomic>
#include <cstdint>

namespace toolkit {

class MouseState
{
public:
    // The left button went down (or the middle button was double-clicked).
    void Click() { m_bClicked.store(true, std::memory_order_release); }
    // A mouse message at this client position (each an unsigned 16-bit word of the
    // message). Answers true when the position differs from the stored one (which starts
    // at (0, 0)); then the mouse counts as seen and moved.
    bool MoveTo(std::uint16_t x, std::uint16_t y)
    {
        const std::uint32_t position = x | (static_cast<std::uint32_t>(y) << 16);
        if (m_uPosition.load(std::memory_order_acquire) == position)
            return false;
        m_uPosition.store(position, std::memory_order_release);
        m_bSeen.store(true, std::memory_order_release);
        m_bMoved.store(true, std::memory_order_release);
        return true;
    }

    // The flag, cleared.
    bool TakeClicked() { return m_bClicked.exchange(false, std::memory_order_acq_rel); }
    bool TakeMoved() { return m_bMoved.exchange(false, std::memory_order_acq_rel); }
    void ClearFlags()
    {
        m_bClicked.store(false, std::memory_order_release);
        m_bMoved.store(false, std::memory_order_release);
    }
    // The last position; clears the moved flag. Answers whether the mouse was ever seen.
    bool Position(int& x, int& y)
    {
        m_bMoved.store(false, std::memory_order_release);
        const std::uint32_t position = m_uPosition.load(std::memory_order_acquire);
        x = static_cast<int>(position & 0xFFFF);
        y = static_cast<int>(position >> 16);
        return m_bSeen.load(std::memory_order_acquire);
    }

private:
    std::atomic<bool> m_bClicked{false};
    std::atomic<bool> m_bMoved{false};
    std::atomic<bool> m_bSeen{false};
    std::atomic<std::uint32_t> m_uPosition{0};
};

} // namespace toolkit
