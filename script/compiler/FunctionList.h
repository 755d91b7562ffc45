#pragma once
// Functions known to a program: the built-in library (negative call targets)
// and the script's own functions, procedures and threads (code offsets).
// Several entries may share a name; a call picks the first one whose parameter
// count equals its number of arguments.

#include "script/compiler/NameTable.h"
#include "script/compiler/Scope.h"
#include "script/compiler/TypeList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace script {

struct Function
{
    std::string name;
    std::string upper;
    std::unique_ptr<Scope> params; // parameter scope (also holds the locals of a user function)
    std::vector<Variable*> paramList;
    int paramCount = 0;
    int resultType = -1; // -1: no result
    int resultPointer = 0;
    Variable* resultVar = nullptr;
    uint32_t paramArea = 4; // 4 + bytes of the arguments
    bool isThread = false;
    bool isBuiltin = false;
    bool hasBody = false;
    int32_t target = 0;               // built-in number (< 0) or code offset
    Function* nextSameName = nullptr; // the next entry of this name, in the order added
};

class FunctionList
{
public:
    Function* Add(const std::string& name);
    // First entry of that name, or null.
    Function* find(std::string_view name) const;
    // The same for a name whose hash (NameHash) is known.
    Function* find(std::string_view name, size_t hash) const { return m_byName.Find(name, hash); }
    // First entry of that name whose parameter count is `count`, or null.
    Function* FindByCount(std::string_view name, int count) const;
    bool empty() const { return m_funcs.empty(); }
    size_t size() const { return m_funcs.size(); }
    const Function& at(size_t i) const { return *m_funcs[i]; }
    // Takes back the last entry (a declaration that failed).
    void RemoveLast();

private:
    static std::string_view NameOf(const Function& f) { return f.name; }
    std::vector<std::unique_ptr<Function>> m_funcs;
    // The first entry of each name; the others follow it through nextSameName.
    NameTable<Function, &FunctionList::NameOf> m_byName;
};

} // namespace script
