#pragma once
// A table of objects named by opaque handles. Handles are numbers handed out
// in order and never reused, so a stale handle finds nothing instead of a
// different object. Safe from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::detail {

template <typename T>
class HandleTable
{
public:
    // `first` keeps the handles of different tables apart; `step` keeps the
    // low bits clear so a handle never looks like a small integer constant.
    explicit HandleTable(uintptr_t first, uintptr_t step = 4) : m_next(first), m_step(step) {}

    uintptr_t add(std::shared_ptr<T> object)
    {
        std::lock_guard lock(m_mutex);
        uintptr_t handle = m_next;
        m_next += m_step;
        m_objects.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<T> find(uintptr_t handle) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> remove(uintptr_t handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        auto object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<T>> m_objects;
    uintptr_t m_next;
    uintptr_t m_step;
};

} // namespace platform::detail
