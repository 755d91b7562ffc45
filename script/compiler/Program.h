#pragma once
// A compiled program: the image the machine runs (ProgramImage) together with
// what the compiler knows about it: its types, functions (built-in and the
// script's own), global variables and string constants, and the namespace
// words of the built-in library. A "continue" compile adds to an existing
// program and sees all of this.
//
// Program is the tokenizer's compiler context: the tokenizer resolves function
// names and namespace words through it and turns string literals into global
// string constants with DeclareGlobalString.

#include "script/compiler/FunctionList.h"
#include "script/compiler/NameTable.h"
#include "script/compiler/ProgramImage.h"
#include "script/compiler/Scope.h"
#include "script/compiler/TokenResolver.h"
#include "script/compiler/TypeList.h"

#include <memory>
#include <string>
#include <deque>
#include <vector>

namespace script {

class Program : public TokenContext
{
public:
    // A program with its base types and global scope (no built-ins yet).
    Program();
    ~Program() override;

    ProgramImage& Image() { return *m_image; }
    const ProgramImage& Image() const { return *m_image; }
    TypeList& Types() { return m_types; }
    const TypeList& Types() const { return m_types; }
    FunctionList& Functions() { return m_functions; }
    const FunctionList& Functions() const { return m_functions; }
    Scope& Globals() { return *m_globals; }

    // Registers the namespace words, every built-in and the overload rows.
    void AddLibrary();
    // Registers one built-in from its signature (scope "AddUserFunc").
    Function* AddUserFunc(int32_t number, const char* signature);
    // Appends one overload row to the owner type's list.
    void AddOverload(int ownerType, int ownerPointer, int op, int otherType, int otherPointer, int resultType,
                     const char* builtin, int rewriteNode = 0, bool leftByAddress = false);
    void AddNamespace(const char* word);

    // The global string constant for a literal: the text between its quotes
    // with every backslash-n turned into a line feed, NUL-terminated.
    Variable* DeclareGlobalString(const std::string& text);

    // TokenContext
    bool HasFunctions() override;
    void* FindFunction(const char* sName) override;
    bool HasNamespaces() override;
    bool IsNamespace(const char* sName) override;
    void* FindFunctionHashed(const TokenName& name) override;
    bool IsNamespaceHashed(const TokenName& name) override;
    void* DeclareGlobalString(const char* sText, int iLength) override;

private:
    std::unique_ptr<ProgramImage> m_image;
    TypeList m_types;
    FunctionList m_functions;
    std::unique_ptr<Scope> m_globals;
    static std::string_view NameOf(const std::string& s) { return s; }
    // The words as first added (the records never move), found without regard to case.
    std::deque<std::string> m_namespaces;
    NameTable<std::string, &Program::NameOf> m_namespaceSet;
};

} // namespace script
