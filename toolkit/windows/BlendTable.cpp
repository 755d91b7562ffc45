/*
 * Builds a process-wide table once, under a lock, and publishes it through an atomic pointer, so
 * readers need no lock.
 */
#include "toolkit/windows/BlendTable.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

namespace toolkit {

namespace {

std::atomic<std::uint8_t*> g_pBlendTable{nullptr};
std::mutex g_buildLock;

} // namespace

void BuildBlendTable()
{
    std::lock_guard lock(g_buildLock);
    if (g_pBlendTable.load(std::memory_order_acquire))
        return;
    // Lives as long as the process: every window system of the process shares it.
    auto* table = new (std::nothrow) std::uint8_t[kBlendTableRows * kBlendTableColumns];
    if (!table)
        return;
    for (std::size_t i = 0; i < kBlendTableRows; ++i)
    {
        for (std::size_t j = 0; j < kBlendTableColumns; ++j)
            table[i * kBlendTableColumns + j] = static_cast<std::uint8_t>((256 - i) * j / 256);
    }
    g_pBlendTable.store(table, std::memory_order_release);
}

const std::uint8_t* BlendTable()
{
    return g_pBlendTable.load(std::memory_order_acquire);
}

} // namespace toolkit
