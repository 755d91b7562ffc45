#pragma once
// Declarations and statements: variable declarations, function headers,
// statement blocks and the compound statements, with the code each emits
// around its expressions.

#include "script/compiler/CompileContext.h"
#include "script/compiler/Expression.h"

#include <cstdint>
#include <vector>

namespace script {

// Deepest nesting of blocks and compound statements: each level is one
// recursion of the statement reader.
constexpr int kMaxStatementDepth = 200;

class Statements
{
public:
    explicit Statements(CompileContext& ctx) : m_ctx(ctx) {}

    enum class DeclMode
    {
        VarBlock,   // a line of a VAR block (global or local); ends with ";"
        Parameters, // a line of a parameter list; ends with "," or ")"
    };
    // HandleVarDecl: one declaration line. Answers the token kind that ended
    // it (tDelimExpr, tComma, tRParen), or tNone when the first token cannot
    // start a declaration (it is left unread: the VAR block ends).
    int HandleVarDecl(DeclMode mode);
    // A whole VAR block (after the VAR keyword).
    void HandleVarBlock();

    // HandleNewFunctionDecl: the header after FUNCTION, PROCEDURE or THREAD.
    Function* HandleNewFunctionDecl(int keywordKind);

    // HandleNewFunctionBlock: a statement list up to END (nested: a BEGIN
    // block inside a body; not nested: a function body or the main block, with
    // prologue and epilogue), or one statement (single).
    void HandleNewFunctionBlock(bool nested, bool single);

    void HandleIf();
    void HandleFor();
    void HandleRepeat();
    void HandleReturn();

    // Code emitted by local initial values, placed right after the prologue.
    std::vector<uint8_t>& LocalInitializer() { return m_localInit; }

private:
    void EmitPrologue(Function* f);
    void EmitReturnSequence(Function* f, bool loadResult);
    void ExpressionStatement();

    CompileContext& m_ctx;
    std::vector<uint8_t> m_localInit;
};

} // namespace script
