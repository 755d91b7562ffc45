#pragma once
// Variable scopes. The global scope hands out byte offsets upward in the global
// data area; a function scope hands out BP-relative offsets downward, first for
// the parameters, then (past the return address and saved BP) for the locals:
//
//   parameter i   BP + 4 - (bytes of parameters 1..i)
//   local j       BP - paramArea - (bytes of locals 1..j)
//
// Lookups are case-insensitive, innermost scope first, by hash, so a script
// with many names costs no scans.

#include "script/compiler/NameTable.h"
#include "script/compiler/TokenResolver.h"
#include "script/compiler/TypeList.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace script {

class ProgramImage;

enum class StorageClass : uint8_t
{
    Global,
    Local,
};

struct Variable
{
    // The flags sit together at the end: a large script holds tens of
    // thousands of these records.
    std::string name;
    int type = -1; // type code; -1 while the declaration is being read
    int pointerDepth = 0;
    int32_t offset = 0; // global data offset, or BP-relative offset
    uint32_t size = 0;  // bytes occupied (a multiple of 4)
    int arrayDim = 0;
    bool isReference = false;
    StorageClass storage = StorageClass::Global;
    bool isConstant = false; // a string literal: constant char array
    bool placed = false;     // offset handed out
};

class Scope : public TokenScope
{
public:
    enum class Kind : uint8_t
    {
        Global,
        Function,
    };

    // A global scope places its variables in `image`'s global data area.
    Scope(Kind kind, Scope* outer, ProgramImage* image);

    Kind GetKind() const { return m_kind; }
    Scope* Outer() const { return m_outer; }
    void SetOuter(Scope* outer) { m_outer = outer; }

    // Adds a name with no type yet; null when the name already exists here.
    Variable* Add(std::string_view name);
    // Adds an entry that lookups never find (the parameters of a built-in,
    // which are all named "x").
    Variable* AddHidden(std::string_view name);
    // Gives the variable its type and storage and hands out its offset.
    // `bytes` is the value size before rounding. False when the global data
    // area is full.
    bool Place(Variable* v, uint32_t bytes);
    // Takes back variables (the names of a failing declaration line). Offsets
    // handed out at the end of the scope are returned as well.
    void remove(Variable* v);

    Variable* FindHere(std::string_view name) const { return m_byName.Find(name); }
    // Innermost first, then the outer scopes.
    Variable* find(std::string_view name) const;
    // Innermost first, for a name whose hash (NameHash) is known.
    Variable* find(std::string_view name, size_t hash) const;
    // TokenScope: the tokenizer's lookup by name as written.
    void* FindVariable(const char* sName) override;
    void* FindVariableHashed(const TokenName& name) override;

    // Function scopes: after the parameters, start handing out locals.
    void EndParameters();
    uint32_t ParameterBytes() const { return m_uParamBytes; }
    uint32_t ParameterArea() const { return 4 + m_uParamBytes; }
    uint32_t LocalBytes() const { return m_uLocalBytes; }
    bool InParameters() const { return m_bInParameters; }
    const std::vector<Variable*>& Order() const { return m_order; }

    // Running number of the global string constants ("__$$global_charstring_%.4d").
    int NextConstantNumber() { return m_iConstantNumber++; }

private:
    Kind m_kind;
    Scope* m_outer;
    ProgramImage* m_image;
    // Records live in blocks (their addresses never move); one allocation
    // serves many variables.
    std::deque<Variable> m_vars;
    std::vector<Variable*> m_order;
    static std::string_view NameOf(const Variable& v) { return v.name; }
    NameTable<Variable, &Scope::NameOf> m_byName;
    uint32_t m_uParamBytes = 0;
    uint32_t m_uLocalBytes = 0;
    bool m_bInParameters = true;
    int m_iConstantNumber = 0;
};

} // namespace script
