/*
 * Owns Function entries in the order added and indexes only the first entry of each name in a
 * case-insensitive table. Later entries of the same name hang off that first entry through
 * nextSameName, and lookups by name or by parameter count walk that chain.
 */
#include "script/compiler/FunctionList.h"

#include "script/compiler/TypeList.h"

namespace script {

Function* FunctionList::Add(const std::string& name)
{
    auto f = std::make_unique<Function>();
    f->name = name;
    f->upper = ToUpper(name);
    Function* p = f.get();
    m_funcs.push_back(std::move(f));
    // When the name is taken, Insert answers the existing first entry, and the new one is appended
    // at the end of its chain to keep the order added.
    if (Function* first = m_byName.Insert(p))
    {
        while (first->nextSameName != nullptr)
        {
            first = first->nextSameName;
        }
        first->nextSameName = p;
    }
    return p;
}

Function* FunctionList::find(std::string_view name) const
{
    return m_byName.Find(name);
}

Function* FunctionList::FindByCount(std::string_view name, int count) const
{
    for (Function* f = m_byName.Find(name); f != nullptr; f = f->nextSameName)
    {
        if (f->paramCount == count)
        {
            return f;
        }
    }
    return nullptr;
}

void FunctionList::RemoveLast()
{
    if (m_funcs.empty())
    {
        return;
    }
    // The last entry added is the last of its name.
    Function* p = m_funcs.back().get();
    Function* first = m_byName.Find(p->name);
    // If the last entry is the first of its name, no other entry shares that name, so removing it
    // from the table is enough; otherwise it is unlinked from its predecessor.
    if (first == p)
    {
        m_byName.Erase(p);
    }
    else
    {
        for (Function* f = first; f != nullptr; f = f->nextSameName)
        {
            if (f->nextSameName == p)
            {
                f->nextSameName = nullptr;
                break;
            }
        }
    }
    m_funcs.pop_back();
}

} // namespace script
