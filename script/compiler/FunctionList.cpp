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
    m_byName[p->upper].push_back(p);
    return p;
}

Function* FunctionList::find(std::string_view name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() || it->second.empty() ? nullptr : it->second.front();
}

Function* FunctionList::FindByCount(std::string_view name, int count) const
{
    auto it = m_byName.find(name);
    if (it == m_byName.end())
    {
        return nullptr;
    }
    for (Function* f : it->second)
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
    Function* p = m_funcs.back().get();
    auto it = m_byName.find(p->upper);
    if (it != m_byName.end() && !it->second.empty() && it->second.back() == p)
    {
        it->second.pop_back();
        if (it->second.empty())
        {
            m_byName.erase(it);
        }
    }
    m_funcs.pop_back();
}

} // namespace script
