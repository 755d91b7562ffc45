#pragma once

#include "platform/Types.h"
#include "toolkit/windows/RegistryEntry.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace toolkit {

// Names every object of the toolkit by an id: 1, 2, 3 … in creation order over all
// kinds, never reused. Lookups walk the list from any thread without a lock; appends
// are made complete before they are linked in.
class ObjectRegistry
{
public:
    ObjectRegistry() = default;
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Links the entry in as the newest object, marks it alive and gives it the next id.
    RegistryEntry& Append(std::unique_ptr<RegistryEntry> entry);

    // The alive entry with this id, or null.
    RegistryEntry* Lookup(int id) const;
    // The alive entry with this id and kind, or null.
    RegistryEntry* Lookup(int id, ObjectKind kind) const;
    // The first alive entry of this window handle, or null.
    RegistryEntry* LookupByHandle(platform::HWND window) const;

    // Marks the entry dead; its id stays taken.
    void MarkRemoved(RegistryEntry& entry);

    // How many objects were ever appended: the id of the newest one.
    int Count() const { return m_iCount.load(std::memory_order_acquire); }

    RegistryEntry* First() const { return m_pHead.load(std::memory_order_acquire); }
    static RegistryEntry* Next(const RegistryEntry& entry)
    {
        return entry.m_pNext.load(std::memory_order_acquire);
    }

private:
    std::atomic<RegistryEntry*> m_pHead{nullptr};
    RegistryEntry* m_pLast = nullptr;
    std::atomic<int> m_iCount{0};
    std::mutex m_appendLock; // menus are appended by the calling thread, the rest by the UI thread
};

} // namespace toolkit
