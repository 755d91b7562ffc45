#pragma once
// NameTable: entries found by name without regard to ASCII letter case, in an
// open-addressing table (linear probing, power-of-two size, at most three
// quarters full). The table refers to the entries only: each entry keeps its
// own name, which KeyOf answers, so adding a name copies no text and allocates
// nothing per entry. Each slot keeps part of the name's hash, so a probe
// compares names only when those agree, and a lookup through several tables
// (scopes, innermost first) hashes the name once.

#include "script/compiler/TypeList.h"

#include <cstddef>
#include <cstdint>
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
        const uint32_t tag = uint32_t(hash);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = tag & mask;; i = (i + 1) & mask)
        {
            const Slot& s = m_slots[i];
            if (s.entry == 0)
            {
                return nullptr;
            }
            if (s.tag == tag)
            {
                T* p = m_entries[s.entry - 1];
                if (NameEqual{}(KeyOf(*p), name))
                {
                    return p;
                }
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
        if ((m_count + 1) * kLoadDen > m_slots.size() * kLoadNum)
        {
            Grow();
        }
        m_entries.push_back(entry);
        Place(Slot{uint32_t(hash), uint32_t(m_entries.size())});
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
        const size_t mask = m_slots.size() - 1;
        size_t i = uint32_t(Hash(KeyOf(*entry))) & mask;
        while (m_slots[i].entry == 0 || m_entries[m_slots[i].entry - 1] != entry)
        {
            if (m_slots[i].entry == 0)
            {
                return false;
            }
            i = (i + 1) & mask;
        }
        m_entries[m_slots[i].entry - 1] = nullptr; // the position is not used again
        // Backward-shift deletion: move later slots of the probe run into
        // the hole when their home slot does not lie between hole and slot.
        size_t hole = i;
        for (size_t j = (i + 1) & mask; m_slots[j].entry != 0; j = (j + 1) & mask)
        {
            size_t home = m_slots[j].tag & mask;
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

    size_t size() const { return m_count; }

private:
    // The first table of a scope: most function scopes hold a few names.
    static constexpr size_t kInitialSlots = 16;
    // Grow before more than kLoadNum / kLoadDen of the slots are taken.
    static constexpr size_t kLoadNum = 3;
    static constexpr size_t kLoadDen = 4;

    // Eight bytes a slot, so a large scope's table stays small: the low half
    // of the name's hash (which also picks the home slot) and the entry's
    // position in m_entries plus one (0: empty).
    struct Slot
    {
        uint32_t tag = 0;
        uint32_t entry = 0;
    };

    void Place(Slot slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slot.tag & mask;
        while (m_slots[i].entry != 0)
        {
            i = (i + 1) & mask;
        }
        m_slots[i] = slot;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? kInitialSlots : old.size() * 2, Slot{});
        for (const Slot& s : old)
        {
            if (s.entry != 0)
            {
                Place(s);
            }
        }
    }

    std::vector<Slot> m_slots;
    std::vector<T*> m_entries;
    size_t m_count = 0;
};

} // namespace script
