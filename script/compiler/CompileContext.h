#pragma once
// What the parts of one compilation share: the program being built, the
// tokenizer reading the script, the code writer, and where the parser stands
// (the function whose header or body is read, or none at the top level).

#include "script/compiler/CToken.h"
#include "script/compiler/FunctionList.h"
#include "script/compiler/Program.h"
#include "script/compiler/ProgramImage.h"

namespace script {

struct CompileContext
{
    CompileContext(Program& p, CToken& t, CodeWriter& w) : program(p), tok(t), writer(w) {}

    Program& program;
    CToken& tok;
    CodeWriter& writer;
    Function* function = nullptr; // function being compiled; null for the top level and main block
    int statementDepth = 0;

    // The scope names resolve in: the function's scope or the global scope.
    Scope& CurrentScope() { return function ? *function->params : program.Globals(); }
    // Points the tokenizer at the current scope.
    void AttachScope() { tok.SetScope(&CurrentScope()); }
};

// Raises a free-text failure in `err` (which throws: every compiler scope is a
// throwing one).
[[noreturn]] void FailWith(class cError& err, const char* text);
[[noreturn]] void FailWith(class cError& err, const std::string& text);

// One level of nesting (of expressions or statements), counted for as long as
// the guard lives. Past `limit` the compile fails with `message`, raised in
// `err` or in a new scope named `scopeName`, so that deeply nested input ends
// in an error instead of exhausting the stack.
class DepthGuard
{
public:
    DepthGuard(int& depth, int limit, class cError& err, const char* message);
    DepthGuard(int& depth, int limit, const char* scopeName, const char* message);
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

} // namespace script
