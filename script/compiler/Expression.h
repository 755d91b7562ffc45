#pragma once
// The expression machinery: reading an expression into a CTree, the fix-up and
// typing passes, and the register code for it.
//
// Passes for one expression, in order: ParseExpressionTree; FixupPhantoms;
// FixuplValues; FixupTypes; CheckTypes where the value goes to a declared
// target; GenerateCode.

#include "script/compiler/CTree.h"
#include "script/compiler/CompileContext.h"

#include <cstdint>
#include <initializer_list>

namespace script {

// A set of token kinds that end an expression (left for the caller).
class EndTokens
{
public:
    EndTokens() = default;
    EndTokens(std::initializer_list<int> kinds)
    {
        for (int k : kinds)
        {
            Add(k);
        }
    }
    void Add(int kind)
    {
        if (kind >= 0 && kind < 128)
        {
            m_bits[kind / 64] |= uint64_t(1) << (kind % 64);
        }
    }
    bool Has(int kind) const { return kind >= 0 && kind < 128 && (m_bits[kind / 64] >> (kind % 64)) & 1; }

private:
    uint64_t m_bits[2] = {0, 0};
};

class Expression
{
public:
    explicit Expression(CompileContext& ctx) : m_ctx(ctx) {}

    // ParseExpressionTree: reads tokens up to one of `ends` (left unread) and
    // builds the tree. Null when an end token comes first (empty expression).
    CTree* ParseExpressionTree(const EndTokens& ends);

    // The fix-up passes over a whole tree.
    void FixupPhantoms(CTree* root);
    void FixuplValues(CTree* root);
    void FixupTypes(CTree*& node);
    // Checks a value against a declared target (variable, parameter, result);
    // may wrap the value in a conversion call.
    void CheckTypes(int type, int pointerDepth, bool isReference, CTree*& tree);

    // GenerateCode: emits the tree; the value ends in D(d). `a` is the next
    // free A register.
    void GenerateCode(CTree* node, uint32_t d, uint32_t a);

    // All passes for a statement-level expression (no declared target).
    CTree* ParseAndType(const EndTokens& ends);

    CTree* MakeNode(int kind);
    CTree* MakeBinary(int kind, CTree* left, CTree* right);

    // Code helpers shared with the statements.
    void GenAddress(CTree* lvalue, uint32_t targetReg, uint32_t d, uint32_t a);
    static bool IsAggregate(int type, int pointerDepth, const TypeList& types);
    static bool Compatible(int a, int b, int pointerDepth, const TypeList& types);

private:
    CTree* ParseLevel(int minPrecedence);
    CTree* GetValue();
    CTree* ReadCall(Function* f, bool self = false);
    CTree* RewriteAsCall(CTree* node, const char* builtin, CTree* x, CTree* y);
    void FixupNode(CTree*& node);
    void GenVarValue(Variable* v, uint32_t d);
    void GenCall(CTree* node, uint32_t d, uint32_t a);
    ListingNote NoteFor(const Variable* v) const;

    CompileContext& m_ctx;
    TreeArena m_arena;
    EndTokens m_ends;
    int m_iDepth = 0;
    int m_iParens = 0;
};

} // namespace script
