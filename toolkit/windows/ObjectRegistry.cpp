/*
 * Keeps every registry entry in one linked list in creation order, with a back link kept only for
 * appending. Append takes a mutex, fills in the entry completely and only then publishes it with a
 * release store. Lookups therefore walk First and Next with acquire loads and no lock. Removal
 * only clears an entry's alive flag, so the list only grows. The destructor frees the whole chain.
 */
#include "toolkit/windows/ObjectRegistry.h"

#include "toolkit/windows/ButtonControl.h"
#include "toolkit/windows/EditBoxControl.h"
#include "toolkit/windows/ListBoxControl.h"

#include "toolkit/windows/UserWindow.h"

namespace toolkit {

RegistryEntry::RegistryEntry() = default;
RegistryEntry::~RegistryEntry() = default;

ObjectRegistry::~ObjectRegistry()
{
    RegistryEntry* entry = m_pHead.load(std::memory_order_acquire);
    while (entry)
    {
        // The next link is read before the entry is deleted, because it cannot be read afterwards.
        RegistryEntry* next = Next(*entry);
        delete entry;
        entry = next;
    }
}

RegistryEntry& ObjectRegistry::Append(std::unique_ptr<RegistryEntry> owned)
{
    std::lock_guard lock(m_appendLock);
    RegistryEntry* entry = owned.release();
    // These fields are set before the release store below links the entry in, so a reader that
    // reaches the entry through that link sees them filled in.
    entry->m_pNext.store(nullptr, std::memory_order_relaxed);
    entry->m_pPrevious = m_pLast;
    // The index is the count before this append, so the first entry gets index 0 and id 1.
    entry->m_iIndex = m_iCount.load(std::memory_order_relaxed);
    entry->m_bAlive.store(true, std::memory_order_relaxed);
    if (m_pLast)
        m_pLast->m_pNext.store(entry, std::memory_order_release);
    else
        m_pHead.store(entry, std::memory_order_release);
    m_pLast = entry;
    // The count grows only after the entry is linked, so a reader that loads count n with acquire
    // can find the entry with id n.
    m_iCount.fetch_add(1, std::memory_order_acq_rel);
    return *entry;
}

RegistryEntry* ObjectRegistry::Lookup(int id) const
{
    if (id <= 0)
        return nullptr;
    for (RegistryEntry* entry = First(); entry; entry = Next(*entry))
    {
        // Indexes are unique, so the first match decides: a dead entry answers null rather than
        // letting the walk go on.
        if (entry->m_iIndex == id - 1)
            return entry->IsAlive() ? entry : nullptr;
    }
    return nullptr;
}

RegistryEntry* ObjectRegistry::Lookup(int id, ObjectKind kind) const
{
    RegistryEntry* entry = Lookup(id);
    return entry && entry->m_iKind == kind ? entry : nullptr;
}

RegistryEntry* ObjectRegistry::LookupByHandle(platform::HWND window) const
{
    if (!window)
        return nullptr;
    for (RegistryEntry* entry = First(); entry; entry = Next(*entry))
    {
        // One handle may appear on several entries, so dead ones are skipped and the walk goes on
        // past them.
        if (entry->m_hWnd == window && entry->IsAlive())
            return entry;
    }
    return nullptr;
}

void ObjectRegistry::MarkRemoved(RegistryEntry& entry)
{
    entry.m_bAlive.store(false, std::memory_order_release);
}

} // namespace toolkit
