#pragma once
// NameTable: entries found by name without regard to ASCII letter case, in an
// open-addressing table (linear probing, power-of-two size, at most half
// full). The table holds pointers only: each entry keeps its own name, which
// KeyOf answers, so adding a name copies no text and allocates nothing per
// entry. Each slot keeps the name's hash, so a probe compares names only when
// the hashes agree, and a lookup through several tables (scopes, innermost
// first) hashes the name once.

#include "script/compiler/TypeList.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace script {

template <typename T, std::string_view (*KeyOf)(const T&)>
class NameTable
{
public:
    static size_t Hash(std::string_view name) noexcept { return NameHash{}(name); }

    T* Find(std::string_view name) const { return Find(name, Hash(name)); }
    // `hash` must be Hash(name).
    T* Find(std::string_view name, size_t hash) const
    {
        if (m_count == 0)
        {
            return nullptr;
        }
        size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            const Slot& s = m_slots[i];
            if (s.entry == nullptr)
            {
                return nullptr;
            }
            if (s.hash == hash && NameEqual{}(KeyOf(*s.entry), name))
            {
                return s.entry;
            }
        }
    }

    // Adds `entry` under its name unless an entry of that name is there:
    // answers that entry then, otherwise nullptr.
    T* Insert(T* entry)
    {
        std::string_view name = KeyOf(*entry);
        size_t hash = Hash(name);
        if (T* old = Find(name, hash))
        {
            return old;
        }
        AddNew(entry, hash);
        return nullptr;
    }

    // Adds `entry`, whose name (of hash `hash`) the table does not hold.
    void AddNew(T* entry, size_t hash)
    {
        if ((m_count + 1) * 2 > m_slots.size())
        {
            Grow();
        }
        Place(hash, entry);
        ++m_count;
    }

    // Removes `entry` (that entry only: another entry of its name stays).
    // False when it is not in the table.
    bool Erase(const T* entry)
    {
        if (m_count == 0)
        {
            return false;
        }
        size_t mask = m_slots.size() - 1;
        size_t i = Hash(KeyOf(*entry)) & mask;
        while (m_slots[i].entry != entry)
        {
            if (m_slots[i].entry == nullptr)
            {
                return false;
            }
            i = (i + 1) & mask;
        }
        // Backward-shift deletion: move later entries of the probe run into
        // the hole when their home slot does not lie between hole and entry.
        size_t hole = i;
        for (size_t j = (i + 1) & mask; m_slots[j].entry != nullptr; j = (j + 1) & mask)
        {
            size_t home = m_slots[j].hash & mask;
            bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable)
            {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = Slot{};
        --m_count;
        return true;
    }

    // Makes the slot of `old` hold `entry` (an entry of the same name).
    void Replace(const T* old, T* entry)
    {
        size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(KeyOf(*old)) & mask; m_slots[i].entry != nullptr; i = (i + 1) & mask)
        {
            if (m_slots[i].entry == old)
            {
                m_slots[i].entry = entry;
                return;
            }
        }
    }

    size_t size() const { return m_count; }

private:
    // The first table of a scope: most function scopes hold a few names.
    static constexpr size_t kInitialSlots = 16;

    struct Slot
    {
        size_t hash = 0;
        T* entry = nullptr;
    };

    void Place(size_t hash, T* entry)
    {
        size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].entry != nullptr)
        {
            i = (i + 1) & mask;
        }
        m_slots[i] = Slot{hash, entry};
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? kInitialSlots : old.size() * 2, Slot{});
        for (const Slot& s : old)
        {
            if (s.entry != nullptr)
            {
                Place(s.hash, s.entry);
            }
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

} // namespace script
