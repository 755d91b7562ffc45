/*
 * Keeps the variables of one scope: the records live in a deque so that pointers to them stay
 * valid, the order of declaration is kept in a vector, and a hash table finds names. Add computes
 * the hash once and reuses it for both the duplicate check and the insertion. Place turns a size
 * into an offset using counters that only grow; remove can give back only the slot placed last.
 */
#include "script/compiler/Scope.h"

#include "script/compiler/Instruction.h"
#include "script/compiler/ProgramImage.h"
#include "script/compiler/TypeList.h"

#include <algorithm>

namespace script {

Scope::Scope(Kind kind, Scope* outer, ProgramImage* image) : m_kind(kind), m_outer(outer), m_image(image) {}

Variable* Scope::Add(std::string_view name)
{
    size_t hash = m_byName.Hash(name);
    if (m_byName.Find(name, hash))
    {
        return nullptr;
    }
    Variable* p = &m_vars.emplace_back();
    p->name = name;
    // The storage class follows the scope kind, not the variable.
    p->storage = m_kind == Kind::Global ? StorageClass::Global : StorageClass::Local;
    m_order.push_back(p);
    m_byName.AddNew(p, hash);
    return p;
}

Variable* Scope::AddHidden(std::string_view name)
{
    // Skips the name table, so duplicate names are allowed here and lookups never return these
    // entries.
    Variable* p = &m_vars.emplace_back();
    p->name = name;
    p->storage = m_kind == Kind::Global ? StorageClass::Global : StorageClass::Local;
    m_order.push_back(p);
    return p;
}

bool Scope::Place(Variable* v, uint32_t bytes)
{
    uint32_t size = RoundUpToSlot(bytes);
    if (bytes > ProgramImage::kGlobalAreaSize)
    {
        return false;
    }
    if (m_kind == Kind::Global)
    {
        // A global scope with no image cannot place anything and answers false.
        uint32_t at = m_image ? m_image->AllocateGlobal(size) : UINT32_MAX;
        if (at == UINT32_MAX)
        {
            return false;
        }
        v->offset = int32_t(at);
    }
    else if (m_bInParameters)
    {
        m_uParamBytes += size;
        // Worked example: a first parameter of 4 bytes takes offset 0, and a second one of 8 bytes
        // raises the count to 12 and takes offset -8.
        v->offset = int32_t(4 - m_uParamBytes);
    }
    else
    {
        m_uLocalBytes += size;
        // Locals start below the parameter area. With 12 parameter bytes the area is 16, so a
        // first local of 4 bytes sits at -20.
        v->offset = -int32_t(ParameterArea()) - int32_t(m_uLocalBytes);
    }
    v->size = size;
    v->placed = true;
    return true;
}

void Scope::remove(Variable* v)
{
    if (!v)
    {
        return;
    }
    m_byName.Erase(v);
    // Return the slot when it is the last one handed out.
    if (v->placed && m_kind == Kind::Function)
    {
        // The slot is returned only when its offset equals the current end, so removing variables
        // in the reverse of their placement order gives back each one.
        if (m_bInParameters && v->offset == int32_t(4 - m_uParamBytes))
        {
            m_uParamBytes -= v->size;
        }
        else if (!m_bInParameters && v->offset == -int32_t(ParameterArea()) - int32_t(m_uLocalBytes))
        {
            m_uLocalBytes -= v->size;
        }
    }
    m_order.erase(std::remove(m_order.begin(), m_order.end(), v), m_order.end());
    // The record itself stays allocated: tokens read earlier may still point at it.
}

Variable* Scope::find(std::string_view name) const
{
    return find(name, m_byName.Hash(name));
}

Variable* Scope::find(std::string_view name, size_t hash) const
{
    // The hash taken from this scope's table is reused in every outer scope's table.
    for (const Scope* s = this; s; s = s->m_outer)
    {
        if (Variable* v = s->m_byName.Find(name, hash))
        {
            return v;
        }
    }
    return nullptr;
}

void* Scope::FindVariable(const char* sName)
{
    return find(std::string_view(sName));
}

void* Scope::FindVariableHashed(const TokenName& name)
{
    // Uses the hash the tokenizer has already computed, so the name is not hashed again.
    return find(std::string_view(name.text, name.length), name.hash);
}

void Scope::EndParameters()
{
    m_bInParameters = false;
}

} // namespace script
